// The controller driving the real libmpg123 engine: a list of three short songs loaded from
// disk plays through, one after the other, and stops on song 0 at the end of the list.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineTestMedia.h"
#include "playback/CreateEngine.h"
#include "playback/PlaybackController.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"

using namespace enginetest;
using ::testing::ElementsAre;

TEST(ControllerEndToEnd, ThreeSongsPlayThroughAndStopOnTheFirst) {
    const fs::path dir = fs::path(REDOZ_BINARY_DIR) / ("controller-e2e." + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int tones[] = {440, 660, 880};
    for (int i = 0; i < 3; ++i) {
        const std::string base = (dir / ("song" + std::to_string(i))).string();
        enginetest::Run("sox -n -r 44100 -c 1 -b 16 '" + base + ".wav' synth 1 sine " + std::to_string(tones[i]));
        enginetest::Run("lame --quiet -b 128 -m m '" + base + ".wav' '" + base + ".mp3'");
    }
    const std::string wavPath = UseWavOutput("controller-e2e");

    RecordingMessageSink sink;
    SongList list(sink);
    CMp3Info current;
    PlaybackController c(list, current, sink);
    c.SetEngine(CreateEngine(static_cast<uint8_t>(EngineKind::Mpg123)));
    ASSERT_TRUE(c.engine()->Init());

    std::string failures;
    uint8_t found = 0;
    list.AddFolder(dir.string(), false, found, 1, failures);
    ASSERT_EQ(list.songCount(), 3);
    ASSERT_TRUE(failures.empty());

    c.AfterAdd(0);
    ASSERT_EQ(c.playState, PlaybackController::kPlaying);
    EXPECT_EQ(current.lengthSeconds, 1u);

    // The window's 200 ms timer, stepped here as fast as the decoder writes the WAV.
    std::vector<int32_t> played{list.currentIndex};
    EXPECT_TRUE(WaitFor([&] {
        c.PlaybackTick();
        if (list.currentIndex != played.back()) played.push_back(list.currentIndex);
        return c.playState != PlaybackController::kPlaying;
    }, 60.0));
    EXPECT_THAT(played, ElementsAre(0, 1, 2, 0));
    EXPECT_EQ(c.playState, PlaybackController::kStopped);
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_FALSE(c.timerRunning);
    EXPECT_TRUE(sink.messages.empty());

    c.StopAndClose();
    c.engine()->Free();
    c.SetEngine(nullptr);
    const Wav wav = ReadWav(wavPath);
    ASSERT_GE(wav.Seconds(), 2.9);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ToneHz(wav, i + 0.2, 0.6), tones[i], tones[i] * 0.05);
    }
    fs::remove(wavPath);
    fs::remove_all(dir);
}
