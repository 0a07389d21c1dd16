/*
 * Tests the expansion of %1/%2 tokens into a name, using a CMp3Info's ID3v1 or ID3v2 fields. It
 * also tests renaming a song file to such a name. RenamedPath keeps the folder and the old
 * extension. RenameSongFile refuses forbidden characters, empty names and names already taken, and
 * never overwrites another file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "WriterTestFiles.h"
#include "mp3/NameFormat.h"

using namespace writertest;

namespace {

// The v1 and v2 fields hold different values, so each expansion shows which tag a token read. The
// v1 artist contains a '/' for the forbidden-character case.
CMp3Info Fields() {
    CMp3Info f;
    f.v1Title = "Song";
    f.v1Artist = "AC/DC";
    f.v1Album = "Al";
    f.v1Year = "1999";
    f.v1Comment = "c1";
    f.v1Track = 7;
    f.v2Title = "abc";
    f.v2Artist = "アーティスト";
    f.v2Album = "al2";
    f.v2Year = "2001";
    f.v2Comment = "c2";
    f.v2Track = "5";
    f.v2Composer = "comp";
    f.v2OrigArtist = "orig";
    f.v2Copyright = "(c)";
    f.v2Url = "url";
    f.v2EncodedBy = "enc";
    return f;
}

TEST(ExpandNameFormat, ReplacesTheFirstOccurrenceOfEachToken) {
    const std::pair<const char*, const char*> cases[] = {
        {"%1tr3 - %1ti", "007 - Song"},
        {"%1tr2 %2ti", "07 abc"},
        {"%2tr2 %2ti", "05 abc"},
        {"%2tr %2ti", "5 abc"},       // no digit: no padding, the space stays
        {"%1tr0", "7"},
        {"%1tr", "7"},                // token at the very end
        {"%2ar - %2al (%2ye)", "アーティスト - al2 (2001)"},
        {"%2sa%2or%2co%2ur%2en%2cm%1cm%1al%1ye", "comporig(c)urlencc2c1Al1999"},
        {"%2ti %2ti", "abc %2ti"},    // only the first occurrence
        {"%1TI", "%1TI"},             // case-sensitive
        {"plain", "plain"},
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(ExpandNameFormat(pattern, Fields()), expected) << pattern;
    }
    CMp3Info longTrack = Fields();
    // A v2 track that is not a plain number comes back whole, unpadded and unshortened.
    longTrack.v2Track = "3/12";
    EXPECT_EQ(ExpandNameFormat("%2tr2", longTrack), "3/12");
}

TEST(RenameSongFile, NamesPathsAndForbiddenCharacters) {
    EXPECT_EQ(RenamedPath("/music/a b/old.MP3", "007 - Song"), "/music/a b/007 - Song.MP3");
    EXPECT_EQ(RenamedPath("/music/x.y/noext", "n"), "/music/x.y/n");
    EXPECT_EQ(RenamedPath("old.mp3", "n"), "n.mp3");
    for (const char* bad : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"}) {
        EXPECT_TRUE(HasForbiddenNameChar(bad)) << bad;
    }
    EXPECT_FALSE(HasForbiddenNameChar("日本語 - 'ok' (1).x"));
}

TEST(RenameSongFile, RenamesButNeverReplaces) {
    TempDir dir;
    const std::string oldPath = dir.file("old.mp3");
    WriteAll(oldPath, "audio");
    WriteAll(dir.file("taken.mp3"), "other");
    std::string newPath;

    // "%1ar" expands to "AC/DC", whose '/' makes the rename ForbiddenChar.
    EXPECT_EQ(RenameSongFile(oldPath, ExpandNameFormat("%1ar", Fields()), newPath), RenameResult::ForbiddenChar);
    EXPECT_EQ(RenameSongFile(oldPath, "", newPath), RenameResult::EmptyName);
    // An existing target gives Failed instead of being replaced, and both files keep their
    // contents.
    EXPECT_EQ(RenameSongFile(oldPath, "taken", newPath), RenameResult::Failed);
    EXPECT_EQ(ReadAll(dir.file("taken.mp3")), "other");
    EXPECT_EQ(ReadAll(oldPath), "audio");
    EXPECT_EQ(RenameSongFile(dir.file("missing.mp3"), "x", newPath), RenameResult::Failed);

    ASSERT_EQ(RenameSongFile(oldPath, "007 - Song", newPath), RenameResult::Ok);
    EXPECT_EQ(newPath, dir.file("007 - Song.mp3"));
    EXPECT_EQ(ReadAll(newPath), "audio");
    struct stat st;
    // After an Ok rename, the old path no longer exists.
    EXPECT_NE(stat(oldPath.c_str(), &st), 0);
}

}  // namespace
