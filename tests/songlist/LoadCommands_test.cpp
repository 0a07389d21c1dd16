/*
 * Drives LoadCommands, which turns dialog picks, folder choices, favourites and drops into
 * SongList loads. Each command returns a LoadOutcome telling the caller what follows: AfterAdd
 * with a mode, RefreshWindows, or Nothing. The SongListTest fixture supplies a temporary folder
 * where files written by Song pass its analyzer and any other content is rejected. It also
 * supplies a RecordingHost that counts list replacements and records AfterAdd modes. Problems
 * reach the message sink and are read back as Notices, and the list stops at 999 songs.
 */
#include "SongListFixture.h"
#include "songlist/LoadCommands.h"
#include "songlist/LoadMessages.h"

namespace {

using ::testing::ElementsAre;
using Next = LoadOutcome::Next;

class LoadCommandsTest : public SongListTest {
protected:
    // AppendSong takes the record as given, so these paths need not exist; naming each by the
    // current count keeps them apart.
    void FillTo(int count) {
        CMp3Info filler;
        while (list.songCount() < count) {
            filler.path = "/nowhere/" + std::to_string(list.songCount()) + ".mp3";
            list.AppendSong(filler);
        }
    }
    LoadCommands commands{list};
};

TEST_F(LoadCommandsTest, OpenFilesReplacesOrAppendsAndReportsFailures) {
    Song("a.mp3");
    Song("b.mp3");
    Write("bad.mp3", "junk");
    list.AddPath(Song("old.mp3"), failures);

    // bad.mp3 holds content the analyzer rejects, so it is named in one NotLoaded notice while
    // a.mp3 still loads.
    LoadOutcome out = commands.OpenFiles(1, {P("a.mp3"), P("bad.mp3")});
    EXPECT_THAT(list.songPaths, ElementsAre(P("old.mp3"), P("a.mp3")));
    EXPECT_EQ(list.firstNewIndex, 1);
    EXPECT_EQ(out.next, Next::AfterAdd);
    EXPECT_EQ(out.afterAddMode, 1);
    EXPECT_EQ(Notices(), std::vector<Notice>{NotLoaded({"bad.mp3"})});

    out = commands.OpenFiles(0, {P("b.mp3")});
    EXPECT_THAT(list.songPaths, ElementsAre(P("b.mp3")));
    // Mode 0 goes through the host's ReplaceList, which clears the list; afterAdds then holds the
    // modes of both successful commands.
    EXPECT_EQ(host.replaced, 1);
    EXPECT_EQ(commands.failedNames, "");  // emptied for every command
    EXPECT_THAT(host.afterAdds, ElementsAre(1, 0));

    // A replace whose only file fails has still emptied the list, so the windows need refreshing
    // rather than nothing.
    out = commands.OpenFiles(0, {P("bad.mp3")});
    EXPECT_EQ(out.next, Next::RefreshWindows);
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(commands.OpenFiles(0, {}).next, Next::Nothing);  // dialog cancelled
}

// A file dialog hands back names that are not UTF-8 with U+FFFD in them (one per byte or
// one per bad run, by toolkit); the files and folders on disk are still found.
TEST_F(LoadCommandsTest, DialogPathsWithReplacementCharactersFindTheirFiles) {
    const std::string fffd = "\xEF\xBF\xBD";
    Song("\x8B\xC8/\x82\xA0.mp3");    // folder "曲", file "あ.mp3", both in CP932
    Song("twin\xFE.mp3");
    Song("twin\xFF.mp3");                // shows like the one before
    struct Case { std::string shown; std::string onDisk; };
    const Case cases[] = {
        {P(fffd + fffd + "/" + fffd + fffd + ".mp3"), P("\x8B\xC8/\x82\xA0.mp3")},
        {P(fffd + "/" + fffd + ".mp3"), P("\x8B\xC8/\x82\xA0.mp3")},
        {P(fffd + fffd), P("\x8B\xC8")},
        {P("twin" + fffd + ".mp3"), P("twin" + fffd + ".mp3")},  // ambiguous: kept as shown
        {P("plain.mp3"), P("plain.mp3")},
        {P(fffd + fffd + "/gone.mp3"), P("\x8B\xC8/gone.mp3")},
    };
    // PathOnDisk resolves one component at a time. In the last case the folder is found although
    // gone.mp3 is not, and the twin name stays as shown because two files would match it.
    for (const Case& c : cases) EXPECT_EQ(PathOnDisk(c.shown), c.onDisk) << c.shown;

    commands.OpenFiles(0, {cases[0].shown});
    EXPECT_THAT(list.songPaths, ElementsAre(P("\x8B\xC8/\x82\xA0.mp3")));
    commands.OpenFolder(0, cases[2].shown, false);
    EXPECT_THAT(list.songPaths, ElementsAre(P("\x8B\xC8/\x82\xA0.mp3")));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(LoadCommandsTest, OpenFilesStopsAtTheFirstRefusal) {
    FillTo(998);
    // 998 songs leave room for one: a.mp3 takes it, b.mp3 is refused with ListFull, and c.mp3 is
    // not tried, so a single notice appears.
    commands.OpenFiles(1, {Song("a.mp3"), Song("b.mp3"), Song("c.mp3")});
    EXPECT_EQ(list.songCount(), 999);
    EXPECT_EQ(Notices(), std::vector<Notice>{{NoticeId::ListFull}});
    // Asking on a full list answers no and posts its own notice.
    EXPECT_FALSE(commands.RoomForMore());
    EXPECT_EQ(Notices().back(), Notice{NoticeId::ListFullBeforeAdding});
}

TEST_F(LoadCommandsTest, OpenFolderWithoutMp3) {
    list.AddPath(Song("keep.mp3"), failures);
    fs::create_directories(P("empty"));
    Write("texts/a.txt", "x");

    // An empty folder keeps the list.
    EXPECT_EQ(commands.OpenFolder(0, P("empty"), false).next, Next::Nothing);
    EXPECT_EQ(list.songCount(), 1);
    // A folder of text files has already emptied the list in replace mode.
    EXPECT_EQ(commands.OpenFolder(0, P("texts"), false).next, Next::RefreshWindows);
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(Notices(), std::vector<Notice>(2, {NoticeId::NoMp3InChosenFolder}));
    EXPECT_EQ(commands.OpenFolder(0, "", false).next, Next::Nothing);  // browser cancelled
}

TEST_F(LoadCommandsTest, OpenFolderStartUpModesAppendWithOrWithoutSubfolders) {
    Song("start/a.mp3");
    Song("start/sub/b.mp3");
    // Mode 2 with true takes only the top-level a.mp3 and asks for AfterAdd mode 1. Mode 3 with
    // false then appends the folder again, subfolder included, after the first copy.
    LoadOutcome out = commands.OpenFolder(2, P("start"), true);
    EXPECT_THAT(list.songPaths, ElementsAre(P("start/a.mp3")));
    EXPECT_EQ(out.afterAddMode, 1);
    commands.OpenFolder(3, P("start"), false);
    EXPECT_THAT(list.songPaths, ElementsAre(P("start/a.mp3"), P("start/a.mp3"), P("start/sub/b.mp3")));
    EXPECT_EQ(list.firstNewIndex, 1);
    EXPECT_EQ(host.replaced, 0);
}

TEST_F(LoadCommandsTest, OpenFolderThatFillsTheListSaysSo) {
    FillTo(997);
    for (const char* p : {"f/1.mp3", "f/2.mp3", "f/3.mp3"}) Song(p);
    // Three new songs meet room for two: two fit, and the folder load ends in one ListFull notice.
    commands.OpenFolder(1, P("f"), false);
    EXPECT_EQ(list.songCount(), 999);
    EXPECT_EQ(Notices(), std::vector<Notice>{{NoticeId::ListFull}});
}

TEST_F(LoadCommandsTest, OpenFavorite) {
    Song("fav/sub/deep.mp3");
    list.AddPath(Song("old.mp3"), failures);
    // Favourites are not recursive.
    EXPECT_EQ(commands.OpenFavorite(P("fav")).next, Next::RefreshWindows);
    // The folder favourite still emptied the list, and its notice names the folder.
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{NoticeId::NoMp3InFolder, P("fav")}}));

    LoadOutcome out = commands.OpenFavorite(Write("fav/list.m3u", "sub/deep.mp3\n"));
    EXPECT_THAT(list.songPaths, ElementsAre(P("fav/sub/deep.mp3")));
    EXPECT_EQ(out.next, Next::AfterAdd);
    EXPECT_EQ(out.afterAddMode, 0);

    // A path that is gone counts as a folder without MP3 files.
    commands.OpenFavorite(P("gone"));
    EXPECT_EQ(Notices().back(), (Notice{NoticeId::NoMp3InFolder, P("gone")}));
}

TEST_F(LoadCommandsTest, DropOnPlayerReplacesAndLoadsFoldersRecursively) {
    list.AddPath(Song("old.mp3"), failures);
    Song("drop/sub/a.mp3");
    Song("drop/sub/deeper/b.mp3");
    Song("single.mp3");
    Write("nomp3/readme.txt", "x");
    // Items load in drop order, folders with all their subfolders. The folder without MP3 files
    // gets NoMp3BelowFolder while the rest still load.
    LoadOutcome out = commands.DropOnPlayer({P("drop"), P("nomp3"), P("single.mp3")});
    EXPECT_THAT(list.songPaths, ElementsAre(P("drop/sub/a.mp3"), P("drop/sub/deeper/b.mp3"), P("single.mp3")));
    EXPECT_EQ(out.afterAddMode, 0);
    EXPECT_EQ(Notices(), (std::vector<Notice>{{NoticeId::NoMp3BelowFolder, P("nomp3")}}));
}

TEST_F(LoadCommandsTest, DropOnListAppendsAsOneAppendAndNeverPlays) {
    list.AddPath(Song("old.mp3"), failures);
    Song("one.mp3");
    Song("folder/two.mp3");
    Write("bad.mp3", "junk");
    LoadOutcome out = commands.DropOnList({P("one.mp3"), P("folder"), P("bad.mp3")});
    EXPECT_THAT(list.songPaths, ElementsAre(P("old.mp3"), P("one.mp3"), P("folder/two.mp3")));
    EXPECT_EQ(list.firstNewIndex, 1);  // the drop's first song, not the folder's
    EXPECT_EQ(out.afterAddMode, 1);
    // The file and the folder are added separately, yet the host sees one AfterAdd for the whole
    // drop.
    EXPECT_THAT(host.afterAdds, ElementsAre(1));
    EXPECT_EQ(Notices(), std::vector<Notice>{NotLoaded({"bad.mp3"})});
}

TEST_F(LoadCommandsTest, DropOnListAtTheLimitShowsOneLimitBox) {
    struct Case {
        int before;
        std::vector<std::string> drop;
        std::vector<Notice> boxes;
    };
    Song("f/a.mp3");
    Song("f/b.mp3");
    Song("s.mp3");
    const std::string playlist = Write("l.m3u", "s.mp3\ns.mp3\ns.mp3\n");
    const Case cases[] = {
        {999, {P("s.mp3")}, {{NoticeId::ListFullBeforeAdding}}},
        {998, {P("f"), P("s.mp3")}, {{NoticeId::ListFull}}},     // the folder fills it
        {998, {P("s.mp3"), P("s.mp3")}, {{NoticeId::ListFull}}}, // AddPath refuses
        {997, {playlist}, {{NoticeId::ListFull}}}, // the playlist fills it silently
        {990, {P("s.mp3")}, {}},
    };
    // Each case starts from an empty list and sink. With 999 there is no room at all, and 998 plus
    // a two-song folder or two copies overflows by one. With 997 a three-line playlist overflows
    // by one, and 990 fits.
    for (const Case& c : cases) {
        list.Clear();
        sink.messages.clear();
        FillTo(c.before);
        commands.DropOnList(c.drop);
        EXPECT_LE(list.songCount(), 999);
        EXPECT_EQ(Notices(), c.boxes) << "before " << c.before << ", first item " << c.drop[0];
    }
}

// The real analyzer on committed MP3 files: the song text comes from the ID3v2 tag or
// the file name.
TEST_F(LoadCommandsTest, RealFilesThroughAnalyzeFile) {
    // Clearing the analyzer set in SetUp makes the copied files go through real MP3 reading.
    list.SetAnalyzer(nullptr);
    const std::string data = std::string(REDOZ_TESTDATA_DIR) + "/songlist/";
    fs::create_directories(P("real"));
    fs::copy_file(data + "tagged.mp3", P("real/tagged.mp3"), fs::copy_options::overwrite_existing);
    fs::copy_file(data + "plain.mp3", P("real/plain.mp3"), fs::copy_options::overwrite_existing);
    commands.DropOnPlayer({P("real")});
    // plain.mp3 is listed first, and the untagged file's text falls back to its name. The totals
    // add both files: 2 + 2 seconds and 8 + 8 kilobytes.
    EXPECT_THAT(list.songTexts, ElementsAre("  0:02  plain.mp3", "  0:02  Artist - タイトル"));
    EXPECT_EQ(list.totalSeconds, 4);
    EXPECT_EQ(list.totalKilobytes, 8 + 8);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
