/*
 * Plays one file through a GStreamer pipeline that a PipelineDriver owns, behind three interfaces
 * handed out as shared pointers to the graph itself. Create refuses until InitializeRuntime has
 * succeeded more often than UninitializeRuntime was called. RenderFile builds and prerolls the
 * pipeline, then installs the driver; until then the control, position and event calls return
 * kWrongState, except Stop, which returns kOk. Position reads cache their last answer in
 * lastPositionSeconds_.
 */
#include "platform/media/DecodebinGraph.h"

#include <gst/gst.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/media/GstSupport.h"

namespace decodebin {
namespace {

std::atomic<int> g_runtimeUsers{0};

// decodebin offers its decoded streams as they are found; the first raw audio stream
// is linked to the converter, anything else (pictures, video) stays unlinked.
void OnDecodedPad(GstElement*, GstPad* pad, gpointer user) {
    auto* convert = static_cast<GstElement*>(user);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    // Current caps are absent until the pad has negotiated; the query then gives what the pad can
    // produce.
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool audio = s && g_str_has_prefix(gst_structure_get_name(s), "audio/");
    if (caps) gst_caps_unref(caps);
    if (!audio) return;
    GstPad* sinkPad = gst_element_get_static_pad(convert, "sink");
    // A second audio stream finds the converter's sink already linked and stays unlinked.
    if (!gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

}  // namespace

HResult InitializeRuntime() {
    // The stack check fails without counting a user, so a failed start needs no matching
    // UninitializeRuntime.
    if (!media::GstStackReady()) return kFail;
    ++g_runtimeUsers;
    return kOk;
}

void UninitializeRuntime() {
    int users = g_runtimeUsers.load();
    // Decrements only while positive, retrying when another thread changed the count, so extra
    // calls never drive it below zero.
    while (users > 0 && !g_runtimeUsers.compare_exchange_weak(users, users - 1)) {
    }
}

HResult DecodebinGraph::Create(std::shared_ptr<DecodebinGraph>* graph) {
    if (!graph) return kInvalidArgument;
    graph->reset();
    if (g_runtimeUsers.load() <= 0) return kNotInitialized;
    *graph = std::make_shared<DecodebinGraph>(CreateKey{});
    return kOk;
}

DecodebinGraph::DecodebinGraph(CreateKey) {}
DecodebinGraph::~DecodebinGraph() = default;

HResult DecodebinGraph::QueryMediaControl(std::shared_ptr<MediaControl>* out) {
    if (!out) return kInvalidArgument;
    *out = std::shared_ptr<MediaControl>(shared_from_this(), static_cast<MediaControl*>(this));
    return kOk;
}

HResult DecodebinGraph::QueryMediaPosition(std::shared_ptr<MediaPosition>* out) {
    if (!out) return kInvalidArgument;
    *out = std::shared_ptr<MediaPosition>(shared_from_this(), static_cast<MediaPosition*>(this));
    return kOk;
}

HResult DecodebinGraph::QueryMediaEvent(std::shared_ptr<MediaEvent>* out) {
    if (!out) return kInvalidArgument;
    *out = std::shared_ptr<MediaEvent>(shared_from_this(), static_cast<MediaEvent*>(this));
    return kOk;
}

HResult DecodebinGraph::RenderFile(const std::string& path) {
    // A graph renders one file once; a second file needs a new graph.
    if (driver_) return kWrongState;
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kNotFound;

    GstElement* pipeline = gst_pipeline_new(nullptr);
    // A file behind a large tag is given from the tag's end (see kLargeTagBytes).
    const uint64_t audioStart = media::AudioAfterLargeTag(path);
    GstElement* source = gst_element_factory_make(audioStart ? "appsrc" : "filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* output = media::MakeAudioOutputBin();
    // Made first: the driver owns the pipeline, so any return after the elements are added frees
    // them with it.
    auto driver = std::make_unique<media::PipelineDriver>(pipeline);
    if (!source || !decoder || !convert || !resample || !output) {
        // Elements outside the pipeline are still floating; sinking then unreffing frees each.
        for (GstElement* e : {source, decoder, convert, resample, output})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return kFail;
    }
    if (audioStart == 0) {
        g_object_set(source, "location", path.c_str(), nullptr);
    } else if (!media::ServeFileFrom(source, path, audioStart)) {
        gst_object_unref(gst_object_ref_sink(source));
        for (GstElement* e : {decoder, convert, resample, output}) gst_object_unref(gst_object_ref_sink(e));
        return kNotFound;
    }
    gst_bin_add_many(GST_BIN(pipeline), source, decoder, convert, resample, output, nullptr);
    if (!gst_element_link(source, decoder) || !gst_element_link_many(convert, resample, output, nullptr))
        return kFail;
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnDecodedPad), convert);
    // A failed preroll leaves driver_ empty, so this graph may render again.
    if (!driver->Preroll()) return kCannotRender;
    // Prerolled, the output has its sink (autoaudiosink picks it when it starts).
    if (GstElement* sink = media::OnlySinkOf(output)) {
        // Positions are then asked of that single sink instead of the pipeline.
        driver->AskPositionOf(sink);
        gst_object_unref(sink);
    }
    driver_ = std::move(driver);
    state_ = State::Paused;
    lastPositionSeconds_ = 0.0;
    return kOk;
}

HResult DecodebinGraph::Run() {
    if (!driver_) return kWrongState;
    if (!driver_->Play()) return kFail;
    state_ = State::Running;
    return kOk;
}

HResult DecodebinGraph::Pause() {
    if (!driver_) return kWrongState;
    if (!driver_->Pause()) return kFail;
    state_ = State::Paused;
    return kOk;
}

HResult DecodebinGraph::Stop() {
    if (!driver_) return kOk;
    double seconds = 0.0;
    // Refreshes lastPositionSeconds_ before pausing, so later position reads return where playback
    // halted; the value itself is not needed here.
    GetCurrentPosition(&seconds);
    if (!driver_->Pause()) return kFail;
    state_ = State::Stopped;
    return kOk;
}

HResult DecodebinGraph::GetCurrentPosition(double* seconds) {
    if (!seconds) return kInvalidArgument;
    if (!driver_) return kWrongState;
    uint64_t positionMs = 0;
    // After the end, position reads as the full duration; if that query fails the cached value
    // stays.
    if (driver_->Ended()) {
        double duration = 0.0;
        if (Succeeded(GetDuration(&duration))) lastPositionSeconds_ = duration;
    } else if (driver_->QueryPositionMs(positionMs)) {
        lastPositionSeconds_ = static_cast<double>(positionMs) / 1000.0;
    }
    *seconds = lastPositionSeconds_;
    return kOk;
}

HResult DecodebinGraph::PutCurrentPosition(double seconds) {
    if (!driver_) return kWrongState;
    if (!(seconds >= 0.0)) return kInvalidArgument;
    double duration = 0.0;
    // Past the end clamps to it: 250.4 s on a 240 s file seeks to 240000 ms. An unknown duration
    // skips the clamp.
    if (Succeeded(GetDuration(&duration)) && seconds > duration) seconds = duration;
    const auto positionMs = static_cast<uint64_t>(std::llround(seconds * 1000.0));
    if (!driver_->SeekMs(positionMs)) return kFail;
    // Cached as the rounded milliseconds actually sought, e.g. 1.2345 s becomes 1235 ms and reads
    // back as 1.235.
    lastPositionSeconds_ = static_cast<double>(positionMs) / 1000.0;
    // A running graph keeps running from the new position.
    if (state_ == State::Running && !driver_->Play()) return kFail;
    return kOk;
}

HResult DecodebinGraph::GetDuration(double* seconds) {
    if (!seconds) return kInvalidArgument;
    if (!driver_) return kWrongState;
    uint64_t durationMs = 0;
    if (!driver_->QueryDurationMs(durationMs)) return kFail;
    *seconds = static_cast<double>(durationMs) / 1000.0;
    return kOk;
}

bool DecodebinGraph::CheckCompletion(int32_t* eventCode) {
    // Expects driver_ set, which both callers check first. A failure is reported before an end, so
    // a stream with both gives kEventErrorAbort.
    if (driver_->Failed()) {
        *eventCode = kEventErrorAbort;
        return true;
    }
    if (driver_->Ended()) {
        *eventCode = kEventComplete;
        return true;
    }
    return false;
}

HResult DecodebinGraph::WaitForCompletion(int32_t timeoutMs, int32_t* eventCode) {
    if (!eventCode) return kInvalidArgument;
    *eventCode = 0;
    if (!driver_) return kWrongState;
    // Checked before the state, so an ended or failed graph reports its event even when paused or
    // stopped.
    if (CheckCompletion(eventCode)) return kOk;
    if (state_ != State::Running) return kWrongState;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A negative timeout never checks the deadline; a timeout of 0 skips the loop and returns
    // kAbort.
    while (timeoutMs < 0 || std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (CheckCompletion(eventCode)) return kOk;
    }
    return kAbort;
}

}  // namespace decodebin
