#pragma once
// The libmpg123 engine ("VBMP3" in the settings, dll 2): calls into our decoding library
// over libmpg123 and libout123, which keeps the open file and the play state itself.
// Seeking is to whole seconds.

#include "playback/PlaybackEngine.h"

class Mpg123Engine : public PlaybackEngine {
public:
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
