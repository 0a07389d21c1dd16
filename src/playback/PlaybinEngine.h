#pragma once
// The playbin engine ("MCI", engine setting 0 and any unknown value):
// the open file plays over a GStreamer playbin.

#include "platform/media/PlaybinPlayer.h"
#include "playback/PlaybackEngine.h"

class PlaybinEngine : public PlaybackEngine {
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

private:
    media::PlaybinPlayer player_;  // closes its file, and so stops playing, with the engine
};
