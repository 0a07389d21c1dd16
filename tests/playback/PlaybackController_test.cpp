// The controller against a scripted engine: opening, the play state machine, advancing
// with skips, the end-of-song tick, shuffle, seek text, save/restore around a tag write.

#include <gtest/gtest.h>

#include <functional>

#include "ControllerFixture.h"

using ::testing::ElementsAre;

namespace {
// Drives PlaybackController through the shared fixture, whose scripted engine records each opened
// path and start position, refuses listed paths, and can be made to fail stop, pause, resume, play
// or position reads. Each test loads songs and opens one in a chosen state with OpenIn. It then
// calls one controller method and checks the current index, the numeric play state, the engine's
// record, the timer and the posted notices. Random draws come through SetRandomSource, so shuffle
// orders are fixed and worked out in comments. ParseSeekText, a free function, is checked against
// its own table.
constexpr NoticeId kOpenFailed = NoticeId::OpenFailed;
// The single notice posted after every song has failed to open.
constexpr NoticeId kNothingPlayable = NoticeId::NothingLoaded;
}  // namespace

TEST_F(ControllerTest, PlayIndexOpensAnalysesAndStartsTheSong) {
    Load(3);
    // PlayIndex returns 0 on success; the song starts at 0 ms and its analysed record becomes the
    // current one.
    ASSERT_EQ(c.PlayIndex(1), 0);
    EXPECT_EQ(engine->openPath, PathOf(1));
    EXPECT_THAT(engine->playFrom, ElementsAre(0u));
    EXPECT_EQ(list.currentIndex, 1);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    EXPECT_EQ(current.path, PathOf(1));
    EXPECT_EQ(current.lengthSeconds, 200u);
    EXPECT_EQ(c.songTitleText, "2 artist - title1");
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(view.lastTitleState, 1);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ControllerTest, PlayIndexFailureLeavesPlayerStoppedOnTheOldSong) {
    Load(3);
    OpenIn(0, 1);
    Unopenable({2});
    // A failed open returns 1 without moving the current index; the old song is left stopped with
    // the timer off.
    EXPECT_EQ(c.PlayIndex(2), 1);
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_EQ(c.playState, PlaybackController::kStopped);
    EXPECT_FALSE(timer.running);
    EXPECT_THAT(Messages(), ElementsAre(kOpenFailed));
}

TEST_F(ControllerTest, V1GenreSettingPresetsTheRecordBeforeAnalysis) {
    Load(1);
    for (uint8_t setting : {0, 1}) {
        c.SetV1Genre(setting);
        ASSERT_EQ(c.PlayIndex(0), 0);
        // The fixture's analysis sees the preset: setting 1 gives kV1GenreNone and setting 0 gives
        // kV1GenreReset.
        EXPECT_EQ(genreSeenByAnalysis, setting == 1 ? CMp3Info::kV1GenreNone : CMp3Info::kV1GenreReset);
    }
}

TEST_F(ControllerTest, InfoFrame320StartsAt550Ms) {
    CMp3Info r;
    r.path = "/music/320info.mp3";
    // The record is appended straight to the list; Play with nothing open opens it and asks the
    // engine to start at 550 ms rather than 0.
    list.AppendSong(r);
    c.Play();
    EXPECT_THAT(engine->playFrom, ElementsAre(550u));
}

TEST_F(ControllerTest, PlayWithNothingOpenedSkipsSongsThatCannotBeOpened) {
    Load(4);
    Unopenable({0, 1});
    // With nothing open, Play starts from song 0, posts one OpenFailed per refused song and plays
    // the first song that opens.
    c.Play();
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    // Each unplayable song is tried once.
    EXPECT_THAT(engine->opened, ElementsAre(PathOf(0), PathOf(1), PathOf(2)));
    EXPECT_THAT(Messages(), ElementsAre(kOpenFailed, kOpenFailed));
}

TEST_F(ControllerTest, ListWhoseSongsAllFailIsClearedWithOneMessage) {
    // The fixture is shared by both passes, so the list, notices and opened paths are reset each
    // time.
    for (bool shuffle : {false, true}) {
        SCOPED_TRACE(shuffle ? "shuffle" : "in order");
        list.Clear();
        sink.messages.clear();
        engine->opened.clear();
        c.shuffleOn = shuffle;
        c.SetRandomSource(Draws({1, 2, 3}));
        Load(3);
        Unopenable({0, 1, 2});
        c.Play();
        // Three failed opens are followed by one NothingLoaded; after that, the list and the
        // shuffle order are empty.
        EXPECT_THAT(Messages(), ElementsAre(kOpenFailed, kOpenFailed, kOpenFailed, kNothingPlayable));
        EXPECT_EQ(engine->opened.size(), 3u);
        EXPECT_EQ(list.songCount(), 0);
        EXPECT_EQ(c.playState, PlaybackController::kNoSong);
        EXPECT_TRUE(c.shuffleOrder.empty());
        EXPECT_FALSE(timer.running);
    }
}

TEST_F(ControllerTest, NextAndPreviousInListOrder) {
    enum Op { Next, Previous };
    struct Case {
        const char* name;
        Op op;
        int start;
        uint8_t repeat;
        std::vector<int> unopenable;
        int expectIndex;
        uint8_t expectState;
    };
    // From the last song, next wraps to song 0. With no repeat or repeat one it ends stopped, and
    // only repeat all keeps playing. Previous on song 0 stays put unless repeat all is on, which
    // goes to song 2. A refused song is skipped in the direction of travel.
    const Case cases[] = {
        {"next", Next, 0, 0, {}, 1, 1},
        {"next skips a broken song", Next, 0, 0, {1}, 2, 1},
        {"next on the last song stops on song 0", Next, 2, 0, {}, 0, 0},
        {"next on the last song, repeat one", Next, 2, 1, {}, 0, 0},
        {"next on the last song, repeat all", Next, 2, 2, {}, 0, 1},
        {"next wraps past a broken song 0", Next, 2, 0, {0}, 1, 0},
        {"previous", Previous, 2, 0, {}, 1, 1},
        {"previous skips a broken song", Previous, 2, 0, {1}, 0, 1},
        {"previous on the first song does nothing", Previous, 0, 0, {}, 0, 1},
        {"previous on the first song, repeat all", Previous, 0, 2, {}, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        list.Clear();
        Load(3);
        engine->unopenable.clear();
        // OpenIn runs with repeat off; the case's mode is applied only to the command itself.
        c.repeatMode = 0;
        OpenIn(k.start, 1);
        c.repeatMode = k.repeat;
        for (int i : k.unopenable) engine->unopenable.insert(PathOf(i));
        // Zeroed before each command so that every case starts from the same count.
        c.failedTries = 0;
        if (k.op == Next)
            c.NextSong();
        else
            c.PreviousSong();
        EXPECT_EQ(list.currentIndex, k.expectIndex);
        EXPECT_EQ(c.playState, k.expectState);
        EXPECT_EQ(engine->openPath, PathOf(k.expectIndex));
    }
}

TEST_F(ControllerTest, TickAtTheEndOfASongFollowsTheRepeatMode) {
    struct Case {
        int start;
        uint8_t repeat;
        int expectIndex;
        uint8_t expectState;
    };
    // Unlike NextSong, repeat one at the end of a song replays that song; only repeat all keeps
    // playing past the last song.
    const Case cases[] = {
        {0, 0, 1, 1},  // next song
        {0, 1, 0, 1},  // the same song again
        {2, 0, 0, 0},  // end of the list: song 0, stopped
        {2, 2, 0, 1},  // end of the list, repeat all: song 0 plays
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "start " << k.start << " repeat " << int(k.repeat));
        list.Clear();
        Load(3);
        c.repeatMode = k.repeat;
        OpenIn(k.start, 1);
        // Cleared so that the only start recorded is the one made by the tick.
        engine->playFrom.clear();
        engine->ended = EndOfFile::Reached;
        c.PlaybackTick();
        EXPECT_EQ(list.currentIndex, k.expectIndex);
        EXPECT_EQ(c.playState, k.expectState);
        // The next song (or the same one again) starts from its beginning.
        EXPECT_THAT(engine->playFrom, ElementsAre(0u));
        EXPECT_EQ(timer.running, k.expectState == 1);
    }
}

TEST_F(ControllerTest, TickShowsNewSecondsAndScrollsOnlyWhilePlaying) {
    Load(2);
    OpenIn(0, 1);
    const int refreshes = view.refreshPlayer;
    engine->position = 5;
    c.PlaybackTick();
    // Two ticks at the same second cause one redraw, but the title scrolls on each tick.
    c.PlaybackTick();
    EXPECT_EQ(c.positionSeconds, 5);
    EXPECT_EQ(view.refreshPlayer, refreshes + 1);  // redrawn only when the second changed
    EXPECT_EQ(view.scrollSteps, 2);

    // While paused, the tick takes neither the new second nor the end of file.
    c.PauseToggle();
    engine->position = 6;
    engine->ended = EndOfFile::Reached;
    c.PlaybackTick();
    EXPECT_EQ(c.positionSeconds, 5);
    EXPECT_EQ(c.playState, PlaybackController::kPaused);
    EXPECT_TRUE(timer.running);  // the timer keeps running while paused

    c.PauseToggle();
    engine->position = std::nullopt;  // position unreadable: the tick does nothing
    c.PlaybackTick();
    // The end of file is still flagged, yet no song change happens.
    EXPECT_EQ(list.currentIndex, 0);
}

TEST_F(ControllerTest, EngineFailuresShowTheirMessageAndKeepTheState) {
    struct Case {
        NoticeId message;
        uint8_t startState;
        std::function<void(FakeEngine&)> script;
        std::function<void(PlaybackController&)> action;
        uint8_t expectState;
    };
    // Each case makes one engine call fail, and the action posts that call's notice. The state is
    // kept, except that Play from state 0 still moves to 1 although the start failed. SavePlayback
    // returns 0 ms when the position cannot be read.
    const Case cases[] = {
        {NoticeId::StopFailed, 1, [](FakeEngine& e) { e.stopOk = false; },
         [](PlaybackController& p) { p.StopPlayback(); }, 1},
        {NoticeId::PauseFailed, 1, [](FakeEngine& e) { e.pauseOk = false; },
         [](PlaybackController& p) { p.PauseToggle(); }, 1},
        {NoticeId::PlayFailed, 2, [](FakeEngine& e) { e.resumeOk = false; },
         [](PlaybackController& p) { p.PauseToggle(); }, 2},
        {NoticeId::PlayFailed, 0, [](FakeEngine& e) { e.playOk = false; },
         [](PlaybackController& p) { p.Play(); }, 1},
        {NoticeId::SeekFailed, 1, [](FakeEngine& e) { e.playOk = false; },
         [](PlaybackController& p) { p.SeekTo(10); }, 1},
        {NoticeId::PositionFailed, 1, [](FakeEngine& e) { e.position = std::nullopt; },
         [](PlaybackController& p) { EXPECT_EQ(p.SavePlayback(), 0u); }, 1},
        {NoticeId::RestoreFailed, 1, [](FakeEngine& e) { e.playOk = false; },
         [](PlaybackController& p) { p.RestorePlayback(5000, 2); }, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.message));
        list.Clear();
        Load(2);
        *engine = FakeEngine();
        OpenIn(0, k.startState);
        k.script(*engine);
        k.action(c);
        EXPECT_THAT(Messages(), ElementsAre(k.message));
        EXPECT_EQ(c.playState, k.expectState);
    }
}

TEST_F(ControllerTest, FailedStartLeavesNoTimerUntilTheNextPlay) {
    Load(2);
    OpenIn(0, 0);
    engine->playOk = false;
    // The failed start still sets the playing state but starts no timer; the next successful Play
    // starts the timer.
    c.Play();
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    EXPECT_FALSE(timer.running);
    engine->playOk = true;
    c.Play();
    EXPECT_TRUE(timer.running);
}

TEST_F(ControllerTest, SeekTextIsMinutesColonSeconds) {
    struct Case {
        const char* text;
        uint32_t length;
        std::optional<int32_t> expect;
    };
    // 3:07 is 187 s and is accepted only if it does not exceed the length, so 186 fails and 0:59
    // against 59 passes. Seconds of 60, no colon, a negative minute, an overflowing minute count
    // and empty text give nothing. Trailing text after the seconds digits (2:5x gives 125) and
    // extra colons (::3::07) are tolerated.
    const Case cases[] = {
        {"3:07", 187, 187},   {"3:07", 186, std::nullopt}, {"3:60", 300, std::nullopt},
        {"307", 400, std::nullopt}, {"-1:00", 300, std::nullopt}, {"0:59", 59, 59},
        {"2:5x", 300, 125},   {"::3::07", 300, 187},       {"99999999999:00", 300, std::nullopt},
        {"", 300, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ParseSeekText(k.text, k.length), k.expect);
    }
}

TEST_F(ControllerTest, SeekFromTextSeeksOnlyAnOpenSongAndResumesAPausedOne) {
    Load(1);
    EXPECT_FALSE(c.SeekFromText("0:10"));  // nothing opened
    OpenIn(0, 2);
    EXPECT_FALSE(c.SeekFromText("3:21"));  // past the 200-second song
    EXPECT_TRUE(c.SeekFromText("3:07"));
    // The engine takes milliseconds, so 187 s becomes 187000, and the paused song resumes.
    EXPECT_EQ(engine->playFrom.back(), 187000u);
    EXPECT_EQ(c.positionSeconds, 187);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
}

TEST_F(ControllerTest, TagWriteSaveAndRestoreResumeAtThePositionInTheOldState) {
    for (uint8_t state : {0, 1, 2}) {
        SCOPED_TRACE(int(state));
        list.Clear();
        Load(2);
        OpenIn(1, state);
        engine->position = 42;
        // The position is saved in milliseconds: 42 s gives 42000.
        const uint64_t ms = c.SavePlayback();
        EXPECT_EQ(ms, 42000u);
        c.StopAndClose();
        EXPECT_TRUE(engine->openPath.empty());
        EXPECT_FALSE(timer.running);
        // The song is reopened before RestorePlayback, which returns it to the saved state; for
        // state 0 no start position is checked.
        ASSERT_EQ(c.PlayIndex(list.currentIndex), 0);
        engine->playFrom.clear();
        c.RestorePlayback(ms, state);
        EXPECT_EQ(c.playState, state);
        EXPECT_EQ(list.currentIndex, 1);
        if (state != 0) {
            EXPECT_THAT(engine->playFrom, ElementsAre(42000u));
            EXPECT_EQ(c.positionSeconds, 42);
        }
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST_F(ControllerTest, RepeatCommands) {
    // Starting from repeat 0, the cycle goes 1, 2, 0, 1; an out-of-range 7 cycles back to 0.
    const uint8_t cycle[] = {1, 2, 0, 1};
    for (uint8_t expect : cycle) {
        c.CycleRepeat();
        EXPECT_EQ(c.repeatMode, expect);
    }
    c.repeatMode = 7;
    c.CycleRepeat();
    EXPECT_EQ(c.repeatMode, 0);
    // ToggleRepeatAll takes 0 to 2; ToggleRepeatOne then takes 2 to 1, and 1 back to 0.
    c.ToggleRepeatAll();
    EXPECT_EQ(c.repeatMode, 2);
    c.ToggleRepeatOne();
    EXPECT_EQ(c.repeatMode, 1);
    c.ToggleRepeatOne();
    EXPECT_EQ(c.repeatMode, 0);
}

TEST_F(ControllerTest, ShuffleOnWhilePlayingKeepsTheSongFirst) {
    Load(5);
    OpenIn(3, 1);
    c.SetRandomSource(Draws({0, 7, 2, 9}));
    c.ToggleShuffle();
    ASSERT_EQ(c.shuffleOrder.size(), 5u);
    EXPECT_EQ(c.shuffleOrder[0], 3);
    EXPECT_EQ(c.shufflePos, 0);
    // Pinned start [3,0,1,2,4]; j=1 r=0 (held at 1), j=2 r=2, j=3 r=2, j=4 r=4.
    EXPECT_THAT(c.shuffleOrder, ElementsAre(3, 0, 2, 1, 4));

    c.ToggleShuffle();
    EXPECT_EQ(c.shuffleOn, 0);
    // Stopping first means no song is pinned, so every position is drawn when shuffle is turned on
    // again.
    c.StopPlayback();
    c.SetRandomSource(Draws({5, 2, 7, 0, 4}));
    c.ToggleShuffle();
    // Stopped: a full order; j=0 r=0, j=1 r=2, j=2 r=2, j=3 r=0, j=4 r=4.
    // [0,1,2,3,4] → [0,2,1,3,4] → [3,2,1,0,4]
    EXPECT_THAT(c.shuffleOrder, ElementsAre(3, 2, 1, 0, 4));
}

TEST_F(ControllerTest, ShuffleNextAndPreviousWalkTheOrder) {
    Load(4);
    c.shuffleOn = 1;
    c.shuffleOrder = {2, 0, 3, 1};
    c.Play();  // nothing opened: the first song of the order
    EXPECT_EQ(list.currentIndex, 2);
    std::vector<int> walked;
    for (int i = 0; i < 3; ++i) {
        c.failedTries = 0;
        c.NextSong();
        walked.push_back(list.currentIndex);
    }
    EXPECT_THAT(walked, ElementsAre(0, 3, 1));
    c.failedTries = 0;
    c.NextSong();  // past the end without repeat: first of the order, stopped
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(c.playState, PlaybackController::kStopped);

    c.Play();
    c.failedTries = 0;
    c.PreviousSong();  // at the start without repeat: nothing
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    c.repeatMode = 2;
    c.failedTries = 0;
    c.PreviousSong();  // with repeat all: the last of the order
    EXPECT_EQ(list.currentIndex, 1);
    // With repeat all, position 0 wraps back to position 3, which holds song 1.
    EXPECT_EQ(c.shufflePos, 3);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
}

TEST_F(ControllerTest, AfterAddStartsTheRightSong) {
    struct Case {
        const char* name;
        bool shuffle;
        int mode;
        std::vector<int> unopenable;
        int expectIndex;
        uint8_t expectState;
    };
    // Two songs are open (song 0 playing) when three more are appended (firstNewIndex 2).
    const Case cases[] = {
        {"mode 0", false, 0, {}, 0, 1},
        {"mode 1 leaves playback alone", false, 1, {}, 0, 1},
        {"mode 2 plays the first new song", false, 2, {}, 2, 1},
        {"mode 2 skips a broken new song", false, 2, {2}, 3, 1},
        {"shuffle mode 2", true, 2, {}, 2, 1},
        {"shuffle mode 1", true, 1, {}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        list.Clear();
        c.shuffleOn = k.shuffle;
        c.SetRandomSource(Draws({3, 1, 4, 1, 5, 9, 2, 6}));
        engine->unopenable.clear();
        Load(2);
        c.playState = PlaybackController::kNoSong;
        // AfterAdd(0) on the first two songs starts song 0. In shuffle mode song 0 is then opened
        // directly, and shufflePos is set to song 0's place in the order.
        c.AfterAdd(0);
        if (k.shuffle) {
            ASSERT_EQ(c.shuffleOrder.size(), 2u);
            c.failedTries = 0;
            c.PlayIndex(0);
            c.shufflePos = c.shuffleOrder[0] == 0 ? 0 : 1;
        }
        ASSERT_EQ(list.currentIndex, 0);
        const int32_t playedPos = c.shufflePos;
        // Marks where the next Load appends, so AfterAdd treats songs 2 to 4 as new.
        list.firstNewIndex = 2;
        Load(3);
        for (int i : k.unopenable) engine->unopenable.insert(PathOf(i));
        c.AfterAdd(k.mode);
        EXPECT_EQ(list.currentIndex, k.expectIndex);
        EXPECT_EQ(c.playState, k.expectState);
        // When shuffled, the order grows to five with song 0 at its old position; mode 2 places
        // new song 2 right after it and plays it.
        if (k.shuffle) {
            ASSERT_EQ(c.shuffleOrder.size(), 5u);
            EXPECT_EQ(c.shuffleOrder[static_cast<size_t>(playedPos)], 0);  // played song kept
            if (k.mode == 2) {
                EXPECT_EQ(c.shufflePos, playedPos + 1);
                EXPECT_EQ(c.shuffleOrder[static_cast<size_t>(c.shufflePos)], 2);
            }
        }
    }
}

TEST_F(ControllerTest, AfterAddModeZeroWithShufflePlaysTheFirstOfTheNewOrder) {
    Load(4);
    c.shuffleOn = 1;
    c.SetRandomSource(Draws({1, 2, 3, 0}));
    c.AfterAdd(0);
    // [0,1,2,3]: j=0 r=1 → [1,0,2,3]; j=1 r=2 → [1,2,0,3]; j=2 r=3 → [1,2,3,0]; j=3 r=0 → [0,2,3,1]
    EXPECT_THAT(c.shuffleOrder, ElementsAre(0, 2, 3, 1));
    // With nothing open, mode 0 plays the first song of the new order.
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
}

TEST_F(ControllerTest, StopAndCloseAndDeleteAll) {
    Load(3);
    c.shuffleOn = 1;
    c.AfterAdd(0);
    c.StopAndClose();
    EXPECT_EQ(c.playState, PlaybackController::kStopped);
    EXPECT_TRUE(engine->openPath.empty());
    EXPECT_FALSE(timer.running);
    c.Play();
    // DeleteAll empties the list and the order, closes the song, stops the timer and resets the
    // list view once.
    c.DeleteAll();
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);
    EXPECT_TRUE(c.shuffleOrder.empty());
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(view.listResets, 1);
    // Every operation that needs a song does nothing on an empty list.
    c.Play();
    c.NextSong();
    c.PreviousSong();
    c.PauseToggle();
    c.StopPlayback();
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);
    EXPECT_TRUE(sink.messages.empty());
}
