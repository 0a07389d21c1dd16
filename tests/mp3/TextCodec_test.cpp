#include "mp3/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct Cp932Case {
    const char* name;
    std::string cp932;
    std::string utf8;
};

// Byte pairs in both directions: ASCII, kana, the wave dash and fullwidth tilde that
// Windows maps differently from JIS, NEC and IBM extension rows, half-width kana.
const Cp932Case kRoundTrip[] = {
    {"ascii", "Hello, World~\\", "Hello, World~\\"},
    {"hiragana", "\x82\xa0\x82\xa2", "あい"},
    {"wave dash", "\x81\x60", "\xef\xbd\x9e"},
    {"minus sign", "\x81\x7c", "\xef\xbc\x8d"},
    {"circled one", "\x87\x40", "①"},
    {"ibm extension", "\xfa\x40", "ⅰ"},
    {"halfwidth kana", "\xb1", "ｱ"},
    {"kanji and ascii", "\x93\xfa\x96\x7b abc", "日本 abc"},
};

TEST(TextCodec, Cp932RoundTripsEveryCharacterClass) {
    for (const auto& c : kRoundTrip) {
        EXPECT_EQ(text::Cp932ToUtf8(c.cp932), c.utf8) << c.name;
        std::string back;
        EXPECT_TRUE(text::Utf8ToCp932(c.utf8, back)) << c.name;
        EXPECT_EQ(back, c.cp932) << c.name;
    }
}

TEST(TextCodec, InvalidCp932BytesBecomeReplacementCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"\x80", "\xef\xbf\xbd"},                       // undefined single byte
        {"a\x82", "a\xef\xbf\xbd"},                     // lead byte at the end
        {"\xff\x82\xa0", "\xef\xbf\xbd\xe3\x81\x82"},   // next character still decodes
        {"x\0y"s, "x\0y"s},                             // NUL passes through
    };
    for (const auto& c : cases) EXPECT_EQ(text::Cp932ToUtf8(c.in), c.out);
}

TEST(TextCodec, Utf8WithoutCp932FormReportsLossAndWritesQuestionMark) {
    std::string out;
    EXPECT_FALSE(text::Utf8ToCp932("a€b😀c", out));
    EXPECT_EQ(out, "a?b?c");
    EXPECT_FALSE(text::FitsCp932("é"));
    EXPECT_TRUE(text::FitsCp932("日本語"));
    EXPECT_EQ(text::Utf8ToCp932Lossy("\xff" "a"), "?a");  // invalid UTF-8 byte
}

TEST(TextCodec, Utf16BothByteOrdersAndSurrogates) {
    const struct {
        std::string le;  // little-endian bytes
        std::string utf8;
    } cases[] = {
        {"A\0B\0"s, "AB"},
        {"\x42\x30"s, "あ"},
        {"\x3d\xd8\x00\xde"s, "😀"},        // surrogate pair
        {"\x00\xdc" "A\0"s, "\xef\xbf\xbd" "A"},   // lone low surrogate
        {"\x3d\xd8"s, "\xef\xbf\xbd"},      // high surrogate at the end
        {"A\0B"s, "A\xef\xbf\xbd"},         // odd trailing byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::Utf16ToUtf8(c.le, false), c.utf8);
        std::string be = c.le;
        for (size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
        EXPECT_EQ(text::Utf16ToUtf8(be, true), c.utf8);
    }
    EXPECT_EQ(text::Utf8ToUtf16("Aあ😀", false), "A\0\x42\x30\x3d\xd8\x00\xde"s);
    EXPECT_EQ(text::Utf8ToUtf16("Aあ", true), "\0A\x30\x42"s);
}

TEST(TextCodec, Utf8Validation) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},         {"abc", true},          {"日本", true},
        {"😀", true},       {"\xef\xbf\xbd", true}, {"\x82\xa0", false},
        {"\xc0\xaf", false} /* overlong */,         {"\xed\xa0\x80", false} /* surrogate */,
        {"\xf4\x90\x80\x80", false} /* > U+10FFFF */, {"\xe3\x81", false} /* truncated */,
    };
    for (const auto& c : cases) EXPECT_EQ(text::IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(text::DecodeLegacyText("日本"), "日本");
    EXPECT_EQ(text::DecodeLegacyText("\x93\xfa\x96\x7b"), "日本");
}

TEST(TextCodec, Latin1MapsEachByteToItsCodePoint) {
    EXPECT_EQ(text::Latin1ToUtf8("caf\xe9 \xff"), "café ÿ");
}

TEST(TextCodec, CutsNeverSplitACharacter) {
    EXPECT_EQ(text::CutUtf8("aあい", 3), "a");
    EXPECT_EQ(text::CutUtf8("aあい", 4), "aあ");
    EXPECT_EQ(text::CutUtf8("abc", 10), "abc");
    EXPECT_EQ(text::CutUtf8("あ", 0), "");
    EXPECT_EQ(text::CutCp932("a\x82\xa0\x82\xa2", 2), "a");
    EXPECT_EQ(text::CutCp932("a\x82\xa0\x82\xa2", 3), "a\x82\xa0");
    EXPECT_EQ(text::CutCp932("\xb1\xb2\xb3", 2), "\xb1\xb2");  // half-width kana are single bytes
    // A trail byte in the ASCII range is not mistaken for a character start.
    EXPECT_EQ(text::CutCp932("\x83\x5c" "a", 1), "");
    EXPECT_EQ(text::CutCp932("\x83\x5c" "a", 2), "\x83\x5c");
}

}  // namespace
