// The playbin player: which files it refuses to open, and a file driven through its modes.

#include "platform/media/PlaybinPlayer.h"

#include <gtest/gtest.h>

#include <functional>

#include "../playback/EngineTestMedia.h"

using namespace enginetest;
using media::PlaybinPlayer;
using Mode = PlaybinPlayer::Mode;
using OpenError = PlaybinPlayer::OpenError;

// Each case builds a fresh player, so every failed Open starts from an empty player. A missing
// path gives FileNotFound, while a text file, random bytes and a zero-length file all give
// CannotPlay.
TEST(PlaybinPlayer, OpenRefusesMissingAndUndecodableFiles) {
    // Sets REDOZ3UDURUV_AUDIO to "null" before the player exists, so its audio goes to the null
    // output.
    UseNullOutput();
    struct Case {
        const char* file;
        OpenError error;
    };
    for (const Case& c : {Case{"no such.mp3", OpenError::FileNotFound}, Case{"text.mp3", OpenError::CannotPlay},
                          Case{"noise.mp3", OpenError::CannotPlay}, Case{"empty.mp3", OpenError::CannotPlay}}) {
        PlaybinPlayer player;
        EXPECT_EQ(player.Open(Media(c.file)), c.error) << c.file;
        EXPECT_FALSE(player.IsOpen()) << "no failed open leaves a file: " << c.file;
        // With no file loaded, Play has nothing to start and must return false.
        EXPECT_FALSE(player.Play()) << c.file;
    }
}

TEST(PlaybinPlayer, FileGoesThroughItsModes) {
    UseNullOutput();
    PlaybinPlayer player;
    ASSERT_EQ(player.Open(Media(kOddName)), OpenError::None);
    // A second Open while a file is open is refused, not taken as a replacement; Close must come
    // first.
    EXPECT_NE(player.Open(Media(kOddName)), OpenError::None) << "one file at a time";

    EXPECT_EQ(player.CurrentMode(), Mode::Stopped);
    uint64_t lengthMs = 0;
    ASSERT_TRUE(player.LengthMs(lengthMs));
    // kOddName is a copy of the 3 s tone3.mp3, so the length must be 3000 ms give or take 60.
    EXPECT_NEAR(static_cast<double>(lengthMs), 3000, 60);
    // 99999 ms lies far beyond the 3000 ms end, so the seek is refused and the mode stays Stopped.
    EXPECT_FALSE(player.PlayFrom(99999)) << "past the end";

    struct Step {
        const char* name;
        std::function<bool()> operation;
        Mode mode;
    };
    // The steps run in order, and each must succeed and leave the listed mode. The last one starts
    // at 2500 ms, so only about 500 ms remain before the file ends by itself.
    for (const Step& s : {Step{"play from 1500", [&] { return player.PlayFrom(1500); }, Mode::Playing},
                          Step{"pause", [&] { return player.Pause(); }, Mode::Paused},
                          Step{"resume", [&] { return player.Resume(); }, Mode::Playing},
                          Step{"stop", [&] { return player.Stop(); }, Mode::Stopped},
                          Step{"play from 2500", [&] { return player.PlayFrom(2500); }, Mode::Playing}}) {
        EXPECT_TRUE(s.operation()) << s.name;
        EXPECT_EQ(player.CurrentMode(), s.mode) << s.name;
    }
    EXPECT_GE(player.PositionMs(), 2500u);
    // WaitFor polls every 20 ms for up to 30 s until the player drops back to Stopped at the end
    // of the file; the position then sits near 3000.
    ASSERT_TRUE(WaitFor([&] { return player.CurrentMode() == Mode::Stopped; })) << "stopped at the end";
    EXPECT_NEAR(static_cast<double>(player.PositionMs()), 3000, 60);

    player.Close();
    // After Close, IsOpen is false and Pause fails. Open is accepted again, so Close lifts the
    // one-file-at-a-time refusal.
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.Pause());
    ASSERT_EQ(player.Open(Media(kOddName)), OpenError::None) << "open again after closing";
}
