/*
 * Checks how a song's list text is built from a CMp3Info record and a musicinfo format.
 * ParseMusicinfo turns a format into token bits, and BuildSongText uses those bits to choose v2
 * tags, v1 tags or the file name. The helpers ReplaceAt, FileNameOf, SongTextWithoutTime and
 * DisplayText are tested on their own.
 */
#include <gtest/gtest.h>

#include "songlist/SongText.h"

namespace {

struct TextCase {
    const char* name;
    const char* format;
    CMp3Info record;
    const char* expected;
};

CMp3Info Song(uint32_t seconds) {
    CMp3Info r;
    r.path = "/music/dir/song.mp3";
    r.lengthSeconds = seconds;
    return r;
}

// Returns a copy of r with one member set through a member pointer, so cases can stack edits on a
// shared base record.
CMp3Info With(CMp3Info r, auto CMp3Info::*field, auto value) {
    r.*field = value;
    return r;
}

std::vector<TextCase> Cases() {
    // 185 seconds gives the "  3:05" prefix of most expected texts.
    const CMp3Info s = Song(185);
    const CMp3Info v2AT = With(With(s, &CMp3Info::v2Artist, std::string("A")), &CMp3Info::v2Title, std::string("T"));
    const CMp3Info v1BU = With(With(s, &CMp3Info::v1Artist, std::string("B")), &CMp3Info::v1Title, std::string("U"));
    // As the cases show, v2 fields are used when any v2 field named by the format is set, v1
    // fields when any named v1 field is, and the file name otherwise; each token is replaced at
    // its first occurrence only.
    return {
        {"v2 artist and title", "%ar - %ti", v2AT, "  3:05  A - T"},
        {"v2 title only, artist empty", "%ar - %ti", With(s, &CMp3Info::v2Title, std::string("T")), "  3:05   - T"},
        {"v2 wins over v1", "%ar - %ti", With(v1BU, &CMp3Info::v2Title, std::string("T")), "  3:05   - T"},
        {"v1 when v2 has none of the fields", "%ar - %ti", v1BU, "  3:05  B - U"},
        {"v2 field outside the format does not count", "%ar - %ti", With(v1BU, &CMp3Info::v2Album, std::string("X")), "  3:05  B - U"},
        {"no tags: file name", "%ar - %ti", s, "  3:05  song.mp3"},
        {"%fn alone with tags", "%fn", v2AT, "  3:05  song.mp3"},
        {"[%fn] without tags", "[%fn]", s, "  3:05  [song.mp3]"},
        {"v1 track 0 written as 0", "%tr. %ti", With(s, &CMp3Info::v1Title, std::string("U")), "  3:05  0. U"},
        {"v1 track alone makes the v1 test pass", "%tr", With(s, &CMp3Info::v1Track, uint8_t{7}), "  3:05  7"},
        {"v2 track is text", "%tr/%al", With(s, &CMp3Info::v2Track, std::string("3/12")), "  3:05  3/12/"},
        {"second occurrence stays", "%ti %ti", With(s, &CMp3Info::v2Title, std::string("T")), "  3:05  T %ti"},
        {"format without tokens: file name", "just text", v2AT, "  3:05  song.mp3"},
        {"every token", "%ti|%ar|%al|%ye|%co|%tr|%fn",
         With(With(With(v2AT, &CMp3Info::v2Album, std::string("L")), &CMp3Info::v2Year, std::string("1999")),
              &CMp3Info::v2Comment, std::string("C")),
         "  3:05  T|A|L|1999|C||song.mp3"},
        {"value holding a token is not replaced again", "%ti - %ar",
         With(v2AT, &CMp3Info::v2Title, std::string("50%arms")), "  3:05  50%arms - A"},
        {"zero seconds", "%ar - %ti", With(Song(0), &CMp3Info::v2Title, std::string("T")), "  0:00   - T"},
        {"file name that is not UTF-8 shows U+FFFD per bad byte", "%fn",
         With(s, &CMp3Info::path, std::string("/m/\x8B\xC8\xFF.mp3")), "  3:05  \uFFFD\uFFFD\uFFFD.mp3"},
        {"1000 minutes widen the time field", "%ti", With(Song(60000), &CMp3Info::v2Title, std::string("T")), "1000:00  T"},
    };
}

TEST(SongText, BuildSongTextTable) {
    for (const TextCase& c : Cases()) {
        EXPECT_EQ(BuildSongText(c.record, c.format, ParseMusicinfo(c.format)), c.expected) << c.name;
    }
}

TEST(SongText, ParseMusicinfoSetsTheBitsOfTheTokensPresent) {
    // %ti is bit 1, %ar bit 2 and %fn bit 64, and all seven tokens together give 127. Tokens match
    // only in lower case and without spaces.
    EXPECT_EQ(ParseMusicinfo("%ar - %ti"), 3);
    EXPECT_EQ(ParseMusicinfo("%ti%ar%al%ye%co%tr%fn"), 127);
    EXPECT_EQ(ParseMusicinfo("[%fn] %fn"), 64);
    EXPECT_EQ(ParseMusicinfo("%TI %t i"), 0);
}

TEST(SongText, ReplaceAtCutsThreeBytes) {
    // ReplaceAt drops the three bytes at the position and inserts the value; a position past the
    // end appends.
    EXPECT_EQ(ReplaceAt("a%tib", "XY", 1), "aXYb");
    EXPECT_EQ(ReplaceAt("a%ti", "", 1), "a");
    EXPECT_EQ(ReplaceAt("ab", "Z", 5), "abZ");
}

TEST(SongText, FileNameAndTextWithoutTime) {
    EXPECT_EQ(FileNameOf("/a/b/c.mp3"), "c.mp3");
    EXPECT_EQ(FileNameOf("c.mp3"), "c.mp3");
    EXPECT_EQ(FileNameOf("/a/"), "");
    // SongTextWithoutTime drops the time field, however wide it is, and the two spaces after it.
    EXPECT_EQ(SongTextWithoutTime("  3:05  A - T"), "A - T");
    EXPECT_EQ(SongTextWithoutTime("1000:00  T"), "T");
    EXPECT_EQ(SongTextWithoutTime("  0:00  "), "");
}

}  // namespace

// Every byte that is not part of a valid UTF-8 sequence becomes one U+FFFD, including overlong
// forms, surrogates and values above U+10FFFF.
TEST(SongText, DisplayTextKeepsValidUtf8AndReplacesEveryOtherByte) {
    struct Case { std::string bytes; std::string shown; };
    const Case cases[] = {
        {"plain 曲 🎵", "plain 曲 🎵"},
        {"\x8B\xC8.mp3", "\uFFFD\uFFFD.mp3"},           // CP932 "曲"
        {"a\xE6\x9B", "a\uFFFD\uFFFD"},                 // character cut by the end
        {"\xC0\xAF", "\uFFFD\uFFFD"},                   // overlong "/"
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},         // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.bytes), c.shown) << c.bytes;
}
