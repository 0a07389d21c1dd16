// The output choice of REDOZ3UDURUV_AUDIO and the WAV file that collects played audio.

#include "platform/media/AudioOutput.h"

#include <gtest/gtest.h>

#include "../playback/EngineTestMedia.h"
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
