// The list commands that touch playback: play the selected song, delete (the open song
// and another one), delete all, refresh from the files.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "ControllerFixture.h"
#include "playback/ListCommands.h"

using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Checks the list commands that act on playback against real files in a temporary directory,
// because the list only accepts paths that are regular files. The fixture extends the controller
// fixture. It binds a ListCommands to the shared controller and keeps an 8-row viewport. Its SetUp
// makes the directory and installs an analyzer that reports 100 s and 10 KiB for every file, so
// totals follow from song counts. Tests call LoadFiles first, then remove files on disk to reach
// the missing-file paths, and check names, totals, cursor, current index, viewport top, play state
// and notices. A final table test drives TopForIndex directly.
class ListCommandsTest : public ControllerTest {
protected:
    fs::path dir;
    ListCommands commands{c};
    ListViewport viewport{0, 8};

    void SetUp() override {
        ControllerTest::SetUp();
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // rather than a string literal; a null return fails the test before dir is set.
        char tmpl[] = "/tmp/listcmdXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Files exist on disk (the list checks for regular files); their "analysis" gives
        // 100 s and 10 KiB per song.
        list.SetAnalyzer([](CMp3Info& info, const std::string&, TagReadLevel) {
            info.lengthSeconds = 100;
            info.fileSize = 10 * 1024;
            return AnalyzeResult::Ok;
        });
    }
    void TearDown() override { fs::remove_all(dir); }

    // Path of song i inside the directory; for example, File(3) ends in s3.mp3. It is built the
    // same way on each call, so tests compare it directly with entries of songPaths.
    std::string File(int i) const { return (dir / ("s" + std::to_string(i) + ".mp3")).string(); }

    // n songs whose files exist; the list has the analysed totals.
    void LoadFiles(int n) {
        list.Clear();
        for (int i = 0; i < n; ++i) {
            // The temporary stream writes one byte and closes at the end of the statement, so the
            // file is on disk before AddPath looks for it.
            std::ofstream(File(i)) << "x";
            std::string failures;
            ASSERT_EQ(list.AddPath(File(i), failures), 0);
            ASSERT_TRUE(failures.empty());
        }
        ASSERT_EQ(list.songCount(), n);
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& p : list.songPaths) names.push_back(fs::path(p).filename().string());
        return names;
    }
};

}  // namespace

TEST_F(ListCommandsTest, PlaySelectedOnlyWhenVisibleAndSkipsOnFailure) {
    LoadFiles(12);
    list.listCursor = 9;
    commands.PlaySelected(viewport);  // scrolled out of the 8 visible lines
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);

    // Top 4 shows rows 4 to 11, so song 9 is now visible; it cannot be opened, so the command goes
    // on to song 10 and plays that.
    viewport.top = 4;
    engine->unopenable.insert(File(9));
    commands.PlaySelected(viewport);
    EXPECT_EQ(list.currentIndex, 10);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    EXPECT_THAT(engine->opened, ElementsAre(File(9), File(10)));
}

TEST_F(ListCommandsTest, DeletingTheOpenSongMovesToTheNextOneInItsOldState) {
    struct Case {
        bool shuffle;
        uint8_t state;
        uint8_t expectState;
    };
    // State 1 survives the delete, while both 2 and 0 leave the next song in state 0.
    const Case cases[] = {
        {false, 1, 1}, {false, 2, 0}, {false, 0, 0},
        {true, 1, 1},  {true, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "shuffle " << k.shuffle << " state " << int(k.state));
        LoadFiles(4);
        c.shuffleOn = k.shuffle;
        // Position 1 of the order holds song 1, the song being opened, so song 0 follows it. After
        // the delete, songs above 1 move down one: the order without 1, [3,0,2], becomes [2,0,1].
        c.shuffleOrder = {3, 1, 0, 2};
        c.shufflePos = 1;
        OpenIn(1, k.state);
        list.listCursor = 1;
        const int64_t totalBefore = list.totalSeconds;
        commands.DeleteSelected(viewport);
        EXPECT_THAT(Names(), ElementsAre("s0.mp3", "s2.mp3", "s3.mp3"));
        EXPECT_EQ(list.totalSeconds, totalBefore - 200);  // the open song's record: 200 s
        // In order: the song after it; shuffled: the song after it in the order (old 0).
        const std::string expect = k.shuffle ? File(0) : File(2);
        EXPECT_EQ(list.songPaths[static_cast<size_t>(list.currentIndex)], expect);
        EXPECT_EQ(engine->openPath, expect);
        EXPECT_EQ(c.playState, k.expectState);
        if (k.shuffle) {
            EXPECT_THAT(c.shuffleOrder, ElementsAre(2, 0, 1));
        }
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST_F(ListCommandsTest, DeletingTheOpenLastSongGoesOnWithTheNewLastSong) {
    LoadFiles(3);
    OpenIn(2, 1);
    list.listCursor = 2;
    commands.DeleteSelected(viewport);
    EXPECT_EQ(list.listCursor, 1);
    EXPECT_EQ(list.currentIndex, 1);
    EXPECT_EQ(engine->openPath, File(1));
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
}

TEST_F(ListCommandsTest, DeletingTheOnlySongReturnsToNoSong) {
    LoadFiles(1);
    OpenIn(0, 1);
    list.listCursor = 0;
    commands.DeleteSelected(viewport);
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);
    EXPECT_TRUE(engine->openPath.empty());
    EXPECT_FALSE(timer.running);
}

TEST_F(ListCommandsTest, DeletingAnotherSongNeedsItsFile) {
    LoadFiles(12);
    OpenIn(10, 1);
    viewport.top = 4;
    list.listCursor = 5;
    fs::remove(File(5));
    commands.DeleteSelected(viewport);
    EXPECT_THAT(Messages(), ElementsAre(NoticeId::CannotDelete));
    EXPECT_EQ(list.songCount(), 12);

    sink.messages.clear();
    list.listCursor = 6;
    commands.DeleteSelected(viewport);
    EXPECT_EQ(list.songCount(), 11);
    // The deleted song's 100 s and 10 KiB come off the 1200 s and 120 KiB.
    EXPECT_EQ(list.totalSeconds, 1100);
    EXPECT_EQ(list.totalKilobytes, 110);
    EXPECT_EQ(list.currentIndex, 9);  // still the same song
    EXPECT_EQ(list.songPaths[9], File(10));
    // With 11 songs, top 4 would cover rows 4 to 11, and row 11 no longer exists; top 3 covers
    // rows 3 to 10.
    EXPECT_EQ(viewport.top, 3);       // the window stays full
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);

    list.listCursor = 10;  // the last song
    viewport.top = 3;
    commands.DeleteSelected(viewport);
    // Ten songs remain, so the last full window of 8 starts at row 2.
    EXPECT_EQ(list.listCursor, 9);
    EXPECT_EQ(viewport.top, 2);
}

TEST_F(ListCommandsTest, RefreshDropsUnreadableFilesAndKeepsTheOpenSong) {
    LoadFiles(5);
    OpenIn(3, 1);
    list.listCursor = 4;
    fs::remove(File(1));
    fs::remove(File(3));  // the open song is kept from its record, not read again
    // File 1 is dropped and every later index moves down one: the open song 3 becomes 2 and the
    // cursor 4 becomes 3.
    commands.Refresh(viewport);
    EXPECT_THAT(Names(), ElementsAre("s0.mp3", "s2.mp3", "s3.mp3", "s4.mp3"));
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(list.listCursor, 3);
    // Three re-read songs at 100 s each, plus the kept record's 200 s.
    EXPECT_EQ(list.totalSeconds, 100 * 3 + 200);
    EXPECT_EQ(c.playState, PlaybackController::kPlaying);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ListCommandsTest, RefreshRemovesSkippedSongsFromTheShuffleOrder) {
    LoadFiles(4);
    c.shuffleOn = 1;
    c.shuffleOrder = {2, 0, 3, 1};
    fs::remove(File(0));
    fs::remove(File(3));
    // s1 and s2 become indexes 0 and 1; the order [2,0,3,1] loses 0 and 3, leaving [2,1], which is
    // renumbered to [1,0].
    commands.Refresh(viewport);
    EXPECT_THAT(Names(), ElementsAre("s1.mp3", "s2.mp3"));
    EXPECT_THAT(c.shuffleOrder, ElementsAre(1, 0));
}

TEST_F(ListCommandsTest, RefreshWithNothingLeftEmptiesTheList) {
    LoadFiles(2);
    fs::remove(File(0));
    fs::remove(File(1));
    commands.Refresh(viewport);
    EXPECT_THAT(Messages(), ElementsAre(NoticeId::NothingLoaded));
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(list.listCursor, -1);
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);
}

TEST_F(ListCommandsTest, DeleteAllStopsAndEmpties) {
    LoadFiles(3);
    OpenIn(1, 2);
    viewport.top = 1;
    commands.DeleteAll(viewport);
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(list.totalSeconds, 0);
    EXPECT_EQ(viewport.top, 0);
    EXPECT_EQ(c.playState, PlaybackController::kNoSong);
    EXPECT_TRUE(engine->openPath.empty());
}

TEST(TopForIndexTest, KeepsVisibleSongsAndPagesToOthers) {
    struct Case {
        int32_t top, visible, count, index, expect;
    };
    // With top 4, 8 rows and 30 songs, rows 4 to 11 are visible. Index 6 keeps top 4, index 3
    // moves top to 3, and index 12, just below, gives 5, one row down. Index 20 gives 16, and
    // index 29 gives 22, the last full window. A negative index, zero rows or a list shorter than
    // the window all give 0.
    const Case cases[] = {
        {4, 8, 30, 6, 4},   {4, 8, 30, 3, 3},  {4, 8, 30, 12, 5}, {4, 8, 30, 20, 16},
        {4, 8, 30, 29, 22}, {0, 8, 30, -1, 0}, {0, 0, 30, 5, 0},  {0, 8, 5, 7, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.top << "/" << k.index);
        EXPECT_EQ(TopForIndex(k.top, k.visible, k.count, k.index), k.expect);
    }
}
