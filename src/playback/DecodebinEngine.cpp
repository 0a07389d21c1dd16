#include "playback/DecodebinEngine.h"

#include <cmath>

using decodebin::Failed;

DecodebinEngine::~DecodebinEngine() { Close(); }

uint8_t DecodebinEngine::Init() {
    if (!runtimeReady_) {
        if (Failed(decodebin::InitializeRuntime())) return 1;
        runtimeReady_ = true;
    }
    Close();
    // A trial graph proves the stack can build graphs at all.
    std::shared_ptr<decodebin::DecodebinGraph> trial;
    if (Failed(decodebin::DecodebinGraph::Create(&trial))) return 1;
    trial.reset();
    return 0;
}

void DecodebinEngine::Free() {
    Close();
    if (runtimeReady_) decodebin::UninitializeRuntime();
    runtimeReady_ = false;
}

int32_t DecodebinEngine::GetPositionSeconds() {
    double seconds = 0.0;
    if (!position_ || Failed(position_->GetCurrentPosition(&seconds))) return -1;
    return static_cast<int32_t>(seconds);
}

uint8_t DecodebinEngine::HasEnded() {
    int32_t eventCode = 0;
    if (!event_ || Failed(event_->WaitForCompletion(0, &eventCode))) return 2;
    return eventCode == decodebin::kEventComplete ? 1 : 0;
}

uint8_t DecodebinEngine::Open(const std::string& path) {
    if (Failed(decodebin::DecodebinGraph::Create(&graph_)) || Failed(graph_->QueryMediaControl(&control_)) ||
        Failed(graph_->QueryMediaPosition(&position_)) || Failed(graph_->QueryMediaEvent(&event_)) ||
        Failed(control_->RenderFile(path)))
        return 1;
    return 0;
}

void DecodebinEngine::Close() {
    event_.reset();
    position_.reset();
    control_.reset();
    graph_.reset();
}

uint8_t DecodebinEngine::PlayFrom(uint64_t positionMs) {
    if (!control_ || !position_) return 1;
    if (Failed(control_->Stop())) return 1;
    if (Failed(position_->PutCurrentPosition(static_cast<double>(positionMs) * 0.001))) return 1;
    return Failed(control_->Run()) ? 1 : 0;
}

uint8_t DecodebinEngine::Stop() {
    if (!control_) return 0;
    if (Failed(control_->Stop())) return 1;
    return position_ && Failed(position_->PutCurrentPosition(0.0)) ? 1 : 0;
}

uint8_t DecodebinEngine::Pause() { return !control_ || Failed(control_->Pause()) ? 1 : 0; }
uint8_t DecodebinEngine::Resume() { return !control_ || Failed(control_->Run()) ? 1 : 0; }
