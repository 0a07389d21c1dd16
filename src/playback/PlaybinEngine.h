#pragma once
// The playbin engine ("MCI" in the settings, dll 0, and the fallback for unknown values):
// the open file plays over a GStreamer playbin.

#include "platform/media/PlaybinPlayer.h"
#include "playback/PlaybackEngine.h"

class PlaybinEngine : public PlaybackEngine {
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

private:
    media::PlaybinPlayer player_;  // closes its file, and so stops playing, with the engine
};
