/*
 * Checks how playlists are written. M3uLineFor picks each song's line: relative to the playlist's
 * folder when asked and the song lies beneath it by bytes, and absolute otherwise. A relative line
 * that could be misread gets "./" in front, and a path holding a line break or not in UTF-8
 * becomes a file URI. SaveM3u writes those lines with CRLF endings, returning 0 on success and 1
 * on failure.
 */
#include "SongListFixture.h"
#include "mp3/TextCodec.h"
#include "songlist/M3uPathUri.h"
#include "songlist/M3uWriter.h"

namespace {

using ::testing::ElementsAre;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(M3uWriter, LineForEachPathForm) {
    struct Case {
        const char* song;
        const char* playlist;
        bool relative;
        std::string expected;
    } cases[] = {
        {"/music/rock/a.mp3", "/music/list.m3u", true, "rock/a.mp3"},
        {"/music/x.mp3", "/music/list.m3u", true, "x.mp3"},
        {"/other/b.mp3", "/music/list.m3u", true, "/other/b.mp3"},
        {"/Music/x.mp3", "/music/list.m3u", true, "/Music/x.mp3"},     // byte comparison
        {"/musicx/a.mp3", "/music/list.m3u", true, "/musicx/a.mp3"},   // the folder, not a prefix
        {"/music/rock/a.mp3", "/music/list.m3u", false, "/music/rock/a.mp3"},
        {"/music/a.mp3", "list.m3u", true, "/music/a.mp3"},
        {"/music/a\nb.mp3", "/music/list.m3u", true, "file:///music/a%0Ab.mp3"},
        // Not UTF-8 (CP932 "曲"): a URI keeps the playlist UTF-8, relative writing or not.
        {"/music/\x8B\xC8.mp3", "/music/list.m3u", false, "file:///music/%8B%C8.mp3"},
        {"/music/\x8B\xC8.mp3", "/music/list.m3u", true, "file:///music/%8B%C8.mp3"},
        {"/music/曲.mp3", "/music/list.m3u", false, "/music/曲.mp3"},
        // Relative lines the reader would take for a comment, a Windows path or a URI.
        {"/music/#x.mp3", "/music/list.m3u", true, "./#x.mp3"},
        {"/music/C:x.mp3", "/music/list.m3u", true, "./C:x.mp3"},
        {"/music/\\x.mp3", "/music/list.m3u", true, "./\\x.mp3"},
        {"/music/\xEF\xBB\xBFx.mp3", "/music/list.m3u", true, "./\xEF\xBB\xBFx.mp3"},
        {"/music/file:/x.mp3", "/music/list.m3u", true, "file:/x.mp3"},
        {"/music/a#.mp3", "/music/list.m3u", true, "a#.mp3"},
        {"/#x.mp3", "/music/list.m3u", false, "/#x.mp3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(M3uLineFor(c.song, c.playlist, c.relative), c.expected) << c.song << " in " << c.playlist;
    }
    // The relative setting flips only when asked: 0 stays 0 without the flag, and with it 0
    // becomes 1 and 1 becomes 0.
    EXPECT_EQ(M3uRelativeSwitch(0, false), 0);
    EXPECT_EQ(M3uRelativeSwitch(0, true), 1);
    EXPECT_EQ(M3uRelativeSwitch(1, true), 0);
}

TEST(M3uWriter, FileUriRoundTripAndRejects) {
    // A space, a percent sign, CR, LF and a high byte all survive the trip.
    const std::string odd = "/a b/%x\r\n\xff.mp3";
    EXPECT_EQ(FileUriToPath(PathToFileUri(odd)), odd);
    EXPECT_EQ(FileUriToPath("file://localhost/a%20b"), "/a b");
    // Only an empty or localhost host is accepted; a cut-off escape and a plain path give no path.
    EXPECT_EQ(FileUriToPath("file://server/a"), std::nullopt);
    EXPECT_EQ(FileUriToPath("file:///a%2"), std::nullopt);
    EXPECT_EQ(FileUriToPath("/plain/path"), std::nullopt);
}

TEST_F(SongListTest, SaveM3uWritesCrlfLinesAndLoadsBack) {
    for (const char* p : {"list/in.mp3", "list/sub/deep.mp3", "out/far.mp3", "list/new\nline.mp3",
                          "list/#x.mp3", "list/\x8B\xC8|.mp3", "list/C:\\y.mp3"}) {
        list.AddPath(Song(p), failures);
    }
    const std::string playlist = P("list/saved.m3u");
    // Mode 1 writes relative lines. in.mp3 and sub/deep.mp3 sit below list/ while far.mp3 lies
    // outside it. The line-break and non-UTF-8 names become URIs, and the two names that could be
    // misread get ./.
    ASSERT_EQ(list.SaveM3u(playlist, 1), 0);
    EXPECT_EQ(ReadAll(playlist), "in.mp3\r\nsub/deep.mp3\r\n" + P("out/far.mp3") + "\r\n" +
                                     PathToFileUri(P("list/new\nline.mp3")) + "\r\n./#x.mp3\r\n" +
                                     PathToFileUri(P("list/\x8B\xC8|.mp3")) + "\r\n./C:\\y.mp3\r\n");
    EXPECT_TRUE(text::IsValidUtf8(ReadAll(playlist)));
    const std::string lastlist = P("lastlist.m3u");
    ASSERT_EQ(list.SaveM3u(lastlist, 0), 0);

    const std::vector<std::string> saved = list.songPaths;
    // Both playlists load back to the saved paths in the same order, without failures.
    for (const std::string& pl : {playlist, lastlist}) {
        list.Clear();
        list.AddPath(pl, failures);
        EXPECT_EQ(list.songPaths, saved) << pl;
    }
    EXPECT_EQ(failures, "");
    // Only the two playlists: no temporary file is left beside them.
    std::vector<std::string> names;
    // saved.m3u sits inside list/, so the top level holds only lastlist.m3u and the two song
    // folders.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("lastlist.m3u", "list", "out"));
}

TEST_F(SongListTest, SaveM3uEmptyListAndFailures) {
    const std::string playlist = Write("old.m3u", "old contents\r\n");
    // Saving an empty list still succeeds and leaves the old file empty.
    ASSERT_EQ(list.SaveM3u(playlist, 0), 0);
    EXPECT_EQ(ReadAll(playlist), "");

    list.AddPath(Song("a.mp3"), failures);
    // A missing folder, a path that is a directory and an empty name each fail with 1, and the
    // directory is left in place.
    EXPECT_EQ(list.SaveM3u(P("no/such/folder/x.m3u"), 0), 1);
    fs::create_directories(P("adir.m3u"));
    EXPECT_EQ(list.SaveM3u(P("adir.m3u"), 0), 1);
    EXPECT_TRUE(fs::is_directory(P("adir.m3u")));
    EXPECT_EQ(list.SaveM3u("", 0), 1);
}

}  // namespace
