#pragma once
// The libmpg123 engine ("VBMP3", engine setting 2): calls into our decoding library
// over libmpg123 and libout123, which keeps the open file and the play state itself.
// Seeking is to whole seconds.

#include "playback/PlaybackEngine.h"

class Mpg123Engine : public PlaybackEngine {
public:
    bool Init() override;
    void Free() override;
    std::optional<int32_t> GetPositionSeconds() override;
    EndOfFile HasEnded() override;
    bool Open(const std::string& path) override;
    void Close() override;
    bool PlayFrom(uint64_t positionMs) override;
    bool Stop() override;
    bool Pause() override;
    bool Resume() override;
};
