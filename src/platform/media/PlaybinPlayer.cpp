/*
 * Plays one file through a GStreamer playbin limited to audio, with a PipelineDriver doing the
 * preroll, play, pause, seek and position queries. Open builds and prerolls the pipeline and
 * stores the driver only once it has succeeded, so every other method treats a null driver_ as "no
 * file open". The mode is kept by the player, not read from the pipeline: Poll turns a finished or
 * failed stream into Stopped, and each transition or query calls it first. lastPositionMs_ holds
 * the last position the stream reported, or the length once it has ended.
 */
#include "platform/media/PlaybinPlayer.h"

#include <sys/stat.h>

#include "platform/media/GstSupport.h"

namespace media {
namespace {

// Only audio: a file with pictures or video still plays its sound, and a file with no
// audio stream at all fails to open.
constexpr guint kPlayFlagAudio = 0x2;

}  // namespace

PlaybinPlayer::PlaybinPlayer() = default;
PlaybinPlayer::~PlaybinPlayer() = default;

// Checks run from cheapest to costliest: stack, an open file, then a regular file on disk, and
// only then the pipeline is built.
PlaybinPlayer::OpenError PlaybinPlayer::Open(const std::string& path) {
    if (!GstStackReady()) return OpenError::StackMissing;
    if (driver_) return OpenError::CannotPlay;
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return OpenError::FileNotFound;
    const std::string uri = FileUriForPath(path);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* output = MakeAudioOutputBin();
    if (uri.empty() || !playbin || !output) {
        // Elements from the factory start with a floating reference, so ref_sink followed by unref
        // takes and drops ownership in one step.
        if (playbin) gst_object_unref(gst_object_ref_sink(playbin));
        if (output) gst_object_unref(gst_object_ref_sink(output));
        return OpenError::StackMissing;
    }
    g_object_set(playbin, "uri", uri.c_str(), "audio-sink", output, "flags", kPlayFlagAudio, nullptr);
    // A file behind a large tag is given from the tag's end (see kLargeTagBytes).
    if (const uint64_t audioStart = AudioAfterLargeTag(path)) {
        struct Served {
            std::string path;
            uint64_t start;
        };
        // With the appsrc URI, playbin emits source-setup with an appsrc element that
        // ServeFileFrom feeds from audioStart. The Served record is owned by the handler and
        // deleted by the destroy callback when the handler goes away.
        g_object_set(playbin, "uri", "appsrc://", nullptr);
        g_signal_connect_data(
            playbin, "source-setup",
            G_CALLBACK(+[](GstElement*, GstElement* source, gpointer data) {
                const auto* served = static_cast<const Served*>(data);
                ServeFileFrom(source, served->path, served->start);
            }),
            new Served{path, audioStart}, [](gpointer data, GClosure*) { delete static_cast<Served*>(data); },
            GConnectFlags(0));
    }
    auto driver = std::make_unique<PipelineDriver>(playbin);
    gint audioStreams = 0;
    // On any failure from here on, the local driver goes out of scope and driver_ stays null.
    if (!driver->Preroll()) return OpenError::CannotPlay;
    g_object_get(playbin, "n-audio", &audioStreams, nullptr);
    // The stream count is read after preroll, when playbin has found the file's streams.
    if (audioStreams <= 0) return OpenError::CannotPlay;
    // The position is asked of the one sink that plays rather than of the whole playbin,
    // which would ask every sink in it and combine their answers.
    if (GstElement* sink = OnlySinkOf(output)) {
        driver->AskPositionOf(sink);
        gst_object_unref(sink);
    }
    driver_ = std::move(driver);
    mode_ = Mode::Stopped;
    lastPositionMs_ = 0;
    return OpenError::None;
}

void PlaybinPlayer::Close() {
    driver_.reset();
    mode_ = Mode::Stopped;
    lastPositionMs_ = 0;
}

void PlaybinPlayer::Poll() {
    // Only a playing stream can end. On an ended stream the position becomes the length when it is
    // known, otherwise the last reported position stays.
    if (mode_ == Mode::Playing && (driver_->Ended() || driver_->Failed())) {
        mode_ = Mode::Stopped;
        uint64_t durationMs = 0;
        if (driver_->QueryDurationMs(durationMs)) lastPositionMs_ = durationMs;
    }
}

bool PlaybinPlayer::Play() {
    if (!driver_ || !driver_->Play()) return false;
    mode_ = Mode::Playing;
    return true;
}

// The bound holds only when the length is known: with a length of 180000, 180000 is accepted and
// 180001 refused. lastPositionMs_ is set before playing, so PositionMs reports the target even
// before the stream answers.
bool PlaybinPlayer::PlayFrom(uint64_t positionMs) {
    if (!driver_) return false;
    uint64_t durationMs = 0;
    if (driver_->QueryDurationMs(durationMs) && positionMs > durationMs) return false;
    if (!driver_->SeekMs(positionMs)) return false;
    lastPositionMs_ = positionMs;
    return Play();
}

bool PlaybinPlayer::Pause() {
    if (!driver_) return false;
    // Poll first, so a file that has already ended counts as stopped and Pause succeeds without
    // acting.
    Poll();
    if (mode_ != Mode::Playing) return true;
    if (!driver_->Pause()) return false;
    mode_ = Mode::Paused;
    return true;
}

bool PlaybinPlayer::Resume() {
    if (!driver_) return false;
    Poll();
    if (mode_ != Mode::Paused) return true;
    return Play();
}

bool PlaybinPlayer::Stop() {
    if (!driver_) return false;
    Poll();
    // Records where playback halts before pausing. The driver is kept, so PlayFrom can seek and
    // play again.
    PositionMs();
    if (!driver_->Pause()) return false;
    mode_ = Mode::Stopped;
    return true;
}

PlaybinPlayer::Mode PlaybinPlayer::CurrentMode() {
    if (driver_) Poll();
    return mode_;
}

uint64_t PlaybinPlayer::PositionMs() {
    if (!driver_) return 0;
    Poll();
    uint64_t positionMs = 0;
    // After the end, queries are skipped so the length set by Poll stays.
    if (!driver_->Ended() && driver_->QueryPositionMs(positionMs)) lastPositionMs_ = positionMs;
    return lastPositionMs_;
}

bool PlaybinPlayer::LengthMs(uint64_t& lengthMs) {
    if (!driver_) return false;
    Poll();
    return driver_->QueryDurationMs(lengthMs);
}

}  // namespace media
