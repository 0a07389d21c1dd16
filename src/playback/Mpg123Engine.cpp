#include "playback/Mpg123Engine.h"

#include "platform/media/Mpg123Library.h"

bool Mpg123Engine::Init() { return vbmp3_init() != 0; }

void Mpg123Engine::Free() { vbmp3_free(); }

std::optional<int32_t> Mpg123Engine::GetPositionSeconds() {
    int32_t seconds = 0;
    vbmp3_getState(&seconds);
    return seconds;
}

EndOfFile Mpg123Engine::HasEnded() {
    // The library tells only "stopped", which it also is before playing and after Stop.
    int32_t seconds = 0;
    return vbmp3_getState(&seconds) == kVbmp3Stopped ? EndOfFile::Reached : EndOfFile::NotReached;
}

bool Mpg123Engine::Open(const std::string& path) {
    Vbmp3Info info{};
    return vbmp3_open(path.c_str(), &info) != 0;
}

void Mpg123Engine::Close() { vbmp3_close(); }

bool Mpg123Engine::PlayFrom(uint64_t positionMs) {
    // Up to one second plays from the very beginning; later positions are honoured to
    // the whole second.
    if (positionMs > 1000) {
        if (vbmp3_play() == 0) return false;
        vbmp3_seek(static_cast<int32_t>(positionMs / 1000));
        return true;
    }
    vbmp3_stop();
    return vbmp3_play() != 0;
}

bool Mpg123Engine::Stop() { return vbmp3_stop() != 0; }
bool Mpg123Engine::Pause() { return vbmp3_pause() != 0; }
bool Mpg123Engine::Resume() { return vbmp3_restart() != 0; }
