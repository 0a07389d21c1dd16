/*
 * Drives SongList through its loading entry points on real files in a fixture directory: AddPath
 * for single songs and for .m3u/.m3u8 playlists, AddFolder for folders, plus the duplicate rules,
 * the song limit, text rebuilding and the musicinfo format. Each test builds files with the
 * fixture's Write and Song helpers and passes full paths built by P. Names that cannot be loaded
 * are appended to failures as "\n" plus the name, while messages reach sink and Notices(). The
 * tests pin down which loads are reported by name, which post a notice and which stay silent.
 */
#include <sys/stat.h>

#include "SongListFixture.h"
#include "mp3/TextCodec.h"
#include "songlist/LoadMessages.h"
#include "songlist/M3uPathUri.h"

namespace {

using ::testing::ElementsAre;

TEST_F(SongListTest, AppendSongKeepsTextsAndTotals) {
    // The leading "ok:N" is read as a song of N seconds, as the expected texts show: 100 s is
    // shown as "  1:40" and 85 s as "  1:25", right-aligned before two spaces and the file name.
    Write("a.mp3", "ok:100" + std::string(2041, ' '));  // 2047 bytes: 1 KiB
    Write("b.mp3", "ok:85" + std::string(2043, ' '));   // 2048 bytes: 2 KiB
    list.AddPath(P("a.mp3"), failures);
    list.AddPath(P("b.mp3"), failures);
    EXPECT_EQ(list.songCount(), 2);
    EXPECT_THAT(list.songTexts, ElementsAre("  1:40  a.mp3", "  1:25  b.mp3"));
    EXPECT_EQ(list.totalSeconds, 185);
    // The spaces pad the files to 2047 and 2048 bytes, which count as 1 KiB and 2 KiB, so the
    // total is 3.
    EXPECT_EQ(list.totalKilobytes, 3);
    EXPECT_EQ(failures, "");
}

TEST_F(SongListTest, LimitStopsAt999AndHandOffOfFiveIntoNineHundredNinetySevenAddsTwo) {
    CMp3Info filler;
    // Records appended directly fill 997 of the 999 places without any file on disk.
    for (int i = 0; i < 997; ++i) {
        filler.path = "/nowhere/" + std::to_string(i) + ".mp3";
        list.AppendSong(filler);
    }
    std::vector<int> results;
    for (int i = 0; i < 5; ++i) results.push_back(list.AddPath(Song("h" + std::to_string(i) + ".mp3"), failures));
    // Two songs still fit, so AddPath returns 0 for h0 and h1, then 1 for each of h2 to h4, and
    // each refusal posts its own ListFull notice, three in all.
    EXPECT_THAT(results, ElementsAre(0, 0, 1, 1, 1));
    EXPECT_EQ(list.songCount(), 999);
    EXPECT_EQ(list.songPaths[998], P("h1.mp3"));
    EXPECT_EQ(Notices(), std::vector<Notice>(3, {NoticeId::ListFull}));
}

TEST_F(SongListTest, DuplicateRules) {
    Song("one/x.mp3");
    Song("one/X.mp3");
    Song("two/x.mp3");
    struct Case {
        uint8_t rule;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"one/x.mp3", "one/X.mp3", "two/x.mp3", "one/x.mp3"}},
        {1, {"one/x.mp3", "one/X.mp3", "two/x.mp3"}},  // byte comparison: case matters
        {2, {"one/x.mp3", "one/X.mp3"}},               // same file name elsewhere refused
    };
    for (const Case& c : cases) {
        // Each rule starts from an empty list, so its refusals depend only on the four paths added
        // here.
        list.Clear();
        // The rule in zyuuhuku decides the outcome: 0 accepts every path, 1 refuses a path
        // byte-equal to one already listed, and 2 also refuses a file name already listed from
        // another folder.
        list.zyuuhuku = c.rule;
        for (const char* p : {"one/x.mp3", "one/X.mp3", "two/x.mp3", "one/x.mp3"}) list.AddPath(P(p), failures);
        std::vector<std::string> expected;
        for (const auto& e : c.expected) expected.push_back(P(e));
        EXPECT_EQ(list.songPaths, expected) << "rule " << int(c.rule);
    }
    // Refused duplicates are neither messaged nor reported by name.
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(failures, "");
}

TEST_F(SongListTest, BadPathsAreReportedByNameOrIgnored) {
    Song("good.MP3");
    Write("notmp3.mp3", "RIFF....");
    Write("empty.mp3", "");
    fs::create_directories(P("folder.mp3"));
    fs::create_symlink(P("gone.mp3"), P("broken.mp3"));
    // A FIFO opened for reading would wait for a writer, so AddPath must report it instead of
    // hanging.
    ASSERT_EQ(::mkfifo(P("fifo.mp3").c_str(), 0600), 0);  // must not block
    Song("song.txt");
    fs::create_directories(P("plainfolder"));
    Write("a\nb.mp3", "ok:5");

    for (const char* p : {"good.MP3", "missing.mp3", "notmp3.mp3", "empty.mp3", "folder.mp3", "broken.mp3",
                          "fifo.mp3", "song.txt", "plainfolder", "a\nb.mp3"}) {
        // The return is 0 for every kind of bad path here; a 1 only marks a refusal because the
        // list is full.
        EXPECT_EQ(list.AddPath(P(p), failures), 0) << p;
    }
    EXPECT_THAT(list.songPaths, ElementsAre(P("good.MP3"), P("a\nb.mp3")));
    // Only .mp3 names (any case) that fail to load are reported, in call order and without their
    // folder. song.txt and plainfolder are skipped without a report, and the name holding a
    // newline loads like any other.
    EXPECT_EQ(failures, "\nmissing.mp3\nnotmp3.mp3\nempty.mp3\nfolder.mp3\nbroken.mp3\nfifo.mp3");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SongListTest, ReadM3uResolvesEachKindOfLine) {
    Song("a.mp3", 1);
    Song("sub/b.mp3", 2);
    Song("elsewhere/c.mp3", 3);
    Song("sub/d e&f.mp3", 4);
    Song("elsewhere/r.mp3", 5);
    Song("a:b.mp3", 6);
    const std::string root = fs::path(dir).relative_path().string();  // dir without its leading '/'
    std::string backslashRoot = root;
    // The same folder in backslash form, for the root-relative Windows line below.
    std::replace(backslashRoot.begin(), backslashRoot.end(), '/', '\\');
    const std::string playlist = Write("list.m3u",
        "#EXTM3U\r\n"
        "#EXTINF:1,a\r\n"
        "a.mp3\r\n"                                   // relative to the playlist
        "sub\\b.mp3\r\n"                              // Windows separators
        + P("elsewhere/c.mp3") + "\r\n"               // absolute
        "\\" + backslashRoot + "\\elsewhere\\r.mp3\r\n"  // from the root, Windows style
        "C:\\music\\x.mp3\r\n"                        // a drive cannot resolve here
        "\r\n"                                        // empty line: an empty name
        "missing.mp3\r\n"
        "a.mp3\r\n"                                   // the same file twice: added twice
        + PathToFileUri(P("sub/d e&f.mp3")) + "\r\n"
        "a:b.mp3\r\n");                             // a colon in a Linux name
    // Rule 1 is set, yet the repeated relative a.mp3 is still added twice, as the expected list
    // shows.
    list.zyuuhuku = 1;
    list.AddPath(playlist, failures);
    EXPECT_THAT(list.songPaths, ElementsAre(P("a.mp3"), P("sub/b.mp3"),
                                            P("elsewhere/c.mp3"), P("elsewhere/r.mp3"), P("a.mp3"),
                                            P("sub/d e&f.mp3"), P("a:b.mp3")));
    // The drive line is reported by its last part x.mp3, the empty line as an empty name between
    // two separators, and missing.mp3 as written.
    EXPECT_EQ(failures, "\nx.mp3\n\nmissing.mp3");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SongListTest, ReadM3uRootLineRefusedAsDuplicateIsSkippedSilently) {
    Song("c.mp3");
    std::string backslashPath = P("c.mp3");
    std::replace(backslashPath.begin(), backslashPath.end(), '/', '\\');
    const std::string playlist = Write("pl/list.m3u", backslashPath + "\n");
    list.zyuuhuku = 1;
    // The song is listed first, so the playlist's root-style line resolves to the same path and is
    // refused under rule 1 without entering failures.
    list.AddPath(P("c.mp3"), failures);
    list.AddPath(playlist, failures);
    EXPECT_EQ(list.songCount(), 1);
    EXPECT_EQ(failures, "");
}

TEST_F(SongListTest, ReadM3uDecodesCp932AndKeepsUtf8M3u8AsBytes) {
    Song("曲.mp3");
    std::string cp932;
    // The .m3u holds CP932 bytes, yet the loaded path comes back as the song's UTF-8 file name.
    ASSERT_TRUE(text::Utf8ToCp932("曲.mp3\r\n", cp932));
    list.AddPath(Write("win.m3u", cp932), failures);
    // A file name that is not valid UTF-8 is still a file name on Linux.
    const std::string oddName = "odd\xff\xfe.mp3";
    Song(oddName);
    // The .m3u8 starts with a UTF-8 byte order mark; its name bytes, invalid UTF-8 included, are
    // used unchanged and still find the file.
    list.AddPath(Write("odd.m3u8", "\xEF\xBB\xBF" + oddName + "\n"), failures);
    EXPECT_THAT(list.songPaths, ElementsAre(P("曲.mp3"), P(oddName)));
    EXPECT_EQ(failures, "");
}

TEST_F(SongListTest, ReadM3uTakesEachLineInTheEncodingItShows) {
    // A lastlist.m3u of older versions: UTF-8 names and one raw CP932 name in one file.
    // Every line loads; the CP932 one as the bytes it is on disk.
    const std::string raw = "\x8B\xC8.mp3";  // "曲.mp3" in CP932
    Song("日本語.mp3");
    Song(raw);
    Song("win/歌.mp3");
    std::string winLine;
    ASSERT_TRUE(text::Utf8ToCp932("win\\歌.mp3", winLine));  // a Windows line, CP932
    // The UTF-8 line and the raw CP932 line name existing files byte for byte. The backslash line
    // resolves only when read as CP932, and the last line names nothing.
    list.AddPath(Write("mixed.m3u", P("日本語.mp3") + "\r\n" + P(raw) + "\r\n" + winLine + "\r\n" +
                                        "gone\x82\xA0.mp3\r\n"),
                 failures);
    EXPECT_THAT(list.songPaths, ElementsAre(P("日本語.mp3"), P(raw), P("win/歌.mp3")));
    EXPECT_EQ(failures, "\ngoneあ.mp3");  // a line that fails is reported in its CP932 reading
}

TEST_F(SongListTest, ReadM3uSkipsLinesTooLongForAPath) {
    Song("a.mp3");
    Song("b.mp3");
    // 20 << 20 is 20,971,520 bytes of 'x', far beyond any path; the lines around it must still
    // load.
    const std::string huge(20 << 20, 'x');
    list.AddPath(Write("huge.m3u", "a.mp3\n" + huge + "\nb.mp3\n"), failures);
    EXPECT_THAT(list.songPaths, ElementsAre(P("a.mp3"), P("b.mp3")));
    // Reported by its beginning only.
    EXPECT_LT(failures.size(), 200u);
    EXPECT_EQ(failures.rfind("\nxxx", 0), 0u);
}

TEST_F(SongListTest, ReadM3uHostilePlaylists) {
    // Names itself: not an MP3, reported once, no loop.
    list.AddPath(Write("self.m3u", "self.m3u\n"), failures);
    // A playlist naming itself is taken as a song file, fails as not an MP3, and is not read
    // again.
    EXPECT_EQ(failures, "\nself.m3u");

    // 100,000 lines of one song stop at the limit, silently.
    failures.clear();
    Song("s.mp3");
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "s.mp3\n";
    list.AddPath(Write("many.m3u", many), failures);
    EXPECT_EQ(list.songCount(), SongList::songLimit);
    // Unlike direct AddPath calls past the limit, playlist lines that no longer fit post no
    // ListFull notice.
    EXPECT_TRUE(sink.messages.empty());

    // A playlist that cannot be opened.
    list.Clear();
    fs::create_directories(P("dir.m3u"));
    // A directory named .m3u and a missing .m3u each post one PlaylistNotOpened notice.
    list.AddPath(P("dir.m3u"), failures);
    list.AddPath(P("nothere.m3u"), failures);
    EXPECT_EQ(Notices(), std::vector<Notice>(2, {NoticeId::PlaylistNotOpened}));
}

TEST_F(SongListTest, NotLoadedBoxListsNamesAndCutsLongCollections) {
    // The leading separator is dropped, and an empty name between two separators is kept as an
    // empty entry.
    EXPECT_EQ(loadmsg::NotLoadedNotice("\na.mp3\n\nc.mp3"), NotLoaded({"a.mp3", "", "c.mp3"}));
    std::string lots;
    for (int i = 0; i < 100000; ++i) lots += "\nm" + std::to_string(i) + ".mp3";
    const Notice cut = loadmsg::NotLoadedNotice(lots);
    // 100,000 names are cut to the first kMaxNamesShown, ending at m49.mp3, and more counts the
    // remaining 99,950.
    ASSERT_EQ(cut.names.size(), size_t(loadmsg::kMaxNamesShown));
    EXPECT_EQ(cut.names.back(), "m49.mp3");
    EXPECT_EQ(cut.more, 99950u);
    // An empty failures string shows no box at all.
    loadmsg::ShowNotLoaded(sink, "");
    EXPECT_TRUE(sink.messages.empty());

    // Each name is shown as valid UTF-8 and cut: a 2 MB "name" from a bad playlist line
    // must not reach the box whole.
    EXPECT_EQ(loadmsg::NotLoadedNotice("\n\x8B\xC8.mp3\n" + std::string(2 << 20, 'y') + "\nz.mp3"),
              NotLoaded({"\uFFFD\uFFFD.mp3", std::string(loadmsg::kMaxNameBytesShown, 'y') + "…", "z.mp3"}));
}

TEST_F(SongListTest, AddFolderReplaceModeClearsOnlyWhenTheFolderHasEntries) {
    Song("keep.mp3");
    list.AddPath(P("keep.mp3"), failures);
    fs::create_directories(P("empty"));
    Write("texts/readme.txt", "hello");

    uint8_t found = 0;
    // Mode 0 replaces the list: an empty folder leaves found at 0, the list untouched and no
    // replacement recorded.
    list.AddFolder(P("empty"), false, found, 0, failures);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(list.songCount(), 1);
    EXPECT_EQ(host.replaced, 0);

    found = 0;
    // A folder holding only a text file sets found to 1 and clears the list although no song is
    // added, counted once in host.replaced.
    list.AddFolder(P("texts"), false, found, 0, failures);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(list.songCount(), 0);
    EXPECT_EQ(host.replaced, 1);
}

TEST_F(SongListTest, AddFolderOrderRecursionAndAppendMode) {
    Song("top/b.mp3");
    Song("top/A.mp3");
    Song("top/sub/c.mp3");
    Song("top/sub/deeper/d.mp3");
    Write("top/bad.mp3", "junk");
    // top/sub/loop points back at top; the walk must end and still list each song once.
    fs::create_directory_symlink(P("top"), P("top/sub/loop"));  // a cycle
    Song("first.mp3");
    list.AddPath(P("first.mp3"), failures);

    uint8_t found = 0;
    // Mode 1 appends after first.mp3: firstNewIndex marks where the new songs start and
    // appendStarts counts one append. found ends at 2 here, with songs added, against 1 below for
    // a folder with entries but no song.
    list.AddFolder(P("top"), true, found, 1, failures);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(list.firstNewIndex, 1);
    EXPECT_EQ(host.appendStarts, 1);
    // Byte order of names: "A.mp3" < "b.mp3" < "bad.mp3" < "sub".
    EXPECT_THAT(list.songPaths, ElementsAre(P("first.mp3"), P("top/A.mp3"), P("top/b.mp3"),
                                            P("top/sub/c.mp3"), P("top/sub/deeper/d.mp3")));
    // The bad file is reported by its file name alone.
    EXPECT_EQ(failures, "\nbad.mp3");

    // Without recursion only the folder's own files count; a folder with only subfolders
    // still counts as holding entries.
    list.Clear();
    found = 0;
    list.AddFolder(P("top/sub"), false, found, 1, failures);
    EXPECT_THAT(list.songPaths, ElementsAre(P("top/sub/c.mp3")));
    EXPECT_EQ(found, 2);
    found = 0;
    Song("onlysub/inner/e.mp3");
    list.AddFolder(P("onlysub"), false, found, 1, failures);
    EXPECT_EQ(found, 1);

    // A folder that cannot be read is skipped (root reads everything: nothing to check then).
    if (::geteuid() != 0) {
        Song("locked/x.mp3");
        fs::permissions(P("locked"), fs::perms::none);
        found = 0;
        list.AddFolder(P("locked"), true, found, 1, failures);
        EXPECT_EQ(found, 0);
    }
}

TEST_F(SongListTest, AddFolderStopsAtTheLimitWithoutMessage) {
    CMp3Info filler;
    // 998 fillers leave a single place.
    for (int i = 0; i < 998; ++i) {
        filler.path = "/nowhere/" + std::to_string(i) + ".mp3";
        list.AppendSong(filler);
    }
    Song("f/a.mp3");
    Song("f/b.mp3");
    Song("f/sub/c.mp3");
    uint8_t found = 0;
    list.AddFolder(P("f"), true, found, 1, failures);
    EXPECT_EQ(list.songCount(), 999);
    // The folder's own files come first in byte order, so f/a.mp3 takes the last place while
    // f/b.mp3 and f/sub/c.mp3 are dropped without a message.
    EXPECT_EQ(list.songPaths.back(), P("f/a.mp3"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(SongListTest, RebuildAllTextsUsesCurrentInfoAndKeepsTextsOfVanishedFiles) {
    Write("a.mp3", "ok:10:Alpha");
    Write("b.mp3", "ok:20:Beta");
    Write("c.mp3", "ok:30:Gamma");
    for (const char* p : {"a.mp3", "b.mp3", "c.mp3"}) list.AddPath(P(p), failures);
    // Song 1 is marked current, so its text comes from the passed record with title Edited rather
    // than from its file.
    list.currentIndex = 1;
    CMp3Info current;
    current.path = P("b.mp3");
    current.lengthSeconds = 20;
    current.v2Title = "Edited";
    fs::remove(P("c.mp3"));

    // The new format applies to every song still on disk. c.mp3 is gone, so it keeps its earlier
    // text, and RebuildAllTexts returns 1 here.
    list.SetMusicinfo("[%ti]");
    EXPECT_EQ(list.RebuildAllTexts(current), 1);
    EXPECT_THAT(list.songTexts, ElementsAre("  0:10  [Alpha]", "  0:20  [Edited]", "  0:30   - Gamma"));
    EXPECT_EQ(list.songCount(), 3);
    // The vanished song stays listed, and its 30 seconds still count toward 60.
    EXPECT_EQ(list.totalSeconds, 60);
}

TEST_F(SongListTest, MusicinfoIsCutAt499BytesAtACharacter) {
    // 498 bytes plus the three-byte 曲 exceed 499, so the cut falls before 曲 and drops %ti with it,
    // leaving no token bits set. %fn alone sets bit 64.
    list.SetMusicinfo(std::string(498, 'x') + "曲%ti");
    EXPECT_EQ(list.musicinfo(), std::string(498, 'x'));
    EXPECT_EQ(list.musicinfoFlags(), 0);
    list.SetMusicinfo("%fn");
    EXPECT_EQ(list.musicinfoFlags(), 64);
}

TEST_F(SongListTest, V1GenrePresetReachesTheAnalyzer) {
    std::vector<uint8_t> seen;
    // The analyzer becomes a wrapper that records the v1Genre preset of each record before passing
    // it to FakeAnalyze.
    list.SetAnalyzer([&](CMp3Info& r, const std::string& p, TagReadLevel level) {
        EXPECT_EQ(level, TagReadLevel::Basic);
        seen.push_back(r.v1Genre);
        return FakeAnalyze(r, p, level);
    });
    Song("a.mp3");
    list.AddPath(P("a.mp3"), failures);
    list.v1genre = 1;
    list.AddPath(P("a.mp3"), failures);
    // With v1genre at its starting value the record arrives preset to kV1GenreReset; after setting
    // it to 1, it arrives as kV1GenreNone.
    EXPECT_THAT(seen, ElementsAre(CMp3Info::kV1GenreReset, CMp3Info::kV1GenreNone));
}

}  // namespace
