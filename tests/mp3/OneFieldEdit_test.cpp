// Over every MP3 fixture of the test data (tests/data/**/*.mp3): an edit of one ID3v2 field,
// and of one ID3v1 field, changes only that frame or field; the audio and every other byte
// stay. A tag the writer refuses leaves the file byte for byte. Another path that writes
// tags adds its own TEST over AllMp3Fixtures() with the same checks.

#include <gtest/gtest.h>

#include "FixtureFiles.h"
#include "WriterTestFiles.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"

using namespace fixturefiles;
using namespace writertest;

namespace {

// A copy of a fixture to edit, and its analysis; nullopt (with the reason in the trace) for a
// file the analysis rejects, which neither the editor nor the tag tool opens.
struct Copy {
    std::string path;
    std::string before;
    CMp3Info info;
};

std::optional<Copy> Prepare(const TempDir& dir, const std::string& fixture) {
    Copy c;
    c.path = dir.file("edit.mp3");
    c.before = ReadAll(FixtureFile(fixture));
    WriteAll(c.path, c.before);
    if (AnalyzeFile(c.info, c.path, TagReadLevel::Full) != AnalyzeResult::Ok) return std::nullopt;
    return c;
}

// Bytes that differ between two strings of one length: [first, last).
std::pair<size_t, size_t> DifferingSpan(const std::string& a, const std::string& b) {
    size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    size_t last = a.size();
    while (last > first && a[last - 1] == b[last - 1]) --last;
    return {first, last};
}

TEST(OneFieldEdit, Id3v2TitleEditChangesOnlyItsFrame) {
    const std::string title = "Edited title 編集";
    size_t edited = 0;
    for (const std::string& fixture : AllMp3Fixtures()) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        auto copy = Prepare(dir, fixture);
        if (!copy) continue;
        CMp3Info info = copy->info;
        const std::string& before = copy->before;
        info.v2Title = title;
        const Id3v2WriteResult result =
            WriteId3v2(info, false, Id3v2WriteMode::V23Utf16, false, tagfields::Bit(tagfields::V2Field::Title));
        const std::string after = ReadAll(copy->path);
        if (result != Id3v2WriteResult::Ok) {
            // Refused (a v2.2 tag, flags that cannot be kept, a tag that cannot be walked
            // whole or whose padding cannot be kept in place): the file as it was.
            EXPECT_EQ(after, before) << int(result);
            continue;
        }
        ++edited;
        const auto oldTag = ParseTagBytes(before);
        const auto newTag = ParseTagBytes(after);
        ASSERT_TRUE(newTag);
        const size_t oldSize = copy->info.hasV2 ? copy->info.v2TagSize : 0;
        // The audio, the ID3v1 tag and anything else after the tag: unchanged.
        EXPECT_EQ(after.substr(newTag->size), before.substr(oldSize));
        EXPECT_EQ(newTag->Count("TIT2"), 1u);
        CMp3Info reread;
        ASSERT_EQ(AnalyzeFile(reread, copy->path, TagReadLevel::Full), AnalyzeResult::Ok);
        EXPECT_EQ(reread.v2Title, title);
        if (!oldTag) continue;  // a new tag in front of the file as it was
        EXPECT_EQ(newTag->header.version, oldTag->header.version);
        // Every other frame byte for byte, in its order.
        EXPECT_EQ(newTag->FramesWithout("TIT2"), oldTag->FramesWithout("TIT2"));
        // Padding stays padding; other bytes after the frames stay at their offsets.
        const size_t kept = std::min(oldTag->tail.find_first_not_of('\0'), oldTag->tail.size());
        if (kept == oldTag->tail.size()) {
            EXPECT_EQ(newTag->tail.find_first_not_of('\0'), std::string::npos);
        } else {
            const size_t at = id3v2::kHeaderSize + oldTag->tailOffset + kept;
            EXPECT_EQ(newTag->size, oldTag->size);
            EXPECT_EQ(after.substr(at, oldSize - at), before.substr(at, oldSize - at));
        }
    }
    EXPECT_GT(edited, 20u);
}

TEST(OneFieldEdit, Id3v1TitleEditChangesOnlyItsField) {
    const std::string title = "v1 edited";
    std::string field = title;
    field.resize(30, ' ');
    for (const std::string& fixture : AllMp3Fixtures()) {
        SCOPED_TRACE(fixture);
        TempDir dir;
        auto copy = Prepare(dir, fixture);
        if (!copy) continue;
        CMp3Info info = copy->info;
        const std::string& before = copy->before;
        info.v1Title = title;
        ASSERT_EQ(WriteId3v1(info, false, tagfields::Bit(tagfields::V1Field::Title)), Id3v1WriteResult::Ok);
        const std::string after = ReadAll(copy->path);
        const bool hadTag = before.size() >= kId3v1Size && before.compare(before.size() - kId3v1Size, 3, "TAG") == 0;
        if (!hadTag) {
            // A new tag after the file as it was.
            ASSERT_EQ(after.size(), before.size() + kId3v1Size);
            EXPECT_EQ(after.substr(0, before.size()), before);
            EXPECT_EQ(after.substr(before.size(), 33), "TAG" + field);
            continue;
        }
        ASSERT_EQ(after.size(), before.size());
        const size_t titleAt = before.size() - kId3v1Size + 3;
        const auto [first, last] = DifferingSpan(before, after);
        if (first == last) continue;  // the same title already
        EXPECT_GE(first, titleAt);
        EXPECT_LE(last, titleAt + 30);
        EXPECT_EQ(after.substr(titleAt, 30), field);
    }
}

}  // namespace
