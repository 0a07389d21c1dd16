#include "playback/PlaybinEngine.h"

#include "platform/media/GstSupport.h"

bool PlaybinEngine::Init() {
    // Only a missing media stack makes the engine unusable.
    if (!media::GstStackReady()) return false;
    player_.Close();
    return true;
}

void PlaybinEngine::Free() {}

std::optional<int32_t> PlaybinEngine::GetPositionSeconds() {
    if (!player_.IsOpen()) return std::nullopt;
    return static_cast<int32_t>(player_.PositionMs() / 1000);
}

EndOfFile PlaybinEngine::HasEnded() {
    if (!player_.IsOpen()) return EndOfFile::Unknown;
    return player_.CurrentMode() == media::PlaybinPlayer::Mode::Stopped ? EndOfFile::Reached : EndOfFile::NotReached;
}

bool PlaybinEngine::Open(const std::string& path) {
    return player_.Open(path) == media::PlaybinPlayer::OpenError::None;
}

void PlaybinEngine::Close() { player_.Close(); }

bool PlaybinEngine::PlayFrom(uint64_t positionMs) {
    // The position travels as a signed 32-bit number of milliseconds; beyond that it
    // names a negative position, which the player refuses.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(positionMs));
    if (low < 0) return false;
    return player_.PlayFrom(static_cast<uint64_t>(low));
}

bool PlaybinEngine::Stop() { return player_.Stop(); }
bool PlaybinEngine::Pause() { return player_.Pause(); }
bool PlaybinEngine::Resume() { return player_.Resume(); }
