#pragma once
// The "DirectShow" engine (setting dll 1): one filter graph per open file, reached
// through its media control, media position and media event interfaces.

#include <memory>

#include "platform/media/FilterGraph.h"
#include "playback/PlaybackEngine.h"

class DirectShowEngine : public PlaybackEngine {
public:
    ~DirectShowEngine() override;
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
    std::shared_ptr<dshow::FilterGraph> graph_;
    std::shared_ptr<dshow::MediaControl> control_;
    std::shared_ptr<dshow::MediaPosition> position_;
    std::shared_ptr<dshow::MediaEvent> event_;
    bool runtimeReady_ = false;
};
