#pragma once
// The decodebin engine ("DirectShow", engine setting 1): one hand-built decodebin
// pipeline per open file, reached through the graph's media control, media position and
// media event interfaces.

#include <memory>

#include "platform/media/DecodebinGraph.h"
#include "playback/PlaybackEngine.h"

class DecodebinEngine : public PlaybackEngine {
public:
    ~DecodebinEngine() override;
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
    std::shared_ptr<decodebin::DecodebinGraph> graph_;
    std::shared_ptr<decodebin::MediaControl> control_;
    std::shared_ptr<decodebin::MediaPosition> position_;
    std::shared_ptr<decodebin::MediaEvent> event_;
    bool runtimeReady_ = false;
};
