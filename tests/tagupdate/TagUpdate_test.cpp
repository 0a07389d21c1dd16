// The tag update on files tagged by other programs: each fixture is read right, one field
// is edited, and every other frame (and every other ID3v1 byte) is compared byte for byte.

#include "tagupdate/TagUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../mp3/WriterTestFiles.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Mp3Analyzer.h"

namespace {

using tagfields::Bit;
using tagfields::V1Field;
using tagfields::V2Field;
using tagupdate::TagAction;
using tagupdate::TagUpdateRequest;
using tagupdate::TagUpdateResult;

std::string Fixture(const std::string& name) { return std::string(REDOZ_TESTDATA_DIR) + "/tagupdate/" + name; }

struct Frame {
    std::string id;
    std::string bytes;  // header (flags included) and body, as stored
    bool operator==(const Frame&) const = default;
};

// The frames of the file's ID3v2.3/2.4 tag, in order.
std::vector<Frame> FramesOf(const std::string& file) {
    const std::string bytes = writertest::ReadAll(file);
    std::vector<Frame> frames;
    auto header = id3v2::ParseTagHeader(std::string_view(bytes).substr(0, 10));
    if (!header || header->unsync()) return frames;
    const std::string_view body = std::string_view(bytes).substr(10, header->bodySize);
    id3v2::MemorySource source(body);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& f) {
        frames.push_back({f.header.id, std::string(body.substr(f.headerOffset, 10 + f.header.size))});
        return true;
    });
    return frames;
}

std::vector<Frame> Without(std::vector<Frame> frames, const std::vector<std::string>& ids) {
    std::erase_if(frames, [&](const Frame& f) { return std::find(ids.begin(), ids.end(), f.id) != ids.end(); });
    return frames;
}

CMp3Info Read(const std::string& file) {
    CMp3Info info;
    EXPECT_EQ(AnalyzeFile(info, file, TagReadLevel::Full), AnalyzeResult::Ok) << file;
    return info;
}

TagUpdateRequest V2Edit(const std::string& path, V2Field field, const std::string& value,
                        Id3v2WriteMode mode = Id3v2WriteMode::V23Utf16) {
    TagUpdateRequest request;
    request.path = path;
    request.fields = Read(path);
    request.fields.*tagfields::Member(field) = value;
    request.v2 = TagAction::Write;
    request.v2Changed = Bit(field);
    request.mode = mode;
    request.rereadLevel = TagReadLevel::Full;
    return request;
}

struct ReadCase {
    const char* file;
    const char* title;
    const char* artist;
    const char* album;
    const char* comment;
    const char* genre;
    const char* url;
};

// What each tagger wrote, as the editor shows it.
TEST(TagUpdateFixtures, EveryTaggersTextReadsRight) {
    const ReadCase cases[] = {
        {"mutagen_itunes.mp3", "タイトル", "歌手A / 歌手B", "Album", "ユーザーのコメント", "Rock / J-Pop",
         "http://example.com/user"},
        {"mutagen_latin1.mp3", "Déjà vu", "Beyoncé", "Mañana", "Ça va, Motörhead", "", ""},
        {"eyed3_latin1.mp3", "Hoppípolla", "Sigur Rós", "Takk...", "eyeD3 comment", "", ""},
        {"id3lib.mp3", "Ace of Spades", "Motörhead", "Ace of Spades", "id3lib comment", "(9)", ""},
        {"kid3.mp3", "キッド", "Kid Artist", "アルバム", "kid3 comment", "", ""},
        {"ffmpeg.mp3", "FFmpeg タイトル", "Ärtist", "", "", "", ""},
        {"cp932.mp3", "日本語のタイトル", "ｱｰﾃｨｽﾄ 半角", "アルバム名", "コメントです", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const CMp3Info info = Read(Fixture(c.file));
        EXPECT_EQ(info.v2Title, c.title);
        EXPECT_EQ(info.v2Artist, c.artist);
        EXPECT_EQ(info.v2Album, c.album);
        EXPECT_EQ(info.v2Comment, c.comment);
        EXPECT_EQ(info.v2Genre, c.genre);
        EXPECT_EQ(info.v2Url, c.url);
    }
    const CMp3Info cp932 = Read(Fixture("cp932.mp3"));
    EXPECT_EQ(cp932.v1Title, "日本語のタイトル");
    EXPECT_EQ(cp932.v1Artist, "アーティスト");
    const CMp3Info latin1 = Read(Fixture("id3lib.mp3"));
    EXPECT_EQ(latin1.v1Artist, "Motörhead");
}

struct EditCase {
    const char* file;
    V2Field field;
    const char* value;
    std::vector<std::string> frameIds;  // the frames of the edited field
};

// One field edited: that field's frame holds the new text, every other frame keeps its
// bytes and its place (flags, encodings, several values, descriptions, the cover).
TEST(TagUpdateFixtures, EditingOneFieldKeepsEveryOtherFrameByteForByte) {
    const EditCase cases[] = {
        {"mutagen_itunes.mp3", V2Field::Year, "2020", {"TYER", "TDRC"}},
        {"mutagen_itunes.mp3", V2Field::Title, "新しいタイトル", {"TIT2"}},
        {"mutagen_latin1.mp3", V2Field::Year, "2020", {"TYER", "TDRC"}},
        {"mutagen_latin1.mp3", V2Field::Album, "Mañana (Live)", {"TALB"}},
        {"eyed3_latin1.mp3", V2Field::Title, "Glósóli", {"TIT2"}},
        {"id3lib.mp3", V2Field::Year, "1981", {"TYER", "TDRC"}},
        {"kid3.mp3", V2Field::Artist, "キッド・アーティスト", {"TPE1"}},
        {"ffmpeg.mp3", V2Field::Album, "Album", {"TALB"}},
        {"cp932.mp3", V2Field::Year, "2000", {"TYER", "TDRC"}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.value);
        writertest::TempDir dir;
        const std::string path = dir.file(c.file);
        std::filesystem::copy_file(Fixture(c.file), path);
        const std::vector<Frame> before = FramesOf(path);
        ASSERT_FALSE(before.empty());

        const TagUpdateResult result = tagupdate::RunTagUpdate(V2Edit(path, c.field, c.value));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.after.*tagfields::Member(c.field), c.value);
        EXPECT_EQ(Without(FramesOf(path), c.frameIds), Without(before, c.frameIds));
        const CMp3Info original = Read(Fixture(c.file));
        for (size_t f = 0; f < tagfields::kV2FieldCount; ++f) {
            const auto field = V2Field(f);
            if (field != c.field) {
                EXPECT_EQ(result.after.*tagfields::Member(field), original.*tagfields::Member(field));
            }
        }
    }
}

// The user's comment is the COMM frame with an empty description; the iTunes frames
// (gapless data, normalisation) keep their bytes, and so does the other WXXX.
TEST(TagUpdateFixtures, CommentAndUrlEditsTouchOnlyTheUsersFrame) {
    writertest::TempDir dir;
    const std::string path = dir.file("itunes.mp3");
    std::filesystem::copy_file(Fixture("mutagen_itunes.mp3"), path);
    const std::vector<Frame> before = FramesOf(path);

    TagUpdateRequest request = V2Edit(path, V2Field::Comment, "新しいコメント");
    request.fields.v2Url = "http://example.com/new";
    request.v2Changed |= Bit(V2Field::Url);
    ASSERT_TRUE(tagupdate::RunTagUpdate(request).ok());

    const std::vector<Frame> after = FramesOf(path);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].id, before[i].id);
        if (after[i] == before[i]) continue;
        ++changed;
        const std::string& body = before[i].bytes;
        // Only the user's frames: COMM "jpn" "" and WXXX "".
        if (before[i].id == "COMM") {
            EXPECT_EQ(body.substr(11, 4), std::string("jpn\0", 4));
        }
        if (before[i].id == "WXXX") {
            EXPECT_EQ(body.substr(11, 1), std::string(1, '\0'));
        }
    }
    EXPECT_EQ(changed, 2);
    const CMp3Info info = Read(path);
    EXPECT_EQ(info.v2Comment, "新しいコメント");
    EXPECT_EQ(info.v2Url, "http://example.com/new");
}

// An ID3v1 edit keeps the other fields' bytes, even where our own formatting would differ
// (zero fill after the text, a CP932 text cut by another tagger).
TEST(TagUpdateFixtures, Id3v1EditKeepsOtherFieldsBytes) {
    for (const char* file : {"cp932.mp3", "id3lib.mp3", "eyed3_latin1.mp3"}) {
        SCOPED_TRACE(file);
        writertest::TempDir dir;
        const std::string path = dir.file(file);
        std::filesystem::copy_file(Fixture(file), path);
        const std::string before = writertest::ReadAll(path);

        TagUpdateRequest request;
        request.path = path;
        request.fields = Read(path);
        request.fields.v1Year = "2020";
        request.v1 = TagAction::Write;
        request.v1Changed = Bit(V1Field::Year);
        ASSERT_TRUE(tagupdate::RunTagUpdate(request).ok());

        std::string after = writertest::ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        const size_t year = after.size() - 128 + 93;
        EXPECT_EQ(after.substr(year, 4), "2020");
        after.replace(year, 4, before.substr(year, 4));
        EXPECT_TRUE(after == before);
    }
}

class RecordingPlayer : public tagupdate::TagUpdatePlayer {
public:
    explicit RecordingPlayer(std::string path) : path_(std::move(path)) {}
    void Release() override { bytesAtRelease = writertest::ReadAll(path_); }
    void Reacquire(const std::string& path, const CMp3Info* reread) override {
        reacquiredPath = path;
        reacquiredReadable = reread != nullptr;
    }
    std::string bytesAtRelease;
    std::string reacquiredPath;
    bool reacquiredReadable = false;

private:
    std::string path_;
};

// The playing song is let go of before the file changes and taken back from its new name.
TEST(TagUpdate, PlayerIsReleasedBeforeTheWriteAndReacquiredAfterTheRename) {
    writertest::TempDir dir;
    const std::string path = dir.file("song.mp3");
    std::filesystem::copy_file(Fixture("kid3.mp3"), path);
    const std::string original = writertest::ReadAll(path);

    TagUpdateRequest request = V2Edit(path, V2Field::Title, "New");
    request.rename = true;
    request.newName = "renamed";
    request.backupPath = dir.file("backup.mp3");
    RecordingPlayer player(path);
    const TagUpdateResult result = tagupdate::RunTagUpdate(request, &player);

    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(player.bytesAtRelease == original);
    EXPECT_EQ(result.path, dir.file("renamed.mp3"));
    EXPECT_EQ(player.reacquiredPath, result.path);
    EXPECT_TRUE(player.reacquiredReadable);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(writertest::ReadAll(dir.file("backup.mp3")) == original);
    EXPECT_EQ(result.after.v2Title, "New");
}

// A file whose name is not UTF-8 (CP932 bytes from a Windows archive) is edited and renamed
// by its exact bytes, and the player gets the new name back.
TEST(TagUpdate, NameThatIsNotUtf8IsEditedAndRenamed) {
    writertest::TempDir dir;
    const std::string path = dir.file("\x8B\xC8|\x83\x5C.mp3");  // 曲|ソ in CP932 (0x5C and 0x7C trail bytes)
    std::filesystem::copy_file(Fixture("cp932.mp3"), path);

    TagUpdateRequest request = V2Edit(path, V2Field::Title, "新しい曲");
    request.rename = true;
    request.newName = "\x90\x56";  // 新 in CP932
    RecordingPlayer player(path);
    const TagUpdateResult result = tagupdate::RunTagUpdate(request, &player);

    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.path, dir.file("\x90\x56.mp3"));
    EXPECT_EQ(player.reacquiredPath, result.path);
    EXPECT_TRUE(player.reacquiredReadable);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Read(result.path).v2Title, "新しい曲");
}

// A v2.2 tag is refused unless the caller asked to replace it; replaced, it becomes a tag
// of the chosen mode carrying the same texts.
TEST(TagUpdate, V22TagIsRefusedOrReplacedWhenAsked) {
    writertest::TempDir dir;
    const std::string path = dir.file("v22.mp3");
    std::filesystem::copy_file(std::string(REDOZ_TESTDATA_DIR) + "/mp3/v22.mp3", path);
    const std::string original = writertest::ReadAll(path);
    const CMp3Info v22 = Read(path);
    ASSERT_EQ(v22.v2Version, 2);

    TagUpdateRequest request = V2Edit(path, V2Field::Year, "2001");
    TagUpdateResult result = tagupdate::RunTagUpdate(request);
    EXPECT_EQ(result.v2Refusal, tagupdate::V2Refusal::V22Tag);
    EXPECT_FALSE(result.v2Attempted);
    EXPECT_TRUE(writertest::ReadAll(path) == original);

    request.replaceV22 = true;
    result = tagupdate::RunTagUpdate(request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.after.v2Version, 3);
    EXPECT_EQ(result.after.v2Year, "2001");
    EXPECT_EQ(result.after.v2Title, v22.v2Title);
    EXPECT_EQ(result.after.v2Artist, v22.v2Artist);
    EXPECT_EQ(result.after.v2Comment, v22.v2Comment);
}

// Replacing a v2.2 tag whose size field reaches into the audio: the audio inside the declared
// tag keeps its offsets. When the converted frames do not fit before it, or it follows the
// frames right away (the walk cannot pass the tag whole), nothing is written and the result
// says why.
TEST(TagUpdate, V22ReplacementKeepsTheAudioTheTagSizeReachesInto) {
    writertest::TempDir dir;
    const std::string path = dir.file("v22_into_audio.mp3");
    const std::string frames = std::string("TT2\0\0\x06\0Title", 12) + std::string("TP1\0\0\x07\0Artist", 13);
    const std::string audio = writertest::MakeStream(30);
    auto file = [&](size_t padding) {
        const std::string body = frames + std::string(padding, '\0');
        const size_t size = body.size() + 1000;
        const char header[] = {'I', 'D', '3', 2, 0, 0, char((size >> 21) & 0x7F), char((size >> 14) & 0x7F),
                               char((size >> 7) & 0x7F), char(size & 0x7F)};
        return std::string(header, 10) + body + audio;
    };
    const struct {
        size_t padding;
        Id3v2WriteResult result;
    } cases[] = {
        {60, Id3v2WriteResult::Ok},
        {2, Id3v2WriteResult::TailNotPadding},
        {0, Id3v2WriteResult::UnreadableTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padding);
        const std::string before = file(c.padding);
        writertest::WriteAll(path, before);
        TagUpdateRequest request = V2Edit(path, V2Field::Year, "2001");
        request.replaceV22 = true;
        const TagUpdateResult result = tagupdate::RunTagUpdate(request);
        EXPECT_EQ(result.v2, c.result);
        const std::string after = writertest::ReadAll(path);
        if (c.result != Id3v2WriteResult::Ok) {
            EXPECT_TRUE(after == before);
            continue;
        }
        const size_t keptAt = 10 + frames.size() + c.padding;
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after.substr(keptAt) == before.substr(keptAt));
        EXPECT_EQ(result.after.v2Version, 3);
        EXPECT_EQ(result.after.v2Title, "Title");
        EXPECT_EQ(result.after.v2Year, "2001");
    }
}

// Replacing an old iTunes v2.2 tag converts it frame by frame: the cover, the lyrics, the
// iTunes comments and every other frame are kept, the edited field is written, nothing empty
// is added.
TEST(TagUpdate, V22ReplacementKeepsEveryFrame) {
    writertest::TempDir dir;
    const std::string path = dir.file("itunes22.mp3");
    std::filesystem::copy_file(std::string(REDOZ_TESTDATA_DIR) + "/legacy/v22_itunes.mp3", path);
    TagUpdateRequest request = V2Edit(path, V2Field::Album, "ハチミツ (完全版)");
    request.replaceV22 = true;
    const TagUpdateResult result = tagupdate::RunTagUpdate(request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.after.v2Version, 3);
    EXPECT_EQ(result.after.v2Album, "ハチミツ (完全版)");
    EXPECT_EQ(result.after.v2Title, "ロビンソン");
    std::vector<std::string> ids;
    for (const Frame& f : FramesOf(path)) ids.push_back(f.id);
    const std::vector<std::string> want = {
        "TIT2", "TPE1", "TALB", "TPE2", "TYER", "TDAT", "TRCK", "TPOS", "TCON", "TCMP", "TBPM", "TIT1", "TIT3",
        "TSO2", "TSOA", "TSOC", "TSOP", "TSOT", "TCOM", "TENC", "COMM", "COMM", "USLT", "TXXX", "WXXX",
        "UFID", "PCNT", "POPM", "RVAD", "APIC"};
    EXPECT_EQ(ids, want);
}

}  // namespace
