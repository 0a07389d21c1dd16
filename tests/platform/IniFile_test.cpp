/*
 * Tests IniFile. Parse and Load build a lookup by section and key, with names matched regardless
 * of case, values trimmed and CP932 input decoded, and GetInt reads a leading integer or falls
 * back to a default. WriteValue rewrites one entry of a file on disk while keeping every other
 * line, the line-ending style and the key's spelling. It writes UTF-8 and refuses names or values
 * that could break the line structure or are not UTF-8. The fixture gives each test its own temp
 * folder, named by process id and test name.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Reads the file byte for byte, so line endings and encoding are compared exactly.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
protected:
    // The folder name includes the test name, so the fixture tests do not share files, and the
    // folder is cleared first in case an earlier run left it behind.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("redoz-ini-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// The sample mixes a comment, a section name in different case, a padded key and value, a blank
// line and a second section, all of which the write cases below must keep.
const char* kSample =
    "; settings\n"
    "[Main]\n"
    "  Skin = デフォルト  \n"
    "taskbar=1\n"
    "\n"
    "[hotkey]\n"
    "play=131137\n";

}  // namespace

TEST(IniFileRead, LooksUpSectionAndKeyCaseInsensitivelyAndTrimmed) {
    IniFile ini = IniFile::Parse(kSample);
    struct Case { const char* section; const char* key; std::optional<std::string> want; };
    const Case cases[] = {
        {"main", "skin", "デフォルト"},
        {"MAIN", "TaskBar", "1"},
        {"hotkey", "play", "131137"},
        {"hotkey", "taskbar", std::nullopt},   // key of another section
        {"main", "play", std::nullopt},
        {"absent", "skin", std::nullopt},
        {"main", "; settings", std::nullopt},  // comments are not entries
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.Get(c.section, c.key), c.want) << c.section << "/" << c.key;
}

// GetInt reads an optional sign and leading digits, ignoring surrounding spaces. An empty value
// gives the default, text with no digits gives 0, and a value beyond the int32 range comes back as
// -1 here.
TEST(IniFileRead, IntegersStopAtTheFirstNonDigit) {
    struct Case { const char* value; int32_t want; };
    const Case cases[] = {{"12ab", 12}, {"ab", 0}, {"-20", -20}, {"", 7}, {"  256 ", 256},
                          {"4294967295", -1}, {"+3", 3}};
    for (const Case& c : cases) {
        IniFile ini = IniFile::Parse(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.GetInt("s", "k", 7), c.want) << c.value;
    }
    // An empty document has no section, so the default is returned.
    EXPECT_EQ(IniFile::Parse("").GetInt("s", "k", 7), 7);
}

// Parse recognises these bytes as not UTF-8 and decodes them, and the CRLF ending is not part of
// the value.
TEST(IniFileRead, Cp932FileIsDecoded) {
    // "skin=" + CP932 bytes of デフォルト
    IniFile ini = IniFile::Parse("[main]\r\nskin=\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\r\n");
    EXPECT_EQ(ini.Get("main", "skin"), "デフォルト");
}

// A replaced line is rewritten as key=value with the file's key spelling and without the padding.
// A new key goes after the section's last entry, before the blank line, and a new section goes at
// the end. The file's line ending is kept, and lines ending only in stray CRs count as LF.
TEST_F(IniFileTest, WriteChangesOneValueAndKeepsEveryOtherLine) {
    struct Case { const char* name; std::string before; const char* section; const char* key;
                  const char* value; std::string after; };
    const Case cases[] = {
        {"replace keeps key spelling", kSample, "main", "skin", "blue",
         "; settings\n[Main]\nSkin=blue\ntaskbar=1\n\n[hotkey]\nplay=131137\n"},
        {"new key goes to the end of its section", kSample, "MAIN", "topmost", "1",
         "; settings\n[Main]\n  Skin = デフォルト  \ntaskbar=1\ntopmost=1\n\n[hotkey]\nplay=131137\n"},
        {"new section is appended", kSample, "other", "a", "",
         std::string(kSample) + "[other]\na=\n"},
        {"CRLF file stays CRLF", "[main]\r\nx=1\r\n", "main", "x", "2", "[main]\r\nx=2\r\n"},
        {"CP932 file is written as UTF-8", "; \x83\x65\x83\x58\x83\x67\n[main]\nx=1\n", "main",
         "x", "0", "; テスト\n[main]\nx=0\n"},
        {"file without final newline", "[main]\nx=1", "main", "y", "2", "[main]\nx=1\ny=2\n"},
        {"stray CRs end no line, so an LF file stays LF", "[main]\nx=1\r\r", "main", "y", "2",
         "[main]\nx=1\ny=2\n"},
    };
    for (const Case& c : cases) {
        fs::path p = dir_ / "a.ini";
        WriteAll(p, c.before);
        EXPECT_TRUE(IniFile::WriteValue(p, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ReadAll(p), c.after) << c.name;
    }
}

// WriteValue creates a missing file, and only new.ini remains in the folder, so no temporary file
// from the write is left behind.
TEST_F(IniFileTest, WriteCreatesTheFileAndLeavesNoTemporaryFile) {
    fs::path p = dir_ / "new.ini";
    ASSERT_TRUE(IniFile::WriteValue(p, "main", "skin", "デフォルト"));
    ASSERT_TRUE(IniFile::WriteValue(p, "hotkey", "play", "4294967295"));
    EXPECT_EQ(ReadAll(p), "[main]\nskin=デフォルト\n[hotkey]\nplay=4294967295\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_EQ(IniFile::Load(p).Get("main", "skin"), "デフォルト");
}

// Each rejected case holds a line break, an equals sign in the key, a bracket in the section or
// key, or an empty key, any of which could add or change an entry when the file is read back. The
// file must stay byte for byte the same.
TEST_F(IniFileTest, ALineBreakCannotCreateAnotherEntry) {
    fs::path p = dir_ / "a.ini";
    WriteAll(p, kSample);
    const char* bad[][3] = {{"main", "skin", "x\n[hotkey]\nplay=1"}, {"main", "skin", "x\rset=1"},
                            {"main", "a\nb", "1"}, {"main", "a=b", "1"}, {"ma]in", "a", "1"},
                            {"main\n", "a", "1"}, {"main", "[a", "1"}, {"main", "", "1"}};
    for (auto& b : bad) EXPECT_FALSE(IniFile::WriteValue(p, b[0], b[1], b[2])) << b[1] << b[2];
    EXPECT_EQ(ReadAll(p), kSample);
}

// Bytes that are not valid UTF-8 are refused in the value, the key or the section, so a UTF-8 file
// is never mixed with another encoding.
TEST_F(IniFileTest, TextThatIsNotUtf8IsRefusedSoTheFileStaysUtf8) {
    fs::path p = dir_ / "a.ini";
    WriteAll(p, kSample);
    const char* bad[][3] = {{"main", "startfolder", "/music/\x83\x65\x83\x58"}, {"main", "k\xff", "1"},
                            {"ma\xb1n", "a", "1"}};
    for (auto& b : bad) EXPECT_FALSE(IniFile::WriteValue(p, b[0], b[1], b[2])) << b[1] << b[2];
    EXPECT_EQ(ReadAll(p), kSample);
    EXPECT_EQ(IniFile::Load(p).Get("main", "skin"), "デフォルト");
}

// A missing parent folder is not created, and WriteValue returns false.
TEST_F(IniFileTest, FailedWriteReportsFalse) {
    EXPECT_FALSE(IniFile::WriteValue(dir_ / "missing" / "a.ini", "main", "x", "1"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}
