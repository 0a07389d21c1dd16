// The output choice of REDOZ3UDURUV_AUDIO and the WAV file that collects played audio.

#include "platform/media/AudioOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "../playback/EngineTestMedia.h"
#include "platform/media/DecodebinGraph.h"
#include "platform/media/GstSupport.h"
#include "platform/media/PlaybinPlayer.h"
#include "platform/media/WavWriter.h"

using namespace enginetest;
using media::AudioOutputKind;

TEST(AudioOutput, ParsesTheVariable) {
    struct Case {
        const char* value;
        bool valid;
        AudioOutputKind kind;
        const char* path;
    };
    for (const Case& c : {Case{"", true, AudioOutputKind::Default, ""}, Case{"default", true, AudioOutputKind::Default, ""},
                          Case{"null", true, AudioOutputKind::Null, ""},
                          Case{"wav:/tmp/a b.wav", true, AudioOutputKind::Wav, "/tmp/a b.wav"},
                          Case{"wav:rel/x:y.wav", true, AudioOutputKind::Wav, "rel/x:y.wav"},
                          Case{"wav:", false, {}, ""}, Case{"NULL", false, {}, ""}, Case{"pulse", false, {}, ""}}) {
        const auto choice = media::ParseAudioOutput(c.value);
        ASSERT_EQ(choice.has_value(), c.valid) << c.value;
        if (!choice) continue;
        EXPECT_EQ(choice->kind, c.kind) << c.value;
        EXPECT_EQ(choice->wavPath, c.path) << c.value;
    }
    setenv("REDOZ3UDURUV_AUDIO", "bogus", 1);
    EXPECT_EQ(media::AudioOutputFromEnvironment().kind, AudioOutputKind::Default);
}

// Runs check on each output (null, WAV, the default one) as REDOZ3UDURUV_AUDIO chooses it,
// made and started; the null output is chosen again afterwards.
void ForEachStartedOutput(const std::string& wavName,
                          const std::function<void(const std::string& value, GstElement* output)>& check) {
    const std::string wavPath = UseWavOutput(wavName);
    const std::string wav = getenv("REDOZ3UDURUV_AUDIO");
    for (const std::string& value : {std::string("null"), wav, std::string("default")}) {
        setenv("REDOZ3UDURUV_AUDIO", value.c_str(), 1);
        GstElement* output = GST_ELEMENT(gst_object_ref_sink(media::MakeAudioOutputBin()));
        ASSERT_NE(output, nullptr) << value;
        ASSERT_NE(gst_element_set_state(output, GST_STATE_READY), GST_STATE_CHANGE_FAILURE) << value;
        check(value, output);
        gst_element_set_state(output, GST_STATE_NULL);
        gst_object_unref(output);
    }
    UseNullOutput();
    fs::remove(wavPath);
}

// Every sink of every output, the real one autoaudiosink picks when it starts included,
// plays without holding on to the last buffer it rendered.
TEST(AudioOutput, SinksKeepNoLastBuffer) {
    ASSERT_TRUE(media::GstStackReady());
    ForEachStartedOutput("last-buffer", [](const std::string& value, GstElement* output) {
        std::vector<GstElement*> elements{output};
        if (GST_IS_BIN(output)) {
            GstIterator* it = gst_bin_iterate_recurse(GST_BIN(output));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                elements.push_back(GST_ELEMENT(g_value_get_object(&item)));  // the bin holds them
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(it);
        }
        int sinks = 0;
        for (GstElement* e : elements) {
            if (!g_object_class_find_property(G_OBJECT_GET_CLASS(e), "enable-last-sample")) continue;
            ++sinks;
            gboolean keeps = TRUE;
            g_object_get(e, "enable-last-sample", &keeps, nullptr);
            EXPECT_FALSE(keeps) << value << ": " << GST_ELEMENT_NAME(e);
        }
        EXPECT_GT(sinks, 0) << value;
    });
}

// The engines ask the position of the one sink that plays, not of the whole pipeline:
// every output, started, has exactly one, found inside its bins however deep; a bin with
// two sinks or with none, and a plain element that is no sink, give none.
TEST(AudioOutput, OnlySinkIsTheOneThatPlays) {
    ASSERT_TRUE(media::GstStackReady());
    ForEachStartedOutput("only-sink", [](const std::string& value, GstElement* output) {
        GstElement* sink = media::OnlySinkOf(output);
        ASSERT_NE(sink, nullptr) << value;
        EXPECT_FALSE(GST_IS_BIN(sink)) << value;
        EXPECT_TRUE(GST_OBJECT_FLAG_IS_SET(sink, GST_ELEMENT_FLAG_SINK)) << value;
        EXPECT_TRUE(sink == output || gst_object_has_as_ancestor(GST_OBJECT(sink), GST_OBJECT(output))) << value;
        gst_object_unref(sink);
    });

    GstElement* nested = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
    GstElement* middle = gst_bin_new(nullptr);
    GstElement* deepSink = gst_element_factory_make("fakesink", nullptr);
    gst_bin_add(GST_BIN(middle), deepSink);
    gst_bin_add(GST_BIN(nested), middle);
    GstElement* found = media::OnlySinkOf(nested);
    EXPECT_EQ(found, deepSink) << "the sink two bins down, not the bin around it";
    if (found) gst_object_unref(found);

    GstElement* two = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
    GstElement* inner = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(inner), gst_element_factory_make("fakesink", nullptr), nullptr);
    gst_bin_add_many(GST_BIN(two), gst_element_factory_make("fakesink", nullptr), inner, nullptr);
    EXPECT_EQ(media::OnlySinkOf(two), nullptr) << "two sinks, one of them a bin deeper";
    GstElement* none = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
    gst_bin_add(GST_BIN(none), gst_element_factory_make("audioconvert", nullptr));
    EXPECT_EQ(media::OnlySinkOf(none), nullptr) << "no sink";
    GstElement* convert = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("audioconvert", nullptr)));
    EXPECT_EQ(media::OnlySinkOf(convert), nullptr) << "not a sink";
    for (GstElement* e : {nested, two, none, convert}) gst_object_unref(e);
}

// Both kinds of pipeline the engines build (a decodebin pipeline, a playbin) get their
// decoded audio in stretches of at least 100 ms rather than one MP3 frame (26 ms) at a
// time, from the start and after a seek to the end of the song. Only the last stretch,
// and the first after a seek (cut where the seek lands), may be shorter. The audio
// itself is checked by the engines' own tests.
TEST(PipelineDriver, DecodersHandOnStretchesOfAudio) {
    ASSERT_TRUE(media::GstStackReady());
    const std::string song = Media("tone3.mp3");
    const std::string uri = media::FileUriForPath(song);
    for (const std::string& description :
         {"filesrc location=\"" + song + "\" ! decodebin ! audioconvert ! fakesink name=out",
          "playbin flags=audio uri=\"" + uri + "\" audio-sink=\"fakesink name=out\""}) {
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
        ASSERT_NE(pipeline, nullptr) << description << ": " << (error ? error->message : "");
        media::PipelineDriver driver(pipeline);
        GstElement* out = gst_bin_get_by_name(GST_BIN(driver.Pipeline()), "out");
        if (!out) g_object_get(driver.Pipeline(), "audio-sink", &out, nullptr);  // playbin adds it later
        ASSERT_NE(out, nullptr) << description;
        std::vector<std::pair<GstClockTime, GstClockTime>> buffers;  // start, duration
        GstPad* pad = gst_element_get_static_pad(out, "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo* info, gpointer user) {
                GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                static_cast<decltype(buffers)*>(user)->emplace_back(GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer));
                return GST_PAD_PROBE_OK;
            },
            &buffers, nullptr);
        ASSERT_TRUE(driver.Preroll()) << description;
        ASSERT_EQ(buffers.size(), 1u) << description;
        EXPECT_GE(buffers[0].second, 100 * GST_MSECOND) << description << ": the first";
        buffers.clear();
        ASSERT_TRUE(driver.SeekMs(1500)) << description;
        ASSERT_EQ(buffers.size(), 1u) << description;
        EXPECT_NEAR(static_cast<double>(buffers[0].first) / GST_SECOND, 1.5, 0.03) << description;
        ASSERT_TRUE(driver.Play()) << description;
        for (int i = 0; i < 500 && !driver.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(driver.Ended()) << description;
        ASSERT_GE(buffers.size(), 2u) << description;
        GstClockTime played = 0;
        for (size_t i = 0; i < buffers.size(); ++i) {
            played += buffers[i].second;
            if (i > 0 && i + 1 < buffers.size()) {
                EXPECT_GE(buffers[i].second, 100 * GST_MSECOND) << description << ": #" << i;
            }
        }
        EXPECT_NEAR(static_cast<double>(buffers[0].first + played) / GST_SECOND, 3.0, 0.06) << description;
        gst_object_unref(pad);
        gst_object_unref(out);
    }
}

// The names of the GStreamer plugins this process has loaded so far.
std::set<std::string> LoadedPlugins() {
    std::set<std::string> names;
    GList* plugins = gst_registry_get_plugin_list(gst_registry_get());
    for (GList* p = plugins; p; p = p->next)
        if (gst_plugin_is_loaded(GST_PLUGIN(p->data))) names.insert(gst_plugin_get_name(GST_PLUGIN(p->data)));
    gst_plugin_list_free(plugins);
    return names;
}

// The warm-up, run on a thread of its own as the player runs it, leaves nothing for the
// first opening of a song to load: neither engine's opening (playbin, decodebin pipeline)
// loads a plugin after it. (Each test runs in a process of its own, so nothing else has
// loaded them before.)
TEST(AudioOutput, WarmUpLeavesNothingForTheFirstOpening) {
    UseNullOutput();
    std::thread([] { media::WarmUpStack(); }).join();
    const std::set<std::string> warmed = LoadedPlugins();
    for (const char* plugin : {"coreelements", "playback", "typefindfunctions", "id3demux", "audioparsers"})
        EXPECT_TRUE(warmed.contains(plugin)) << plugin;

    const std::string song = Media("tone3.mp3");
    {
        media::PlaybinPlayer player;
        ASSERT_EQ(player.Open(song), media::PlaybinPlayer::OpenError::None);
        EXPECT_TRUE(player.Play());
    }
    ASSERT_EQ(decodebin::InitializeRuntime(), decodebin::kOk);
    std::shared_ptr<decodebin::DecodebinGraph> graph;
    ASSERT_EQ(decodebin::DecodebinGraph::Create(&graph), decodebin::kOk);
    ASSERT_EQ(graph->RenderFile(song), decodebin::kOk);
    ASSERT_EQ(graph->Run(), decodebin::kOk);
    graph.reset();
    decodebin::UninitializeRuntime();

    std::set<std::string> added;
    for (const std::string& name : LoadedPlugins())
        if (!warmed.contains(name)) added.insert(name);
    EXPECT_TRUE(added.empty()) << "loaded by the first opening: " << *added.begin();
}

TEST(WavWriter, StartsAfreshThenAppendsAcrossCloses) {
    const std::string path = (fs::temp_directory_path() / ("redoz-wavwriter-" + std::to_string(::getpid()) + ".wav")).string();
    std::ofstream(path) << "left over from an earlier run";
    auto writer = media::WavWriter::ForPath(path);
    EXPECT_EQ(writer, media::WavWriter::ForPath(path)) << "one writer per path";
    const std::vector<int16_t> frames(44100 * 2, 1000);  // one second of stereo
    ASSERT_TRUE(writer->Append(frames.data(), frames.size() * 2));
    EXPECT_NEAR(ReadWav(path).Seconds(), 1.0, 1e-9) << "valid before it is closed";
    writer->Close();
    ASSERT_TRUE(writer->Append(frames.data(), frames.size()));  // half a second more
    writer->Close();
    const Wav wav = ReadWav(path);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_NEAR(wav.Seconds(), 1.5, 1e-9);
    EXPECT_EQ(wav.samples.front(), 1000);
    fs::remove(path);
}
