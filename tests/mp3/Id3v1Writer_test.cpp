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
