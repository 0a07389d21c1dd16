// A tag whose picture frame is hundreds of megabytes: the reader gives the same record as
// for any tag, and neither reads the picture nor holds it. The files are sparse (the
// picture is a hole), so they cost no disk space.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Mp3TestBytes.h"
#include "mp3/FileReads.h"
#include "mp3/Id3v2Convert.h"
#include "mp3/Mp3Analyzer.h"

namespace fs = std::filesystem;
using namespace mp3test;

namespace {

constexpr uint32_t kPictureBytes = 256'000'000;  // a tag's size has 28 bits: at most 256 MiB
constexpr uint64_t kMiB = 1024 * 1024;

// TIT2, an APIC frame of kPictureBytes (the picture a hole), TPE1, then 40 MPEG frames.
fs::path WriteHugeTag(const fs::path& folder, int version, uint8_t tagFlags) {
    const std::string apicHead = "\0image/jpeg\0\x03\0"s;
    const std::string before = Frame(version, "TIT2", "\0Huge cover"s);
    const uint32_t apicSize = uint32_t(apicHead.size()) + kPictureBytes;
    const std::string apicHeader =
        "APIC" + (version >= 4 ? Syncsafe(apicSize) : Be32(apicSize)) + "\0\0"s + apicHead;
    const std::string after = Frame(version, "TPE1", "\0After the cover"s);
    const uint32_t bodySize = uint32_t(before.size() + apicHeader.size() + kPictureBytes + after.size());
    std::string audio;
    for (int i = 0; i < 40; ++i) audio += MpegFrame(417);
    const fs::path path = folder / ("huge_v2" + std::to_string(version) + "_" + std::to_string(tagFlags) + ".mp3");
    std::ofstream out(path, std::ios::binary);
    out << "ID3"s + char(version) + '\0' + char(tagFlags) + Syncsafe(bodySize) << before << apicHeader;
    out.seekp(kPictureBytes, std::ios::cur);
    out << after << audio;
    return path;
}

// Runs f in a child process whose address space may grow by at most `room` bytes: a
// reader that holds the picture fails there. The child's status: 0 when f returned true.
template <typename F>
int WithBoundedMemory(uint64_t room, F&& f) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const pid_t child = fork();
    if (child == 0) {
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + room;
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(3);
        try {
            _exit(f() ? 0 : 1);
        } catch (...) {
            _exit(2);  // bad_alloc: the reader asked for the picture's size
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class HugeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("redoz-huge-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

struct HugeCase {
    const char* name;
    int version;
    uint8_t flags;
};
constexpr HugeCase kHugeCases[] = {
    {"v2.3", 3, 0},
    {"v2.3 unsynchronised as a whole", 3, 0x80},
    {"v2.4", 4, 0},
};

}  // namespace

TEST_F(HugeFrames, AnalysisPassesOverThePictureWithoutHoldingIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit a bounded address space";
#endif
    for (const HugeCase& c : kHugeCases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteHugeTag(folder_, c.version, c.flags).string();
        for (TagReadLevel level : {TagReadLevel::Basic, TagReadLevel::Full}) {
            const int status = WithBoundedMemory(64 * kMiB, [&] {
                CMp3Info info;
                return AnalyzeFile(info, path, level) == AnalyzeResult::Ok && info.v2Title == "Huge cover" &&
                       info.v2Artist == "After the cover" && info.bitrate == 128 && info.sampleRate == 44100 &&
                       info.v2TagSize == fs::file_size(path) - 40 * 417 &&
                       info.v2Unsync == (c.flags ? 1 : 0);
            });
            EXPECT_EQ(status, 0) << "level " << int(level);
        }
        // Where the tag allows it, the picture is skipped by its offset: the bytes read stay
        // those of the file's two ends and the frames around the picture.
        if (c.flags == 0) {
            const uint64_t before = fileio::BytesRead();
            CMp3Info info;
            ASSERT_EQ(AnalyzeFile(info, path, TagReadLevel::Full), AnalyzeResult::Ok);
            EXPECT_LT(fileio::BytesRead() - before, 256 * 1024u);
        }
    }
}

TEST_F(HugeFrames, FrameHeadsGiveThePicturesSizeWithoutReadingIt) {
    for (const HugeCase& c : kHugeCases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteHugeTag(folder_, c.version, c.flags).string();
        const uint64_t before = fileio::BytesRead();
        const auto frames = ReadTagFrameHeads(path, [](std::string_view id) { return id != "APIC"; }, 1024);
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->size(), 3u);
        EXPECT_EQ((*frames)[0].id, "TIT2");
        EXPECT_EQ((*frames)[0].payload, "\0Huge cover"s);
        EXPECT_EQ((*frames)[1].id, "APIC");
        EXPECT_EQ((*frames)[1].payload.size(), 1024u);
        EXPECT_EQ((*frames)[1].payload.substr(0, 14), "\0image/jpeg\0\x03\0"s);
        EXPECT_EQ((*frames)[1].payloadSize, 14u + kPictureBytes);
        EXPECT_EQ((*frames)[2].id, "TPE1");
        EXPECT_EQ((*frames)[2].payload, "\0After the cover"s);
        if (c.flags == 0) {
            EXPECT_LT(fileio::BytesRead() - before, 256 * 1024u);
        }
    }
}

// The heads of small frames are the payloads themselves, and the frames agree with those
// of the whole-tag reader in the committed fixtures whatever their form (unsynchronised,
// v2.4, pictures).
TEST(FrameHeads, SmallFramesAreReadWhole) {
    for (const char* name : {"cover_art.mp3", "v23_unsync.mp3", "v24_unsync.mp3", "mutagen_v24.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(REDOZ_TESTDATA_DIR) + "/mp3/" + name;
        const auto all = ReadTagFrameHeads(path, [](std::string_view) { return true; }, 0);
        const auto heads = ReadTagFrameHeads(path, [](std::string_view) { return false; }, 8);
        const auto reference = id3v2convert::ReadTagFrames(path);  // reads the tag whole
        ASSERT_TRUE(all && heads && reference);
        ASSERT_EQ(all->size(), heads->size());
        ASSERT_EQ(all->size(), reference->size());
        ASSERT_FALSE(all->empty());
        for (size_t i = 0; i < all->size(); ++i) {
            EXPECT_EQ((*all)[i].id, (*reference)[i].first);
            EXPECT_EQ((*all)[i].payload, (*reference)[i].second);
            EXPECT_EQ((*all)[i].payload.size(), (*all)[i].payloadSize);
            EXPECT_EQ((*heads)[i].payloadSize, (*all)[i].payloadSize) << (*all)[i].id;
            EXPECT_EQ((*heads)[i].payload, (*all)[i].payload.substr(0, (*heads)[i].payload.size()));
        }
    }
}

// A v2.3 tag unsynchronised as a whole and too large to be held is re-synchronised block
// by block as it is read: the record is the one the whole tag undone at once gives, also
// where a 0xFF ends one block and its inserted zero starts the next, and where frames
// and the text the record shows lie beyond the first blocks.
TEST_F(HugeFrames, BlockwiseResynchronisationReadsAsTheWholeTagUndone) {
    // Unsynchronises a frame body (0xFF followed by 0x00 or by a byte with its top three
    // bits set gets a zero after it; so does a final 0xFF).
    auto unsync = [](const std::string& plain) {
        std::string out;
        for (size_t i = 0; i < plain.size(); ++i) {
            out += plain[i];
            const bool ff = uint8_t(plain[i]) == 0xFF;
            if (ff && (i + 1 == plain.size() || plain[i + 1] == 0 || (uint8_t(plain[i + 1]) & 0xE0) == 0xE0))
                out += '\0';
        }
        return out;
    };
    struct Case {
        const char* name;
        size_t fillBytes;  // of the PRIV frame before the texts
        char fill;
    };
    // 64 KiB blocks: fills that put a 0xFF and its zero on either side of a block's end.
    const Case cases[] = {
        {"zeros", 70000, '\0'},
        {"0xFF 0x00 pairs across blocks", 3 * 65536 + 7, '\xFF'},
        {"0xFF 0x00 pairs, one byte on", 3 * 65536 + 8, '\xFF'},
        {"0xFF 0xE0", 70000, '\xE0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string priv = "owner\0"s;
        for (size_t i = 0; i < c.fillBytes; ++i) priv += (i % 2 == 0 && c.fill != '\0') ? '\xFF' : c.fill;
        std::string frames = Frame(3, "TIT2", "\0Before"s) + Frame(3, "PRIV", priv) +
                             Frame(3, "TPE1", "\0\xFF\xFF"s + "After") + Frame(3, "COMM", "\0eng\0Last"s);
        // Sizes count the re-synchronised bytes; the tag stores the unsynchronised ones.
        std::string stored;
        for (size_t at = 0; at < frames.size();) {
            const uint32_t size = (uint32_t(uint8_t(frames[at + 4])) << 24) | (uint32_t(uint8_t(frames[at + 5])) << 16) |
                                  (uint32_t(uint8_t(frames[at + 6])) << 8) | uint8_t(frames[at + 7]);
            stored += frames.substr(at, 10) + unsync(frames.substr(at + 10, size));
            at += 10 + size;
        }
        std::string audio;
        for (int i = 0; i < 40; ++i) audio += MpegFrame(417);
        const std::string file = "ID3\x03\x00\x80"s + Syncsafe(uint32_t(stored.size() + 100)) + stored +
                                 std::string(100, '\0') + audio;
        const fs::path path = folder_ / "unsync.mp3";
        std::ofstream(path, std::ios::binary) << file;

        CMp3Info fromFile, whole;
        ASSERT_EQ(AnalyzeFile(fromFile, path.string(), TagReadLevel::Full), AnalyzeResult::Ok);
        const id3v2::MemorySource memory(file);  // held: undone at once
        ASSERT_EQ(AnalyzeSource(whole, memory, TagReadLevel::Full), AnalyzeResult::Ok);
        EXPECT_EQ(fromFile.v2Title, "Before");
        EXPECT_EQ(fromFile.v2Comment, "Last");
        EXPECT_EQ(fromFile.v2Artist, whole.v2Artist);
        EXPECT_EQ(fromFile.v2Title, whole.v2Title);
        EXPECT_EQ(fromFile.v2Comment, whole.v2Comment);

        const auto heads = ReadTagFrameHeads(path.string(), [](std::string_view id) { return id != "PRIV"; }, 16);
        ASSERT_TRUE(heads);
        ASSERT_EQ(heads->size(), 4u);
        EXPECT_EQ((*heads)[1].payloadSize, priv.size());
        EXPECT_EQ((*heads)[1].payload, priv.substr(0, 16));
        EXPECT_EQ((*heads)[2].payload, "\0\xFF\xFF"s + "After");
        EXPECT_EQ((*heads)[3].payload, "\0eng\0Last"s);
    }
}
