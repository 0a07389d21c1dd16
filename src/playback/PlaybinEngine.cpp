#include "playback/PlaybinEngine.h"

#include "platform/media/GstSupport.h"

uint8_t PlaybinEngine::Init() {
    // Only a missing media stack makes the engine unusable.
    if (!media::GstStackReady()) return 1;
    player_.Close();
    return 0;
}

void PlaybinEngine::Free() {}

int32_t PlaybinEngine::GetPositionSeconds() {
    if (!player_.IsOpen()) return -1;
    return static_cast<int32_t>(player_.PositionMs() / 1000);
}

uint8_t PlaybinEngine::HasEnded() {
    if (!player_.IsOpen()) return 2;
    return player_.CurrentMode() == media::PlaybinPlayer::Mode::Stopped ? 1 : 0;
}

uint8_t PlaybinEngine::Open(const std::string& path) {
    return player_.Open(path) == media::PlaybinPlayer::OpenError::None ? 0 : 1;
}

void PlaybinEngine::Close() { player_.Close(); }

uint8_t PlaybinEngine::PlayFrom(uint64_t positionMs) {
    // The position travels as a signed 32-bit number of milliseconds; beyond that it
    // names a negative position, which the player refuses.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(positionMs));
    if (low < 0) return 1;
    return player_.PlayFrom(static_cast<uint64_t>(low)) ? 0 : 1;
}

uint8_t PlaybinEngine::Stop() { return player_.Stop() ? 0 : 1; }
uint8_t PlaybinEngine::Pause() { return player_.Pause() ? 0 : 1; }
uint8_t PlaybinEngine::Resume() { return player_.Resume() ? 0 : 1; }
