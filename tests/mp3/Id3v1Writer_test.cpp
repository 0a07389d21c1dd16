#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "WriterTestFiles.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/TextCodec.h"

using namespace writertest;

namespace {

struct FieldCase {
    std::string text;  // CP932 bytes
    size_t width;
    std::string expected;
};

TEST(FormatV1Field, CutsAndPadsByCp932Bytes) {
    const std::string kana = text::Utf8ToCp932Lossy("あ");  // 0x82 0xA0
    const FieldCase cases[] = {
        {"ABC", 30, "ABC" + std::string(27, ' ')},
        {std::string(31, 'x'), 30, std::string(30, 'x')},
        // The 30th byte would be the lead byte of a double-byte character: 29 bytes + space.
        {std::string(29, 'a') + kana, 30, std::string(29, 'a') + " "},
        {std::string(28, 'a') + kana, 30, std::string(28, 'a') + kana},
        {"2007", 4, "2007"},
        {"98", 4, "98  "},
        {"", 4, "    "},
        {std::string("ab\0cd", 5), 4, "ab  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatV1Field(c.text, c.width), c.expected) << c.text;
    }
}

TEST(FormatV1Field, CommentUsesV11FormWheneverItFits28Bytes) {
    EXPECT_EQ(FormatV1Comment(std::string(28, 'c'), 5), std::string(28, 'c') + '\0' + '\x05');
    EXPECT_EQ(FormatV1Comment("hi", 0), "hi" + std::string(26, ' ') + '\0' + '\0');
    EXPECT_EQ(FormatV1Comment(std::string(29, 'c'), 5), std::string(29, 'c') + ' ');
}

class Id3v1WriterTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("song.mp3");
    std::string audio = MakeAudio(20);

    void SetUp() override { WriteAll(path, audio); }

    CMp3Info Fields() {
        CMp3Info info;
        info.path = path;
        info.v1Title = "日本語のタイトル";
        info.v1Artist = "Artist";
        info.v1Album = "アルバム名がとても長くて三十バイトを超える";
        info.v1Year = "1998";
        info.v1Comment = "コメント";
        info.v1Track = 7;
        info.v1Genre = 13;
        return info;
    }
};

TEST_F(Id3v1WriterTest, AppendsOverwritesAndDeletesAndReadsBack) {
    CMp3Info info = Fields();
    ASSERT_EQ(WriteId3v1(info, false), Id3v1WriteResult::Ok);
    EXPECT_EQ(ReadAll(path).size(), audio.size() + 128);

    info.v1Title = "Second";
    ASSERT_EQ(WriteId3v1(info, false), Id3v1WriteResult::Ok);
    const std::string written = ReadAll(path);
    ASSERT_EQ(written.size(), audio.size() + 128);
    EXPECT_EQ(written.substr(0, audio.size()), audio);

    CMp3Info read;
    ASSERT_EQ(AnalyzeFile(read, path, TagReadLevel::Full), AnalyzeResult::Ok);
    EXPECT_EQ(read.hasV1, 1);
    EXPECT_EQ(read.v1Title, "Second");
    EXPECT_EQ(read.v1Artist, "Artist");
    // Cut at 30 CP932 bytes without splitting a character: 15 two-byte characters.
    EXPECT_EQ(read.v1Album, "アルバム名がとても長くて三十バ");
    EXPECT_EQ(read.v1Year, "1998");
    EXPECT_EQ(read.v1Comment, "コメント");
    EXPECT_EQ(read.v1Track, 7);
    EXPECT_EQ(read.v1Genre, 13);

    ASSERT_EQ(WriteId3v1(info, true), Id3v1WriteResult::Ok);
    EXPECT_EQ(ReadAll(path), audio);
    // Deleting a tag that is not there changes nothing.
    EXPECT_EQ(WriteId3v1(info, true), Id3v1WriteResult::Ok);
    EXPECT_EQ(ReadAll(path), audio);
}

TEST_F(Id3v1WriterTest, TheFileDecidesWhetherATagIsReplacedNotTheRecord) {
    CMp3Info info = Fields();
    info.hasV1 = 1;  // stale record: the file has no tag, its last 128 bytes are audio
    ASSERT_EQ(WriteId3v1(info, false), Id3v1WriteResult::Ok);
    const std::string written = ReadAll(path);
    EXPECT_EQ(written.substr(0, audio.size()), audio);
    EXPECT_EQ(written.size(), audio.size() + 128);
}

TEST_F(Id3v1WriterTest, FailuresLeaveTheFileUnchanged) {
    CMp3Info missing = Fields();
    missing.path = dir.file("missing.mp3");
    EXPECT_EQ(WriteId3v1(missing, false), Id3v1WriteResult::Failed);

    // Full disk: the appended tag would pass the file size limit.
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {audio.size() + 50, audio.size() + 50};
        setrlimit(RLIMIT_FSIZE, &limit);
        CMp3Info info = Fields();
        _exit(WriteId3v1(info, false) == Id3v1WriteResult::Failed ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(path), audio);

    // Read-only file (as an unprivileged user, for whom the mode bits count).
    chmod(path.c_str(), 0444);
    chmod(dir.path().c_str(), 0755);
    pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        CMp3Info info = Fields();
        _exit(WriteId3v1(info, false) == Id3v1WriteResult::Failed ? 0 : 1);
    }
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(path), audio);
}

}  // namespace

namespace {

// One code page for the whole tag, chosen from all its texts: Windows-1252 for accented Latin
// text in a tag without Japanese, CP932 for Japanese, the one losing fewer fields when neither
// holds everything, and a forced code page as it is. The fields it cannot hold are reported.
TEST(Id3v1Codepage, ChosenForTheWholeTagAndLossReported) {
    using K = text::LegacyText;
    using tagfields::Bit;
    using tagfields::V1Field;
    struct Case {
        const char* name;
        K tagKind;
        const char* title;
        const char* artist;
        K chosen;
        tagfields::FieldMask lost;
        const char* titleBytes;  // the title field as written, before its padding
    };
    const auto gbk = K(uint8_t(*text::ParseLegacyCodepage("gbk")));
    const Case cases[] = {
        {"accents into an ASCII tag", K::Ascii, "Café", "Björk", K::Windows1252, 0, "Caf\xe9"},
        {"Japanese into an ASCII tag", K::Ascii, "日本", "Old", K::Cp932, 0, "\x93\xfa\x96{"},
        {"accents into a Japanese tag without Japanese left", K::Cp932, "Café", "Old", K::Windows1252, 0, "Caf\xe9"},
        {"neither holds all: fewer fields lost", K::Ascii, "Café 東京", "Björk", K::Windows1252, Bit(V1Field::Title),
         "Caf\xe9 ??"},
        {"forced code page", gbk, "月亮", "Old", gbk, 0, "\xd4\xc2\xc1\xc1"},
        {"forced code page without the text", gbk, "月 ก", "Old", gbk, Bit(V1Field::Title), "\xd4\xc2 ?"},
    };
    for (const Case& c : cases) {
        CMp3Info info;
        info.v1Legacy = uint8_t(c.tagKind);
        info.v1Title = c.title;
        info.v1Artist = c.artist;
        EXPECT_EQ(ChooseV1Codepage(info), c.chosen) << c.name;
        const auto changed = Bit(V1Field::Title) | Bit(V1Field::Artist);
        EXPECT_EQ(V1FieldsWithoutForm(info, changed), c.lost) << c.name;
        if (c.titleBytes) {
            const std::string tag = RenderId3v1(info, {}, changed);
            const std::string want = c.titleBytes;
            EXPECT_EQ(tag.substr(3, want.size()), want) << c.name;
        }
    }
}

// A forced double-byte code page is never cut inside a character.
TEST(Id3v1Codepage, ForcedDoubleByteCodePageIsCutOnCharacters) {
    const auto gbk = text::LegacyText(uint8_t(*text::ParseLegacyCodepage("GBK")));
    std::string bytes;
    ASSERT_TRUE(text::EncodeLegacy("月亮代表我的心月亮代表我的心月亮", gbk, bytes));  // 32 bytes
    const std::string field = FormatV1Field(bytes, 30, gbk);
    EXPECT_EQ(field.substr(0, 30), bytes.substr(0, 30));
    const std::string odd = "A" + bytes;
    EXPECT_EQ(FormatV1Field(odd, 30, gbk), odd.substr(0, 29) + " ");
}

}  // namespace
