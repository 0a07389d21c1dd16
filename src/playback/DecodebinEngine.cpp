/*
 * Plays one file through a decodebin graph: Open builds the graph and asks it for its control,
 * position and event interfaces, and the other methods drive those. Close drops all four pointers,
 * so after Close every method sees null and returns its failure or unknown value. Init brings the
 * runtime up once per engine object; Free tears it down.
 */
#include "playback/DecodebinEngine.h"

#include <cmath>

using decodebin::Failed;

DecodebinEngine::~DecodebinEngine() { Close(); }

// Init can be repeated: the runtime starts only once, and any open graph is released before the
// trial.
bool DecodebinEngine::Init() {
    if (!runtimeReady_) {
        if (Failed(decodebin::InitializeRuntime())) return false;
        runtimeReady_ = true;
    }
    Close();
    // A trial graph proves the stack can build graphs at all.
    std::shared_ptr<decodebin::DecodebinGraph> trial;
    // The trial graph is released when it leaves scope; only its creation matters.
    return !Failed(decodebin::DecodebinGraph::Create(&trial));
}

void DecodebinEngine::Free() {
    Close();
    if (runtimeReady_) decodebin::UninitializeRuntime();
    runtimeReady_ = false;
}

// The position is truncated toward zero: 12.9 s reports 12.
std::optional<int32_t> DecodebinEngine::GetPositionSeconds() {
    double seconds = 0.0;
    if (!position_ || Failed(position_->GetCurrentPosition(&seconds))) return std::nullopt;
    return static_cast<int32_t>(seconds);
}

EndOfFile DecodebinEngine::HasEnded() {
    int32_t eventCode = 0;
    // The wait fails while the graph still plays: that, too, cannot tell.
    if (!event_ || Failed(event_->WaitForCompletion(0, &eventCode))) return EndOfFile::Unknown;
    return eventCode == decodebin::kEventComplete ? EndOfFile::Reached : EndOfFile::NotReached;
}

bool DecodebinEngine::Open(const std::string& path) {
    // The chain stops at the first failing step; interfaces obtained before it stay set until
    // Close.
    return !(Failed(decodebin::DecodebinGraph::Create(&graph_)) || Failed(graph_->QueryMediaControl(&control_)) ||
             Failed(graph_->QueryMediaPosition(&position_)) || Failed(graph_->QueryMediaEvent(&event_)) ||
             Failed(control_->RenderFile(path)));
}

void DecodebinEngine::Close() {
    event_.reset();
    position_.reset();
    control_.reset();
    graph_.reset();
}

// Seeking is done while stopped: stop, set the position in seconds (90500 ms becomes 90.5), then
// run.
bool DecodebinEngine::PlayFrom(uint64_t positionMs) {
    if (!control_ || !position_) return false;
    if (Failed(control_->Stop())) return false;
    if (Failed(position_->PutCurrentPosition(static_cast<double>(positionMs) * 0.001))) return false;
    return !Failed(control_->Run());
}

bool DecodebinEngine::Stop() {
    // Without a graph there is nothing to stop: done.
    if (!control_) return true;
    if (Failed(control_->Stop())) return false;
    // Stop also rewinds to 0; a graph without a position interface counts as stopped.
    return !(position_ && Failed(position_->PutCurrentPosition(0.0)));
}

// Without a graph there is nothing to pause or resume, which counts as failure.
bool DecodebinEngine::Pause() { return control_ && !Failed(control_->Pause()); }
bool DecodebinEngine::Resume() { return control_ && !Failed(control_->Run()); }
