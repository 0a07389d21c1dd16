#pragma once
// The decodebin engine's filter graph: one graph plays one file through a GStreamer pipeline built
// element by element (file source → decoder → converter → resampler → audio output).
// The graph is reached through three narrow interfaces, as a caller holds them:
// MediaControl (render, run, pause, stop), MediaPosition (seconds as floating point)
// and MediaEvent (completion). Results are HResult codes: negative means failure.
//
// Runtime: InitializeRuntime checks once that the media stack is usable (GStreamer,
// an MP3 decoder, the output REDOZ3UDURUV_AUDIO chooses); graphs cannot be created
// before it succeeded.

#include <cstdint>
#include <memory>
#include <string>

namespace media {
class PipelineDriver;
}

namespace decodebin {

using HResult = int32_t;
inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;
inline constexpr HResult kAbort = static_cast<HResult>(0x80004004);         // time-out ran out
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kNotInitialized = static_cast<HResult>(0x800401F0);
inline constexpr HResult kNotFound = static_cast<HResult>(0x80070002);      // no such file
inline constexpr HResult kCannotRender = static_cast<HResult>(0x80040218);  // not playable audio
inline constexpr HResult kWrongState = static_cast<HResult>(0x80040227);    // nothing rendered yet
inline constexpr HResult kInvalidArgument = static_cast<HResult>(0x80070057);

inline constexpr bool Succeeded(HResult hr) { return hr >= 0; }
inline constexpr bool Failed(HResult hr) { return hr < 0; }

// Event codes reported by MediaEvent::WaitForCompletion.
inline constexpr int32_t kEventComplete = 1;
inline constexpr int32_t kEventErrorAbort = 3;

HResult InitializeRuntime();
void UninitializeRuntime();

class MediaControl {
public:
    virtual ~MediaControl() = default;
    // Builds the pipeline for a file (UTF-8 path) and prerolls it, so that a file that
    // cannot be decoded fails here.
    virtual HResult RenderFile(const std::string& path) = 0;
    virtual HResult Run() = 0;
    virtual HResult Pause() = 0;
    // Halts playback where it is; the position stays.
    virtual HResult Stop() = 0;
};

class MediaPosition {
public:
    virtual ~MediaPosition() = default;
    virtual HResult GetCurrentPosition(double* seconds) = 0;
    virtual HResult PutCurrentPosition(double seconds) = 0;
    virtual HResult GetDuration(double* seconds) = 0;
};

class MediaEvent {
public:
    virtual ~MediaEvent() = default;
    // Waits up to timeoutMs (negative: without limit) for the graph to finish. kOk with
    // *eventCode kEventComplete once the file has played to its end (kEventErrorAbort
    // when the stream failed); kAbort when the time ran out, as while it still plays;
    // kWrongState when the graph is not running and has not completed.
    virtual HResult WaitForCompletion(int32_t timeoutMs, int32_t* eventCode) = 0;
};

class DecodebinGraph final : public MediaControl,
                          public MediaPosition,
                          public MediaEvent,
                          public std::enable_shared_from_this<DecodebinGraph> {
public:
    static HResult Create(std::shared_ptr<DecodebinGraph>* graph);
    ~DecodebinGraph() override;

    HResult QueryMediaControl(std::shared_ptr<MediaControl>* out);
    HResult QueryMediaPosition(std::shared_ptr<MediaPosition>* out);
    HResult QueryMediaEvent(std::shared_ptr<MediaEvent>* out);

    HResult RenderFile(const std::string& path) override;
    HResult Run() override;
    HResult Pause() override;
    HResult Stop() override;
    HResult GetCurrentPosition(double* seconds) override;
    HResult PutCurrentPosition(double seconds) override;
    HResult GetDuration(double* seconds) override;
    HResult WaitForCompletion(int32_t timeoutMs, int32_t* eventCode) override;

    struct CreateKey {};
    explicit DecodebinGraph(CreateKey);

private:
    enum class State { Stopped, Paused, Running };
    bool CheckCompletion(int32_t* eventCode);

    std::unique_ptr<media::PipelineDriver> driver_;
    State state_ = State::Stopped;
    double lastPositionSeconds_ = 0.0;
};

}  // namespace decodebin
