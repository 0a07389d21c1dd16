#include "platform/media/GstSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/audio/gstaudiodecoder.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <mutex>

#include "mp3/Id3v2Frames.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/WavWriter.h"

namespace media {
namespace {

bool HasFactory(const char* name) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) return false;
    gst_object_unref(factory);
    return true;
}

// The installed decoders that take MPEG-1 Layer III, best first (a list to free with
// gst_plugin_feature_list_free).
GList* Mp3Decoders() {
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GstCaps* mp3 = gst_caps_from_string("audio/mpeg, mpegversion=(int)1, layer=(int)3");
    GList* usable = gst_element_factory_list_filter(decoders, mp3, GST_PAD_SINK, FALSE);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(mp3);
    return g_list_sort(usable, gst_plugin_feature_rank_compare_func);
}

bool HasMp3Decoder() {
    GList* usable = Mp3Decoders();
    const bool found = usable != nullptr;
    gst_plugin_feature_list_free(usable);
    return found;
}

const char* SinkFactoryName(AudioOutputKind output) {
    switch (output) {
    case AudioOutputKind::Null: return "fakesink";
    case AudioOutputKind::Wav: return "appsink";
    case AudioOutputKind::Default: break;
    }
    return "autoaudiosink";
}

// Loads the plugin that holds a feature; a missing one is left to the engine to report.
void LoadFeature(GstPluginFeature* feature) {
    if (GstPluginFeature* loaded = gst_plugin_feature_load(feature)) gst_object_unref(loaded);
}

// Hands every buffer the appsink receives to the WAV writer.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer user) {
    auto* writer = static_cast<std::shared_ptr<WavWriter>*>(user);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        (*writer)->Append(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void DeleteWriterRef(gpointer user) { delete static_cast<std::shared_ptr<WavWriter>*>(user); }

// A sink keeps the last buffer it rendered ("last-sample") unless told otherwise: one more
// reference, lock and release per buffer, for a property nothing of ours reads.
void DropLastSample(GstElement* element) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "enable-last-sample"))
        g_object_set(element, "enable-last-sample", FALSE, nullptr);
}

// autoaudiosink makes its real sink only when it starts (NULL → READY).
void OnOutputElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) { DropLastSample(element); }

GstElement* MakeWavSinkBin(const std::string& path) {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!convert || !resample || !filter || !sink) {
        for (GstElement* e : {convert, resample, filter, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                        kOutputRate, "channels", G_TYPE_INT, kOutputChannels, "layout",
                                        G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "sync", FALSE, "max-buffers", 8u, "drop", FALSE, nullptr);
    DropLastSample(sink);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks,
                               new std::shared_ptr<WavWriter>(WavWriter::ForPath(path)), DeleteWriterRef);
    gst_bin_add_many(GST_BIN(bin), convert, resample, filter, sink, nullptr);
    gst_element_link_many(convert, resample, filter, sink, nullptr);
    GstPad* target = gst_element_get_static_pad(convert, "sink");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
    return bin;
}

}  // namespace

bool GstStackReady(std::string* why) {
    static std::once_flag once;
    static bool initialised = false;
    static std::string initError;
    std::call_once(once, [] {
        GError* error = nullptr;
        initialised = gst_init_check(nullptr, nullptr, &error);
        if (!initialised) initError = error ? error->message : "GStreamer could not be initialised";
        if (error) g_error_free(error);
    });
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (!initialised) return fail(initError);
    // Every command asks; the plugins found stay found for the life of the process, so a
    // check that passed for an output is not made again for it.
    const AudioOutputKind output = AudioOutputFromEnvironment().kind;
    static std::atomic<unsigned> passed{0};  // one bit per output kind
    const unsigned bit = 1u << static_cast<unsigned>(output);
    if (passed.load(std::memory_order_relaxed) & bit) return true;
    for (const char* name : {"filesrc", "decodebin", "playbin", "audioconvert", "audioresample", "capsfilter"})
        if (!HasFactory(name)) return fail(std::string("GStreamer element missing: ") + name);
    static const bool hasDecoder = HasMp3Decoder();
    if (!hasDecoder) return fail("no GStreamer decoder for MP3 is installed");
    const char* sink = SinkFactoryName(output);
    if (!HasFactory(sink)) return fail(std::string("GStreamer element missing: ") + sink);
    passed.fetch_or(bit, std::memory_order_relaxed);
    return true;
}

void WarmUpStack() {
    if (!GstStackReady()) return;
    // One of each element made and dropped: the first element of a kind also sets up its
    // class (pads, properties), which would otherwise happen inside the first opening.
    const auto makeOne = [](GstElementFactory* factory) {
        if (GstElement* element = gst_element_factory_create(factory, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
    };
    for (const char* name : {"filesrc", "playbin", "uridecodebin", "decodebin", "typefind", "multiqueue", "id3demux",
                             "mpegaudioparse", "playsink", "streamsynchronizer", "input-selector", "audioconvert",
                             "audioresample", "volume", "capsfilter", SinkFactoryName(AudioOutputFromEnvironment().kind)}) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            makeOne(factory);
            gst_object_unref(factory);
        }
    }
    // Only the decoder decodebin will pick: the best ranked.
    GList* decoders = Mp3Decoders();
    if (decoders) makeOne(GST_ELEMENT_FACTORY(decoders->data));
    gst_plugin_feature_list_free(decoders);
    // Finding the type of a file calls every type finder, and each call loads its plugin.
    GList* finders = gst_type_find_factory_get_list();
    for (GList* f = finders; f; f = f->next) LoadFeature(GST_PLUGIN_FEATURE(f->data));
    gst_plugin_feature_list_free(finders);
}

GstElement* MakeAudioOutputBin() {
    const AudioOutputChoice choice = AudioOutputFromEnvironment();
    switch (choice.kind) {
    case AudioOutputKind::Null: {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) {
            g_object_set(sink, "sync", TRUE, nullptr);
            DropLastSample(sink);
        }
        return sink;
    }
    case AudioOutputKind::Wav: return MakeWavSinkBin(choice.wavPath);
    case AudioOutputKind::Default: break;
    }
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink && GST_IS_BIN(sink))
        g_signal_connect(sink, "deep-element-added", G_CALLBACK(OnOutputElementAdded), nullptr);
    return sink;
}

GstElement* OnlySinkOf(GstElement* output) {
    if (!output) return nullptr;
    const auto isSink = [](GstElement* e) {
        return !GST_IS_BIN(e) && GST_OBJECT_FLAG_IS_SET(e, GST_ELEMENT_FLAG_SINK);
    };
    if (!GST_IS_BIN(output)) return isSink(output) ? GST_ELEMENT(gst_object_ref(output)) : nullptr;
    GstElement* found = nullptr;
    int count = 0;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(output));
    GValue item = G_VALUE_INIT;
    for (bool done = false; !done;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            auto* e = GST_ELEMENT(g_value_get_object(&item));
            if (isSink(e) && ++count == 1) found = GST_ELEMENT(gst_object_ref(e));
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            count = 0;
            if (found) gst_object_unref(found);
            found = nullptr;
            break;
        default: done = true; break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (count != 1 && found) {
        gst_object_unref(found);
        found = nullptr;
    }
    return found;
}

std::string FileUriForPath(const std::string& path) {
    gchar* absolute = g_path_is_absolute(path.c_str()) ? g_strdup(path.c_str())
                                                       : g_canonicalize_filename(path.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    g_free(absolute);
    std::string result = uri ? uri : "";
    g_free(uri);
    return result;
}

void DrainBus(GstBus* bus, BusState& state) {
    // Every message is taken off the bus, not only the two that count: the others (state
    // changes, tags, which a VBR stream posts as its bitrate moves) would pile up for as
    // long as the song plays, and each look would walk past all of them.
    while (GstMessage* message = gst_bus_pop(bus)) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            state.endOfStream = true;
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            state.error = true;
            state.errorText = error ? error->message : "stream error";
            if (error) g_error_free(error);
        }
        gst_message_unref(message);
    }
}

namespace {
constexpr GstClockTime kStateTimeout = 10 * GST_SECOND;

// An MP3 decoder hands on each frame as it decodes it, 26 ms of audio, and every one of
// those buffers wakes the converters and the sink on its way (a sink that keeps time
// waits on the clock once per buffer). Asked to, the decoder gathers its output into
// stretches of at least this much audio first: a quarter of the buffers, less than half
// the CPU per second of playback. Decoding 100 ms ahead costs about a millisecond, the
// audio device's own buffer is longer than that, and a seek or a flush drops what is
// gathered.
constexpr gint64 kDecodedStretchNs = 100 * GST_MSECOND;

void OnElementAddedAnywhere(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (GST_IS_AUDIO_DECODER(element) && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "min-latency"))
        g_object_set(element, "min-latency", kDecodedStretchNs, nullptr);
}
}  // namespace

PipelineDriver::PipelineDriver(GstElement* pipeline)
    : pipeline_(GST_ELEMENT(gst_object_ref_sink(pipeline))),
      positionSource_(GST_ELEMENT(gst_object_ref(pipeline_))),
      bus_(gst_element_get_bus(pipeline_)) {
    // Decoders are made inside decodebin as the stream's type is found, after this.
    g_signal_connect(pipeline_, "deep-element-added", G_CALLBACK(OnElementAddedAnywhere), nullptr);
}

PipelineDriver::~PipelineDriver() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(positionSource_);
    gst_object_unref(bus_);
    gst_object_unref(pipeline_);
}

bool PipelineDriver::WaitForState(GstState wanted) {
    GstState current = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn r = gst_element_get_state(pipeline_, &current, nullptr, kStateTimeout);
    DrainBus(bus_, bus_state_);
    return r != GST_STATE_CHANGE_FAILURE && r != GST_STATE_CHANGE_ASYNC && current == wanted &&
           !bus_state_.error;
}

bool PipelineDriver::Preroll() {
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        DrainBus(bus_, bus_state_);
        return false;
    }
    atStart_ = WaitForState(GST_STATE_PAUSED);
    return atStart_;
}

bool PipelineDriver::Play() {
    atStart_ = false;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return false;
    DrainBus(bus_, bus_state_);
    return !bus_state_.error;
}

bool PipelineDriver::Pause() {
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    // An ended stream does not preroll again; it simply stays where it ended.
    if (bus_state_.endOfStream) return true;
    return WaitForState(GST_STATE_PAUSED);
}

bool PipelineDriver::SeekMs(uint64_t positionMs) {
    if (atStart_ && positionMs == 0) return true;
    atStart_ = false;
    if (!Pause() && !bus_state_.endOfStream) return false;
    const gint64 target = static_cast<gint64>(positionMs) * GST_MSECOND;
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                                 static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), target))
        return false;
    bus_state_.endOfStream = false;
    return WaitForState(GST_STATE_PAUSED);
}

void PipelineDriver::AskPositionOf(GstElement* sink) {
    if (!sink) return;
    gst_object_unref(positionSource_);
    positionSource_ = GST_ELEMENT(gst_object_ref(sink));
}

bool PipelineDriver::QueryPositionMs(uint64_t& positionMs) {
    gint64 position = 0;
    if (!gst_element_query_position(positionSource_, GST_FORMAT_TIME, &position) || position < 0) return false;
    positionMs = static_cast<uint64_t>(position / GST_MSECOND);
    return true;
}

bool PipelineDriver::QueryDurationMs(uint64_t& durationMs) {
    gint64 duration = 0;
    if (!gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) || duration < 0) return false;
    durationMs = static_cast<uint64_t>(duration / GST_MSECOND);
    return true;
}

bool PipelineDriver::Ended() {
    DrainBus(bus_, bus_state_);
    return bus_state_.endOfStream;
}

bool PipelineDriver::Failed() {
    DrainBus(bus_, bus_state_);
    return bus_state_.error;
}

uint64_t AudioAfterLargeTag(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    char first[id3v2::kHeaderSize];
    const bool read = ::pread(fd, first, sizeof first, 0) == ssize_t(sizeof first);
    ::close(fd);
    const std::optional<id3v2::TagHeader> tag = read ? id3v2::ParseTagHeader(std::string_view(first, sizeof first))
                                                     : std::nullopt;
    return tag && tag->totalSize() > kLargeTagBytes ? tag->totalSize() : 0;
}

namespace {

// The file behind an appsrc: its bytes from start on, read where the source asks.
struct OffsetFile {
    int fd = -1;
    uint64_t start = 0;
    uint64_t size = 0;
    std::atomic<uint64_t> position{0};
    ~OffsetFile() {
        if (fd >= 0) ::close(fd);
    }
};

void FeedOffsetFile(GstAppSrc* source, guint length, gpointer data) {
    auto* file = static_cast<OffsetFile*>(data);
    const uint64_t position = file->position.load();
    if (position >= file->size) {
        gst_app_src_end_of_stream(source);
        return;
    }
    const size_t n = size_t(std::min<uint64_t>(length ? length : 65536, file->size - position));
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, n, nullptr);
    GstMapInfo map;
    ssize_t got = -1;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        got = ::pread(file->fd, map.data, n, off_t(file->start + position));
        gst_buffer_unmap(buffer, &map);
    }
    if (got <= 0) {
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(source);
        return;
    }
    gst_buffer_set_size(buffer, got);
    GST_BUFFER_OFFSET(buffer) = position;
    file->position.store(position + uint64_t(got));
    gst_app_src_push_buffer(source, buffer);
}

gboolean SeekOffsetFile(GstAppSrc*, guint64 offset, gpointer data) {
    auto* file = static_cast<OffsetFile*>(data);
    if (offset > file->size) return FALSE;
    file->position.store(offset);
    return TRUE;
}

}  // namespace

bool ServeFileFrom(GstElement* appsrc, const std::string& path, uint64_t start) {
    auto file = std::make_unique<OffsetFile>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file->fd < 0 || ::fstat(file->fd, &info) != 0 || uint64_t(info.st_size) < start) return false;
    file->start = start;
    file->size = uint64_t(info.st_size) - start;
    g_object_set(appsrc, "stream-type", GST_APP_STREAM_TYPE_RANDOM_ACCESS, "format", GST_FORMAT_BYTES, "size",
                 gint64(file->size), nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = FeedOffsetFile;
    callbacks.seek_data = SeekOffsetFile;
    gst_app_src_set_callbacks(GST_APP_SRC(appsrc), &callbacks, file.release(),
                              [](gpointer data) { delete static_cast<OffsetFile*>(data); });
    return true;
}

}  // namespace media
