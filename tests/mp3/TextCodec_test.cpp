#include "mp3/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>

#include <string>
#include <string_view>
#include <vector>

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

// Legacy texts of one tag and the code page they show. Ambiguities and what wins:
// - Valid UTF-8 wins over CP932 and Windows-1252: CP932 or Latin-1 bytes that happen to form
//   UTF-8 (a kanji E3 81 then the half-width kana B1 is also UTF-8 "ぱ") read as UTF-8. Such
//   byte strings are rare in real text; UTF-8 written under encoding 0 is common.
// - Most Latin-1 words are no CP932 at all: é at the end or before a space (E9 20), and the
//   small letters ð..ù (F0..F9, user-defined CP932) are decisive.
// - Some are CP932 as well ("Ça" is ﾇa, "©2001" is ｩ2001, "Amélie" is Am駘ie, "Don’t" is
//   Don稚). A lone half-width kana, a run of them between Latin letters, or a double-byte
//   character whose second byte is a Latin letter with a letter right before or after it,
//   counts as chance; Japanese wins only with more characters of its own than chance ones,
//   so a tie ("Don’t 恋") goes to Windows-1252.
// - The price: a tag whose only Japanese is one kanji with a Latin-letter second byte written
//   against Latin letters ("DJ土"), or one lone half-width kana ("ｱ"), reads as Windows-1252.
//   The override setting fixes such tags.
// - Latin-1 that still reads as Japanese: runs of accented capitals or signs not between
//   Latin letters ("ÀÉ ", "»¿"), and double-byte pairs not inside a Latin word.
// - One tag holding both CP932 and Latin-1 texts cannot be read right in one code page; the
//   Latin-1 text is no CP932, so Windows-1252 wins and the Japanese text shows as Latin letters.
struct DetectCase {
    const char* name;
    std::vector<std::string> texts;
    text::LegacyText kind;
    std::vector<std::string> utf8;  // each text decoded in that code page
};

using K = text::LegacyText;

const DetectCase kDetect[] = {
    {"empty tag", {}, K::Ascii, {}},
    {"ascii", {"Let It Be", "The Beatles", ""}, K::Ascii, {"Let It Be", "The Beatles", ""}},
    // CP932 Japanese titles.
    {"kanji and hiragana", {"\x93\xfa\x96{\x8c\xea\x82\xcc\x8b\xc8\x96\xbc"}, K::Cp932, {"日本語の曲名"}},
    {"hiragana", {"\x82\xb3\x82\xad\x82\xe7"}, K::Cp932, {"さくら"}},
    {"katakana, Latin-letter second bytes", {"\x83n\x83i\x83~\x83Y\x83L"}, K::Cp932, {"ハナミズキ"}},
    {"kanji only", {"\x8ft\x89\xc4\x8fH\x93~"}, K::Cp932, {"春夏秋冬"}},
    {"one kanji alone", {"\x93y"}, K::Cp932, {"土"}},
    {"half-width kana", {"\xbb\xb8\xd7 \xc1\xd9"}, K::Cp932, {"ｻｸﾗ ﾁﾙ"}},
    {"half-width voiced kana", {"\xb6\xde\xdd\xc0\xde\xd1"}, K::Cp932, {"ｶﾞﾝﾀﾞﾑ"}},
    {"full-width letters", {"\x82`\x82" "a\x82" "b\x82P\x82Q\x82R"}, K::Cp932, {"ＡＢＣ１２３"}},
    {"ascii and Japanese in one text",
     {"Mr.Children \x96\xbc\x82\xe0\x82\xc8\x82\xab\x8e\x8d"}, K::Cp932, {"Mr.Children 名もなき詩"}},
    {"a kanji against a Latin letter", {"C\x90\xfc\x8f\xe3\x82\xcc\x83" "A\x83\x8a\x83" "A"}, K::Cp932,
     {"C線上のアリア"}},
    {"Japanese title, ascii artist", {"\x82\xb3\x82\xad\x82\xe7", "Ikimono", "1999"}, K::Cp932,
     {"さくら", "Ikimono", "1999"}},
    {"NEC row", {"\x87@"}, K::Cp932, {"①"}},
    {"katakana second byte before a kanji", {"\x83" "A\x93y"}, K::Cp932, {"ア土"}},
    // Western names in Latin-1 and Windows-1252.
    {"Beyonce", {"Beyonc\xe9"}, K::Windows1252, {"Beyoncé"}},
    {"Bjork", {"Bj\xf6rk"}, K::Windows1252, {"Björk"}},
    {"Motorhead", {"Mot\xf6rhead"}, K::Windows1252, {"Motörhead"}},
    {"Sigur Ros", {"Sigur R\xf3s"}, K::Windows1252, {"Sigur Rós"}},
    {"Manana", {"Ma\xf1" "ana"}, K::Windows1252, {"Mañana"}},
    {"Deja vu", {"D\xe9j\xe0 vu"}, K::Windows1252, {"Déjà vu"}},
    {"Ca, also CP932 half-width kana", {"\xc7" "a"}, K::Windows1252, {"Ça"}},
    {"Amelie, also CP932 kanji", {"Am\xe9lie"}, K::Windows1252, {"Amélie"}},
    {"Sao Paulo, also CP932", {"S\xe3o Paulo"}, K::Windows1252, {"São Paulo"}},
    {"Strasse, also CP932", {"Stra\xdf" "e"}, K::Windows1252, {"Straße"}},
    {"elan at word start, also CP932", {"\xe9lan"}, K::Windows1252, {"élan"}},
    {"Creme brulee, also CP932", {"Cr\xe8me br\xfbl\xe9" "e"}, K::Windows1252, {"Crème brûlée"}},
    {"curly apostrophe, also CP932", {"Don\x92t Stop"}, K::Windows1252, {"Don’t Stop"}},
    {"ligature at word start, also CP932", {"\x8cuvre"}, K::Windows1252, {"Œuvre"}},
    {"curly quotes", {"\x93Yes\x94"}, K::Windows1252, {"“Yes”"}},
    {"euro sign", {"\x80" "5"}, K::Windows1252, {"€5"}},
    {"copyright sign, also CP932", {"\xa9" "2001 Label", "Rock"}, K::Windows1252, {"©2001 Label", "Rock"}},
    {"guillemets, also CP932", {"\xab" "Oui\xbb"}, K::Windows1252, {"«Oui»"}},
    {"two accented capitals in a word, also CP932", {"GR\xd6\xdf" "E"}, K::Windows1252, {"GRÖßE"}},
    {"undefined bytes kept as C1 controls", {"\x81\x8d\x8f\x90\x9d"}, K::Windows1252,
     {"\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"}},
    {"user-defined CP932 character", {"\xf0@"}, K::Windows1252, {"ð@"}},
    {"tie goes to Windows-1252", {"Don\x92t \x97\xf6"}, K::Windows1252, {"Don’t —ö"}},
    {"CP932 title, Latin-1 artist", {"\x82\xb3\x82\xad\x82\xe7", "Beyonc\xe9"}, K::Windows1252,
     {"‚³‚­‚ç", "Beyoncé"}},
    // UTF-8 under encoding 0.
    {"utf-8 Japanese", {"日本語", "abc"}, K::Utf8, {"日本語", "abc"}},
    {"utf-8 Latin", {"Beyoncé", "Björk"}, K::Utf8, {"Beyoncé", "Björk"}},
    {"utf-8 beside Latin-1 is not utf-8", {"Beyoncé", "Bj\xf6rk"}, K::Windows1252, {"BeyoncÃ©", "Björk"}},
};

TEST(TextCodec, LegacyTextOfATagIsDecidedOverAllItsTexts) {
    for (const auto& c : kDetect) {
        const std::vector<std::string_view> views(c.texts.begin(), c.texts.end());
        EXPECT_EQ(text::DetectLegacyText(views), c.kind) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(text::DecodeLegacy(c.texts[i], c.kind), c.utf8[i]) << c.name;
        }
    }
}

TEST(TextCodec, ForcedCodePageOverridesTheGuessButNotAscii) {
    const std::vector<std::string_view> latin = {"Am\xe9lie"}, ascii = {"abc"}, jp = {"\x93y"};
    using S = text::LegacyCodepage;
    EXPECT_EQ(text::ResolveLegacyText(S::Auto, latin), K::Windows1252);
    EXPECT_EQ(text::ResolveLegacyText(S::Cp932, latin), K::Cp932);
    EXPECT_EQ(text::ResolveLegacyText(S::Latin1, jp), K::Windows1252);
    EXPECT_EQ(text::ResolveLegacyText(S::Auto, jp), K::Cp932);
    EXPECT_EQ(text::ResolveLegacyText(S::Cp932, ascii), K::Ascii);
    EXPECT_EQ(text::ResolveLegacyText(S::Latin1, ascii), K::Ascii);
}

TEST(TextCodec, Windows1252EncodesEveryByteBackAndReportsWhatDoesNotFit) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    std::string back;
    EXPECT_TRUE(text::EncodeLegacy(text::DecodeLegacy(all, K::Windows1252), K::Windows1252, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(text::DecodeLegacy("\x80\x92\x9f", K::Windows1252), "€’Ÿ");
    const struct {
        std::string utf8, bytes;
        bool fits;
    } cases[] = {
        {"Beyoncé €", "Beyonc\xe9 \x80", true},
        {"日本", "??", false},
        {"a\xc2\x80z", "a?z", false},  // U+0080: byte 80 is the euro sign
        {"a\xff", "a?", false},        // invalid UTF-8
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(text::EncodeLegacy(c.utf8, K::Windows1252, out), c.fits) << c.utf8;
        EXPECT_EQ(out, c.bytes) << c.utf8;
    }
}

}  // namespace

namespace {

// tests/data/legacy/detection.tsv: real titles, artists and albums by language. Each is encoded
// in the code page its users' Windows wrote (CP932 for Japanese, Windows-1252 for the others),
// once whole and once cut at byte 30 the way an ID3v1 field is (possibly inside a character),
// and must be detected and read back as it was typed. The misread rate per language is printed.
TEST(TextCodec, DetectionReadsRealTitlesInEveryLanguage) {
    std::ifstream in(std::string(REDOZ_TESTDATA_DIR) + "/legacy/detection.tsv");
    ASSERT_TRUE(in);
    std::map<std::string, std::pair<int, int>> tally;  // language → rows, misread
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string language = line.substr(0, tab), original = line.substr(tab + 1);
        const K kind = language == "Japanese" ? K::Cp932 : K::Windows1252;
        std::string bytes;
        ASSERT_TRUE(text::EncodeLegacy(original, kind, bytes)) << "not in the code page: " << original;
        ++rows;
        auto& [count, misread] = tally[language];
        ++count;
        bool ok = true;
        const std::string_view whole[] = {bytes};
        const K detected = text::DetectLegacyText(whole);
        if (detected != kind || text::DecodeLegacy(bytes, detected) != original) {
            ADD_FAILURE() << language << ": \"" << original << "\" read as \"" << text::DecodeLegacy(bytes, detected) << "\"";
            ok = false;
        }
        if (bytes.size() > 30) {
            const std::string cut = bytes.substr(0, 30);
            const std::string want = text::DecodeLegacy(text::CutLegacy(bytes, 30, kind), kind);
            const text::LegacyString field[] = {{cut, true}};
            const K cutKind = text::DetectLegacyText(field);
            const bool asciiLeft = std::all_of(cut.begin(), cut.end(), [](char c) { return uint8_t(c) < 0x80; });
            if ((cutKind != kind && !(asciiLeft && cutKind == K::Ascii)) || text::DecodeLegacy(cut, cutKind) != want) {
                ADD_FAILURE() << language << ", cut at 30 bytes: \"" << want << "\" read as \""
                              << text::DecodeLegacy(cut, cutKind) << "\"";
                ok = false;
            }
        }
        if (!ok) ++misread;
    }
    EXPECT_GE(rows, 300);
    for (const auto& [language, counts] : tally) {
        std::cout << "detection " << language << ": " << counts.second << " of " << counts.first << " misread ("
                  << (100.0 * counts.second / counts.first) << " %)\n";
    }
}

}  // namespace

namespace {

// --legacy and the setting name any code page iconv knows that keeps ASCII; the built-in two
// keep their values and other names; the settings' list numbers stay those the ini stores.
TEST(TextCodec, NamedCodePagesParseDecodeEncodeAndCut) {
    using C = text::LegacyCodepage;
    EXPECT_EQ(text::ParseLegacyCodepage("auto"), C::Auto);
    EXPECT_EQ(text::ParseLegacyCodepage("CP932"), C::Cp932);
    EXPECT_EQ(text::ParseLegacyCodepage("windows-31j"), C::Cp932);
    EXPECT_EQ(text::ParseLegacyCodepage("latin1"), C::Latin1);
    EXPECT_EQ(text::ParseLegacyCodepage("cp1252"), C::Latin1);
    for (const char* refused : {"", "no-such-codepage", "UTF-16", "UTF-32", "EBCDIC-US"}) {
        EXPECT_FALSE(text::ParseLegacyCodepage(refused)) << refused;
    }
    struct Case {
        const char* name;
        const char* utf8;
        const char* bytes;
    };
    const Case cases[] = {
        {"gbk", "月亮代表我的心", "\xd4\xc2\xc1\xc1\xb4\xfa\xb1\xed\xce\xd2\xb5\xc4\xd0\xc4"},
        {"big5", "月亮", "\xa4\xeb\xab\x47"},
        {"cp949", "사랑", "\xbb\xe7\xb6\xfb"},
        {"cp1251", "Кино", "\xca\xe8\xed\xee"},
        {"koi8-r", "Кино", "\xeb\xc9\xce\xcf"},
        {"cp1250", "Žluťoučký", "\x8elu\x9dou\xe8k\xfd"},
    };
    for (const Case& c : cases) {
        const auto codepage = text::ParseLegacyCodepage(c.name);
        ASSERT_TRUE(codepage) << c.name;
        EXPECT_GE(uint8_t(*codepage), text::kFirstNamedCodepage) << c.name;
        EXPECT_EQ(text::ParseLegacyCodepage(c.name), codepage) << "the same value each time";
        const auto kind = text::LegacyText(uint8_t(*codepage));
        const std::string_view texts[] = {c.bytes};
        EXPECT_EQ(text::ResolveLegacyText(*codepage, texts), kind) << c.name;
        EXPECT_EQ(text::DecodeLegacy(c.bytes, kind), c.utf8) << c.name;
        std::string back;
        EXPECT_TRUE(text::EncodeLegacy(c.utf8, kind, back)) << c.name;
        EXPECT_EQ(back, c.bytes) << c.name;
    }
    const auto gbk = text::LegacyText(uint8_t(*text::ParseLegacyCodepage("gbk")));
    EXPECT_EQ(text::CutLegacy("\xd4\xc2\xc1\xc1", 3, gbk), "\xd4\xc2");  // not inside 亮
    EXPECT_EQ(text::DecodeLegacy("\xd4\xc2\xc1", gbk), "月");              // a cut character is dropped
    std::string lossy;
    EXPECT_FALSE(text::EncodeLegacy("月 ก", gbk, lossy));  // no Thai in GBK
    EXPECT_EQ(lossy, "\xd4\xc2 ?");
    // The setting's values: the three stored before, then the list's code pages.
    EXPECT_EQ(text::LegacyCodepageOfSetting(0), C::Auto);
    EXPECT_EQ(text::LegacyCodepageOfSetting(1), C::Cp932);
    EXPECT_EQ(text::LegacyCodepageOfSetting(2), C::Latin1);
    EXPECT_EQ(text::LegacyCodepageName(text::LegacyCodepageOfSetting(3)), "GBK");
    EXPECT_EQ(text::LegacyCodepageOfSetting(200), C::Auto);
    EXPECT_EQ(text::SettingCodepages().size(), 16u);
}

}  // namespace
