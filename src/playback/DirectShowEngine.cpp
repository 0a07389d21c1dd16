/*
 * Drives one filter graph per open file through its control, position and event interfaces,
 * reporting through numeric codes: 0 success and 1 failure, HasEnded 0 not reached, 1 reached, 2
 * unknown, and GetPositionSeconds -1 when unknown. Close drops all four pointers, so later calls
 * see null. Init brings the runtime up once; Free tears it down.
 */
#include "playback/DirectShowEngine.h"

#include <cmath>

using dshow::Failed;

DirectShowEngine::~DirectShowEngine() { Close(); }

// Returns 1 when the runtime or a trial graph cannot be created.
uint8_t DirectShowEngine::Init() {
    if (!runtimeReady_) {
        if (Failed(dshow::InitializeRuntime())) return 1;
        runtimeReady_ = true;
    }
    Close();
    // A trial graph proves the stack can build graphs at all.
    std::shared_ptr<dshow::FilterGraph> trial;
    if (Failed(dshow::FilterGraph::Create(&trial))) return 1;
    // Releasing the trial graph here leaves no graph alive before returning.
    trial.reset();
    return 0;
}

void DirectShowEngine::Free() {
    Close();
    if (runtimeReady_) dshow::UninitializeRuntime();
    runtimeReady_ = false;
}

int32_t DirectShowEngine::GetPositionSeconds() {
    double seconds = 0.0;
    // Truncates toward zero: 12.9 s reports 12.
    if (!position_ || Failed(position_->GetCurrentPosition(&seconds))) return -1;
    return static_cast<int32_t>(seconds);
}

uint8_t DirectShowEngine::HasEnded() {
    int32_t eventCode = 0;
    // A zero timeout polls; a failed wait, also while still playing, gives 2.
    if (!event_ || Failed(event_->WaitForCompletion(0, &eventCode))) return 2;
    return eventCode == dshow::kEventComplete ? 1 : 0;
}

uint8_t DirectShowEngine::Open(const std::string& path) {
    // The chain stops at the first failing step and returns 1.
    if (Failed(dshow::FilterGraph::Create(&graph_)) || Failed(graph_->QueryMediaControl(&control_)) ||
        Failed(graph_->QueryMediaPosition(&position_)) || Failed(graph_->QueryMediaEvent(&event_)) ||
        Failed(control_->RenderFile(path)))
        return 1;
    return 0;
}

void DirectShowEngine::Close() {
    event_.reset();
    position_.reset();
    control_.reset();
    graph_.reset();
}

// Seeking is stop, set position in seconds (90500 ms gives 90.5), run.
uint8_t DirectShowEngine::PlayFrom(uint64_t positionMs) {
    if (!control_ || !position_) return 1;
    if (Failed(control_->Stop())) return 1;
    if (Failed(position_->PutCurrentPosition(static_cast<double>(positionMs) * 0.001))) return 1;
    return Failed(control_->Run()) ? 1 : 0;
}

uint8_t DirectShowEngine::Stop() {
    // Without a graph there is nothing to stop, so 0.
    if (!control_) return 0;
    if (Failed(control_->Stop())) return 1;
    return position_ && Failed(position_->PutCurrentPosition(0.0)) ? 1 : 0;
}

// No graph means 1 for pause and resume.
uint8_t DirectShowEngine::Pause() { return !control_ || Failed(control_->Pause()) ? 1 : 0; }
uint8_t DirectShowEngine::Resume() { return !control_ || Failed(control_->Run()) ? 1 : 0; }
