#include "playback/MciEngine.h"

#include <charconv>

#include "platform/media/MciCommand.h"

namespace {

uint8_t Send(const std::string& command) { return mci::MciSendString(command) == mci::kOk ? 0 : 1; }

}  // namespace

// The device must not outlive the engine (it would keep playing).
MciEngine::~MciEngine() { mci::MciSendString("close pekmp3"); }

uint8_t MciEngine::Init() {
    // Closing a device that is not open fails harmlessly; only a missing media stack
    // makes the engine unusable.
    return mci::MciSendString("close pekmp3") == mci::kCannotLoadDriver ? 1 : 0;
}

void MciEngine::Free() {}

int32_t MciEngine::GetPositionSeconds() {
    std::string text;
    if (mci::MciSendString("status pekmp3 position", &text, 20) != mci::kOk) return -1;
    int64_t positionMs = 0;
    std::from_chars(text.data(), text.data() + text.size(), positionMs);
    return static_cast<int32_t>(positionMs / 1000);
}

uint8_t MciEngine::HasEnded() {
    std::string mode;
    if (mci::MciSendString("status pekmp3 mode", &mode, 10) != mci::kOk) return 2;
    return mode == "stopped" ? 1 : 0;
}

uint8_t MciEngine::Open(const std::string& path) {
    if (mci::MciSendString("open " + mci::QuoteForCommand(path) + " type mpegvideo alias pekmp3") != mci::kOk)
        return 1;
    mci::MciSendString("set pekmp3 time format milliseconds");
    return 0;
}

void MciEngine::Close() { mci::MciSendString("close pekmp3"); }

uint8_t MciEngine::PlayFrom(uint64_t positionMs) {
    // The position travels as a signed 32-bit number of milliseconds; beyond that the
    // command names a negative position, which the device refuses.
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(positionMs));
    return Send("play pekmp3 from " + std::to_string(low));
}

uint8_t MciEngine::Stop() { return Send("stop pekmp3"); }
uint8_t MciEngine::Pause() { return Send("pause pekmp3"); }
uint8_t MciEngine::Resume() { return Send("resume pekmp3"); }
