#pragma once
// What the playbin player and the filter-graph layer share on GStreamer: initialising the
// library once, checking that the elements an MP3 needs are installed, and building
// the audio output element that REDOZ3UDURUV_AUDIO chooses.

#include <gst/gst.h>

#include <cstdint>
#include <string>

namespace media {

// Initialises GStreamer once per process and checks for a file source, an MPEG-1
// Layer III decoder, the converters and the sink of the current output choice.
// Returns false (with a reason) when any of them is missing.
bool GstStackReady(std::string* why = nullptr);

// Does ahead of time, on any thread, what the first song's opening would otherwise do
// on the player's: GStreamer initialised and checked (GstStackReady), and the plugins of
// every element an engine makes for an MP3 (file source, playbin and decodebin, the
// type finders, the ID3 and MPEG audio parsers, the MP3 decoder, converters, volume and
// the sink of the output choice) loaded, and one of each element made and dropped.
// That is most of the first opening's cost.
void WarmUpStack();

// A new floating sink bin for the current output choice, taking any raw audio:
// default → autoaudiosink, null → fakesink synchronised to the clock (real time),
// wav:PATH → our WAV writer, unsynchronised (as fast as the decoder goes).
// Returns nullptr when an element is missing.
GstElement* MakeAudioOutputBin();

// "file:///…" for a local path: spaces, '%', '#', '?' and non-ASCII bytes are escaped.
// Relative paths are taken from the current directory.
std::string FileUriForPath(const std::string& path);

// A file whose ID3v2 tag is larger than this is given to GStreamer from the tag's end:
// its ID3 demuxer reads a tag whole into memory, and keeps a copy of a picture in it.
inline constexpr uint64_t kLargeTagBytes = 1 << 20;

// Where the audio of the file at path starts when a tag larger than kLargeTagBytes comes
// first; 0 for any other file (it is given to GStreamer as it is).
uint64_t AudioAfterLargeTag(const std::string& path);

// Makes an appsrc (stream type random access) serve the bytes of the file at path from
// start on, as if they were a file of their own. False when the file cannot be opened.
bool ServeFileFrom(GstElement* appsrc, const std::string& path, uint64_t start);

// The one sink inside an output (the output itself when it is a plain sink), with a new
// reference; nullptr when it holds none or several. autoaudiosink has its sink only once
// it has started.
GstElement* OnlySinkOf(GstElement* output);

// Error and end-of-stream bookkeeping from a bus, read without a main loop.
struct BusState {
    bool endOfStream = false;
    bool error = false;
    std::string errorText;
};
// Pops every pending message of the bus and folds it into state.
void DrainBus(GstBus* bus, BusState& state);

// Owns one pipeline and drives it without a main loop: state changes wait for their
// completion (bounded), end-of-stream and errors are read from the bus when asked. Every
// audio decoder the pipeline comes to hold hands on its audio in stretches of at least
// 100 ms rather than frame by frame.
class PipelineDriver {
public:
    explicit PipelineDriver(GstElement* pipeline);  // takes the (floating or owned) reference
    ~PipelineDriver();
    PipelineDriver(const PipelineDriver&) = delete;
    PipelineDriver& operator=(const PipelineDriver&) = delete;

    GstElement* Pipeline() const { return pipeline_; }
    // Brings the pipeline to PAUSED with its first audio ready; false when the file
    // cannot be decoded (unknown type, damaged, no audio) or the output fails.
    bool Preroll();
    bool Play();
    bool Pause();
    // Flushing, sample-accurate seek; the pipeline is paused and prerolled afterwards.
    // A pipeline that has prerolled and not played since stands at its start: a seek to 0
    // there is already done, and is not made (it would only flush the prerolled audio and
    // decode it again).
    bool SeekMs(uint64_t positionMs);
    // Position queries go to this element alone (a reference is taken), rather than to the
    // pipeline, which asks every sink it holds through iterators and folds their answers:
    // several times the work of asking the one sink, and the player asks on every tick.
    void AskPositionOf(GstElement* sink);
    // Position and length in milliseconds; nothing when the pipeline cannot tell.
    bool QueryPositionMs(uint64_t& positionMs);
    bool QueryDurationMs(uint64_t& durationMs);
    // Reads the bus; true once the stream has played to its end since the last seek.
    bool Ended();
    bool Failed();

private:
    bool WaitForState(GstState wanted);

    GstElement* pipeline_;
    GstElement* positionSource_ = nullptr;  // pipeline_ when no sink was named
    GstBus* bus_;
    BusState bus_state_;
    bool atStart_ = false;  // prerolled at the start and not played or moved since
};

}  // namespace media
