#pragma once
// The "MCI" engine (setting dll 0): every operation is one command string to our
// media-control interpreter; the open file is the device named by the alias "pekmp3".

#include "playback/PlaybackEngine.h"

class MciEngine : public PlaybackEngine {
public:
    ~MciEngine() override;
    uint8_t Init() override;
    void Free() override;
    int32_t GetPositionSeconds() override;
    uint8_t HasEnded() override;
    uint8_t Open(const std::string& path) override;
    void Close() override;
    uint8_t PlayFrom(uint64_t positionMs) override;
    uint8_t Stop() override;
    uint8_t Pause() override;
    uint8_t Resume() override;
};
