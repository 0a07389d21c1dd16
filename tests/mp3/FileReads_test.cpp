#include "mp3/FileReads.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mp3/Mp3Analyzer.h"
#include "Mp3TestBytes.h"

namespace {

namespace fs = std::filesystem;
using mp3test::FixturePath;

int OpenFiles() {
    int n = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir)) ++n;
    closedir(dir);
    return n;
}

// Runs the test's body once with io_uring allowed and once with plain reads.
class BothPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fileio::AllowRing(GetParam());
        if (GetParam() && !fileio::RingInUse()) GTEST_SKIP() << "the kernel offers no io_uring here";
    }
    void TearDown() override { fileio::AllowRing(true); }
};

TEST_P(BothPaths, ReadTwoReadsBothEndsOrSaysItCannot) {
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    const std::string path = (fs::temp_directory_path() / "filereads_test.bin").string();
    std::ofstream(path, std::ios::binary) << bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const struct {
        const char* name;
        size_t n1, offset1, n2, offset2;
        bool whole;
    } cases[] = {
        {"first page and the last bytes", 4096, 0, 256, 10000 - 256, true},
        {"a middle stretch and nothing second", 3000, 5000, 0, 0, true},
        {"second read up to the very end", 10, 0, 100, 9900, true},
        {"second read past the end", 10, 0, 100, 9950, false},
        {"first read past the end", 200, 9900, 10, 0, false},
    };
    for (const auto& c : cases) {
        std::string a(c.n1, '?'), b(c.n2, '?');
        EXPECT_EQ(fileio::ReadTwo(fd, a.data(), c.n1, c.offset1, b.data(), c.n2, c.offset2), c.whole) << c.name;
        if (!c.whole) continue;
        EXPECT_EQ(a, bytes.substr(c.offset1, c.n1)) << c.name;
        EXPECT_EQ(b, bytes.substr(c.offset2, c.n2)) << c.name;
    }
    close(fd);
    fs::remove(path);
}

// The close that waits for the next file's reads and the folder held for the files in
// it: one file at most waits and one folder at most is held, and neither is left open once
// the batch is over; outside a batch a file is closed at once.
TEST_P(BothPaths, AnalysisLeavesNoFileOpen) {
    // Besides MP3 files, a folder and an empty file: opened, but never read.
    const std::string empty = (fs::temp_directory_path() / "filereads_empty.mp3").string();
    std::ofstream{empty};
    const struct {
        std::string path;
        AnalyzeResult result;
    } files[] = {
        {FixturePath("cbr128.mp3"), AnalyzeResult::Ok},    {FixturePath("info192.mp3"), AnalyzeResult::Ok},
        {std::string(REDOZ_TESTDATA_DIR) + "/mp3", AnalyzeResult::OpenFailed},
        {empty, AnalyzeResult::NotMpeg},                   {FixturePath("vbr.mp3"), AnalyzeResult::Ok},
        {FixturePath("cover_art.mp3"), AnalyzeResult::Ok}, {empty, AnalyzeResult::NotMpeg},
        {FixturePath("v23_unsync.mp3"), AnalyzeResult::Ok},
    };
    const int before = OpenFiles();
    for (int round = 0; round < 2; ++round) {
        {
            AnalysisBatch batch;
            for (const auto& f : files) {
                CMp3Info info;
                ASSERT_EQ(AnalyzeFile(info, f.path, TagReadLevel::Full), f.result) << f.path;
                EXPECT_LE(OpenFiles(), before + 2) << f.path;
            }
        }
        EXPECT_EQ(OpenFiles(), before) << "after the batch";
        CMp3Info info;
        ASSERT_EQ(AnalyzeFile(info, FixturePath("cbr128.mp3"), TagReadLevel::Basic), AnalyzeResult::Ok);
        EXPECT_EQ(OpenFiles(), before) << "a file outside a batch";
    }
    fs::remove(empty);
}

// Names are bytes: a folder and files whose names are not UTF-8 (Latin-1 and CP932 bytes)
// read the same through the held folder as by their whole paths.
TEST_P(BothPaths, HeldFolderTakesNamesAsBytes) {
    const fs::path folder = fs::temp_directory_path() / "filereads_caf\xe9 \xff";
    fs::create_directories(folder);
    const std::vector<std::string> names = {"\x82\xa0.mp3", "\x93\xfa\x96\x7b.mp3", "\xe9t\xe9.mp3"};
    for (const auto& n : names) fs::copy_file(FixturePath("info192.mp3"), folder / n, fs::copy_options::overwrite_existing);
    CMp3Info alone;
    ASSERT_EQ(AnalyzeFile(alone, (folder / names[0]).string(), TagReadLevel::Full), AnalyzeResult::Ok);
    {
        AnalysisBatch batch;
        for (const auto& n : names) {
            CMp3Info info;
            const std::string path = (folder / n).string();
            ASSERT_EQ(AnalyzeFile(info, path, TagReadLevel::Full), AnalyzeResult::Ok) << path;
            alone.path = path;
            EXPECT_TRUE(info == alone) << path;
        }
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(FileReads, BothPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ring" : "Plain"; });

// Every fixture reads the same in a batch (io_uring, folder held, closes waiting) as
// alone through pread.
TEST(FileReads, AnalysisIsTheSameEitherWay) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(std::string(REDOZ_TESTDATA_DIR) + "/mp3")) {
        if (entry.path().extension() == ".mp3") paths.push_back(entry.path().string());
    }
    ASSERT_GT(paths.size(), 10u);
    std::vector<std::pair<AnalyzeResult, CMp3Info>> batched(paths.size());
    {
        AnalysisBatch batch;
        for (size_t i = 0; i < paths.size(); ++i) {
            batched[i].first = AnalyzeFile(batched[i].second, paths[i], TagReadLevel::Full);
        }
    }
    fileio::AllowRing(false);
    for (size_t i = 0; i < paths.size(); ++i) {
        CMp3Info plain;
        EXPECT_EQ(AnalyzeFile(plain, paths[i], TagReadLevel::Full), batched[i].first) << paths[i];
        EXPECT_TRUE(plain == batched[i].second) << paths[i];
    }
    fileio::AllowRing(true);
}

}  // namespace
