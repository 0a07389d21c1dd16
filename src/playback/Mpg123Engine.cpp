#include "playback/Mpg123Engine.h"

#include "platform/media/Mpg123Library.h"

uint8_t Mpg123Engine::Init() { return vbmp3_init() != 0 ? 0 : 1; }

void Mpg123Engine::Free() { vbmp3_free(); }

int32_t Mpg123Engine::GetPositionSeconds() {
    int32_t seconds = 0;
    vbmp3_getState(&seconds);
    return seconds;
}

uint8_t Mpg123Engine::HasEnded() {
    int32_t seconds = 0;
    return vbmp3_getState(&seconds) == kVbmp3Stopped ? 1 : 0;
}

uint8_t Mpg123Engine::Open(const std::string& path) {
    Vbmp3Info info{};
    return vbmp3_open(path.c_str(), &info) == 0 ? 1 : 0;
}

void Mpg123Engine::Close() { vbmp3_close(); }

uint8_t Mpg123Engine::PlayFrom(uint64_t positionMs) {
    // Up to one second plays from the very beginning; later positions are honoured to
    // the whole second.
    if (positionMs > 1000) {
        if (vbmp3_play() == 0) return 1;
        vbmp3_seek(static_cast<int32_t>(positionMs / 1000));
        return 0;
    }
    vbmp3_stop();
    return vbmp3_play() == 0 ? 1 : 0;
}

uint8_t Mpg123Engine::Stop() { return vbmp3_stop() == 0 ? 1 : 0; }
uint8_t Mpg123Engine::Pause() { return vbmp3_pause() == 0 ? 1 : 0; }
uint8_t Mpg123Engine::Resume() { return vbmp3_restart() == 0 ? 1 : 0; }
