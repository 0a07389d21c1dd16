/*
 * Tests the ID3v2 writer from its byte helpers up to whole-file writes in a temporary folder. The
 * helpers are syncsafe encoding and unsynchronisation. Above them come the skeleton for a new tag,
 * RenderId3v2's choice of encoding per frame, ExamineOldTag's verdict on an old tag region, and
 * WriteId3v2 on files. Written files are read back three ways: ParseTag (built on the Id3v2Frames
 * reader), AnalyzeFile, and MutagenCheck, an external check by the mutagen library. Foreign frames
 * must keep their bytes, audio after the tag is never altered, refused writes leave the file
 * unchanged, and failed writes leave no temporary behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "WriterTestFiles.h"
#include "mp3/Id3v2Frames.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/TextCodec.h"
#include "mp3/Mp3Analyzer.h"

using namespace writertest;

namespace {

// One frame of a tag as stored: identifier, flags, the stored frame (header and body) and
// its payload with unsynchronisation undone.
struct Frame {
    std::string id;
    uint8_t status = 0;
    uint8_t format = 0;
    // raw is cut from the body after ParseTag has undone any v2.3 whole-tag unsynchronisation. For
    // such tags it is not the byte sequence on disk.
    std::string raw;
    std::string payload;
};

struct ParsedTag {
    id3v2::TagHeader header;
    std::vector<Frame> frames;
    std::string padding;  // everything after the last frame
};

// Gives an empty ParsedTag when the first 10 bytes are no header. Only v2.3 whole-tag
// unsynchronisation is undone up front. For v2.4 tags FramePayload undoes it frame by frame from
// the header flag.
ParsedTag ParseTag(const std::string& file) {
    ParsedTag tag;
    auto header = id3v2::ParseTagHeader(file.substr(0, 10));
    if (!header) return tag;
    tag.header = *header;
    // bodySize counts the bytes after the 10-byte header, frames and padding together, so the
    // audio starts at 10 + bodySize.
    std::string body = file.substr(10, header->bodySize);
    if (header->version == 3 && header->unsync()) body = id3v2::UndoUnsync(body);
    id3v2::MemorySource source(body);
    size_t end = 0;
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        Frame f{ref.header.id, ref.header.status, ref.header.format,
                body.substr(ref.headerOffset, 10 + ref.header.size), ""};
        // Compressed or encrypted frames yield no payload from FramePayload, and here they store
        // an empty string.
        f.payload = id3v2::FramePayload(*header, ref.header, body.substr(ref.bodyOffset, ref.header.size)).value_or("");
        tag.frames.push_back(f);
        // end follows the last frame visited. What lies beyond it, or the whole body when no frame
        // was walked, becomes the padding.
        end = ref.bodyOffset + ref.header.size;
        return true;
    });
    tag.padding = body.substr(end);
    return tag;
}

std::vector<std::string> Ids(const ParsedTag& tag) {
    std::vector<std::string> ids;
    for (const auto& f : tag.frames) ids.push_back(f.id);
    return ids;
}

// Returns the first frame with that id, or nullptr. The pointer aims into tag.frames and lasts
// only as long as the tag.
const Frame* Find(const ParsedTag& tag, const std::string& id) {
    for (const auto& f : tag.frames) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

// Each int becomes one char, so byte values above 0x7F and zeros can be written without string
// literal escapes.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// A v2.3 frame with a plain size.
std::string Frame23(const std::string& id, const std::string& body, int status = 0, int format = 0) {
    // The size goes in four plain big-endian bytes, followed by the status and format flag bytes;
    // a 4-byte body gives 00 00 00 04.
    uint32_t n = static_cast<uint32_t>(body.size());
    return id + Bytes({int(n >> 24), int((n >> 16) & 0xFF), int((n >> 8) & 0xFF), int(n & 0xFF), status, format}) +
           body;
}

// The flags byte is written as given, but the frames are not transformed. Callers that set 0x80
// therefore pass bytes already unsynchronised.
std::string Tag23(const std::string& frames, size_t padding, int flags = 0) {
    return "ID3" + Bytes({3, 0, flags}) + EncodeSyncsafe(static_cast<uint32_t>(frames.size() + padding)) + frames +
           std::string(padding, '\0');
}

// The year, genre, track and URL stay fixed, and only the free-text fields carry the prefix.
void SetAllFields(CMp3Info& info, const std::string& prefix) {
    info.v2Title = prefix + "Title";
    info.v2Artist = prefix + "Artist";
    info.v2Album = prefix + "Album";
    info.v2Year = "2024";
    info.v2Genre = "(13)";
    info.v2Comment = prefix + "Comment";
    info.v2Track = "3/12";
    info.v2Composer = prefix + "Composer";
    info.v2OrigArtist = prefix + "Orig";
    info.v2Copyright = prefix + "Copyright";
    info.v2Url = "http://example.com/x";
    info.v2EncodedBy = prefix + "Enc";
}

// 19990 is a 20000-byte tag minus its 10-byte header. 19990 = 1 * 16384 + 28 * 128 + 22 gives 00
// 01 1C 16, and 129 = 1 * 128 + 1 gives 00 00 01 01.
TEST(Id3v2Bytes, SyncsafeAndUnsynchronisation) {
    EXPECT_EQ(EncodeSyncsafe(19990), Bytes({0x00, 0x01, 0x1C, 0x16}));  // a 20,000-byte tag
    EXPECT_EQ(EncodeSyncsafe(127), Bytes({0, 0, 0, 0x7F}));
    EXPECT_EQ(EncodeSyncsafe(129), Bytes({0, 0, 1, 1}));

    // A zero is inserted after 0xFF when the next byte is 0xE0 or above, or is zero, or when 0xFF
    // is the last byte. 0xFF before 0x41 or before 0xFF 0xDF is left alone.
    const std::pair<std::string, std::string> cases[] = {
        {Bytes({0xFF, 0xE0}), Bytes({0xFF, 0x00, 0xE0})},
        {Bytes({0xFF, 0x00}), Bytes({0xFF, 0x00, 0x00})},
        {Bytes({0xFF, 0xFE, 0x41}), Bytes({0xFF, 0x00, 0xFE, 0x41})},
        {Bytes({0xFF, 0x41, 0xFF, 0xDF}), Bytes({0xFF, 0x41, 0xFF, 0xDF})},
        {Bytes({0x41, 0xFF}), Bytes({0x41, 0xFF, 0x00})},  // a final 0xFF: what follows is unknown
        {Bytes({0xFF, 0xFF}), Bytes({0xFF, 0x00, 0xFF, 0x00})},
    };
    for (const auto& [plain, stored] : cases) {
        EXPECT_EQ(UnsyncCopy(plain), stored);
        // UnsyncInsertCount must predict the growth exactly, since the writer can size a tag
        // without building the copy.
        EXPECT_EQ(UnsyncInsertCount(plain), stored.size() - plain.size());
        EXPECT_EQ(id3v2::UndoUnsync(stored), plain);
    }
    // Audio frames are full of 0xFF sync bytes, so they exercise many insertions at once.
    const std::string audio = MakeAudio(5, 7);
    EXPECT_EQ(id3v2::UndoUnsync(UnsyncCopy(audio)), audio);
}

// Each case gives the mode, unsync, expected size, version and encoding byte. The UTF-16 skeletons
// are 6 bytes longer than the legacy ones. Unsynchronisation adds 2 more to them through the zeros
// inserted into the FF FE byte order marks. Legacy skeletons hold no 0xFF, so their size is the
// same with or without unsync, yet the header flag is still set.
TEST(NewTagSkeleton, SizesVersionsAndEncodings) {
    struct Case {
        Id3v2WriteMode mode;
        bool unsync;
        size_t size;
        uint8_t version;
        uint8_t encoding;
    };
    const Case cases[] = {
        {Id3v2WriteMode::V23, false, 147, 3, 0},      {Id3v2WriteMode::V23Utf16, false, 153, 3, 1},
        {Id3v2WriteMode::V24, false, 147, 4, 0},      {Id3v2WriteMode::V24Utf16, false, 153, 4, 1},
        {Id3v2WriteMode::V24Utf8, false, 147, 4, 3},  {Id3v2WriteMode::V23Utf16, true, 155, 3, 1},
        {Id3v2WriteMode::V24Utf16, true, 155, 4, 1},  {Id3v2WriteMode::V23, true, 147, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " unsync " << c.unsync);
        const std::string skeleton = NewTagSkeleton(c.mode, c.unsync);
        EXPECT_EQ(skeleton.size(), c.size);
        EXPECT_EQ(skeleton[3], char(c.version));
        EXPECT_EQ(uint8_t(skeleton[5]), c.unsync ? 0x80 : 0);
        // ParseTag undoes v2.3 unsync itself and leaves v2.4 to FramePayload, so every case reads
        // the encoding byte as plain data.
        ParsedTag tag = ParseTag(skeleton);
        const std::vector<std::string> expected{"TIT2", "TPE1", "TALB", c.version == 4 ? "TDRC" : "TYER",
                                                "TCON", "COMM", "TRCK", "TCOM", "TOPE", "TCOP", "WXXX", "TENC"};
        EXPECT_EQ(Ids(tag), expected);
        for (const auto& f : tag.frames) EXPECT_EQ(uint8_t(f.payload[0]), c.encoding) << f.id;
        EXPECT_EQ(tag.padding, "");
        if (c.unsync && c.encoding == 1) {
            EXPECT_NE(skeleton.find(Bytes({0xFF, 0x00, 0xFE})), std::string::npos);
        }
    }
}

TEST(RenderId3v2, Utf16FrameSizesAroundTheSyncsafeLimit) {
    // 61 two-byte characters: body 1 + 2 + 122 + 2 = 127 bytes; 62 give 129.
    struct Case {
        Id3v2WriteMode mode;
        size_t chars;
        std::string sizeBytes;
    };
    // The same 129-byte body gets 00 00 01 01 in syncsafe v2.4 form and 00 00 00 81 in plain v2.3
    // form.
    const Case cases[] = {
        {Id3v2WriteMode::V24Utf16, 61, Bytes({0, 0, 0, 0x7F})},
        {Id3v2WriteMode::V24Utf16, 62, Bytes({0, 0, 1, 1})},  // v2.4: syncsafe
        {Id3v2WriteMode::V23Utf16, 62, Bytes({0, 0, 0, 0x81})},  // v2.3: plain
    };
    for (const auto& c : cases) {
        CMp3Info info;
        for (size_t i = 0; i < c.chars; ++i) info.v2Title += "あ";
        // The title is the skeleton's first frame, so its identifier sits right after the 10-byte
        // tag header and its size field at offset 14.
        auto tag = RenderId3v2(NewTagSkeleton(c.mode, false), info, false);
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->substr(10, 4), "TIT2");
        EXPECT_EQ(tag->substr(14, 4), c.sizeBytes) << c.chars;
    }
}

// Each test gets a fresh temporary folder with song.mp3 and 30 units of synthetic audio. Record
// re-analyses the file at path with full tag reading and expects success.
class Id3v2WriterTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("song.mp3");
    std::string audio = MakeAudio(30);

    CMp3Info Record() {
        CMp3Info info;
        EXPECT_EQ(AnalyzeFile(info, path, TagReadLevel::Full), AnalyzeResult::Ok);
        return info;
    }
};

TEST_F(Id3v2WriterTest, NewEmptyTagHoldsTwelveFramesAndTenBytesOfPadding) {
    WriteAll(path, audio);
    CMp3Info info = Record();
    // The file holds audio only, so this write creates a tag from scratch in legacy v2.3 form.
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
    const std::string file = ReadAll(path);
    ParsedTag tag = ParseTag(file);
    ASSERT_EQ(tag.frames.size(), 12u);
    size_t frameBytes = 0;
    for (const auto& f : tag.frames) {
        EXPECT_EQ(f.payload[0], '\0') << f.id;
        frameBytes += f.raw.size();
    }
    EXPECT_EQ(tag.padding, std::string(10, '\0'));
    EXPECT_EQ(tag.header.bodySize, frameBytes + 10);
    EXPECT_EQ(file.substr(10 + tag.header.bodySize), audio);
    // WriteId3v2 updates info.v2TagSize to the header plus body of the tag just written.
    EXPECT_EQ(info.v2TagSize, 10 + tag.header.bodySize);
}

// Every mode, with and without unsynchronisation, and texts in CP932, outside CP932, and
// longer than 127 and 255 bytes: mutagen and our reader read back what was written; a
// second write (now rewriting the existing tag) does too; the audio is never touched.
TEST_F(Id3v2WriterTest, RoundTripsThroughMutagenAndOurReader) {
    const std::string longJapanese = [] {
        std::string s;
        for (int i = 0; i < 50; ++i) s += "長";  // 150 bytes UTF-8, 100 CP932, 100 UTF-16
        return s;
    }();
    // Modes 0 to 4 are cast straight to Id3v2WriteMode. The expectations treat 2 and up as v2.4
    // modes.
    for (int mode = 0; mode <= 4; ++mode) {
        for (bool unsync : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " unsync " << unsync);
            WriteAll(path, audio);
            CMp3Info info = Record();
            SetAllFields(info, "");
            info.v2Title = "日本語のタイトル";                     // CP932
            info.v2Artist = "Ελληνικά 😀 한국어 ÿ";                 // outside CP932
            info.v2Album = std::string(300, 'a');                  // over 255 bytes
            info.v2Comment = longJapanese + longJapanese;          // 300 bytes UTF-8
            info.v2Composer = std::string(130, 'c');               // over 127 bytes
            info.v2Url = "http://example.com/ä?q=日本";
            ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode(mode), unsync), Id3v2WriteResult::Ok);
            // Characters that ISO-8859-1 lacks are written as percent-encoded UTF-8 bytes, while ä
            // keeps its Latin-1 byte.
            const std::string urlAsWritten = "http://example.com/ä?q=%E6%97%A5%E6%9C%AC";

            // The second round reads the tag that the V23 rewrite produced. The expected version
            // still follows the first mode, so a rewrite keeps the existing tag's version, and
            // v2Unsync keeps the first flag too.
            for (int round = 0; round < 2; ++round) {
                const std::string file = ReadAll(path);
                ASSERT_EQ(file.substr(file.size() - audio.size()), audio);
                const std::string year = (mode >= 2) ? "TDRC" : "TYER";
                auto check = MutagenCheck(
                    path, {"version=" + std::string(mode >= 2 ? "4" : "3"), "TIT2=" + info.v2Title,
                           "TPE1=" + info.v2Artist, "TALB=" + info.v2Album, year + "=" + info.v2Year,
                           "TCON=" + info.v2Genre, "COMM=" + info.v2Comment, "TRCK=" + info.v2Track,
                           "TCOM=" + info.v2Composer, "TOPE=" + info.v2OrigArtist, "TCOP=" + info.v2Copyright,
                           "WXXX=" + urlAsWritten, "TENC=" + info.v2EncodedBy, "count:COMM=1"});
                EXPECT_EQ(check.exitCode, 0) << check.output;

                CMp3Info read = Record();
                EXPECT_EQ(read.v2Title, info.v2Title);
                EXPECT_EQ(read.v2Artist, info.v2Artist);
                EXPECT_EQ(read.v2Album, info.v2Album);
                EXPECT_EQ(read.v2Year, info.v2Year);
                EXPECT_EQ(read.v2Genre, info.v2Genre);
                EXPECT_EQ(read.v2Comment, info.v2Comment);
                EXPECT_EQ(read.v2Track, info.v2Track);
                EXPECT_EQ(read.v2Composer, info.v2Composer);
                EXPECT_EQ(read.v2OrigArtist, info.v2OrigArtist);
                EXPECT_EQ(read.v2Copyright, info.v2Copyright);
                EXPECT_EQ(read.v2Url, urlAsWritten);
                EXPECT_EQ(read.v2EncodedBy, info.v2EncodedBy);
                EXPECT_EQ(read.v2UnsupportedFlags, 0);
                EXPECT_EQ(read.v2Unsync, unsync ? 1 : 0);

                // Second round: shorter texts rewrite the existing tag in place.
                const size_t sizeBefore = file.size();
                read.v2Title = "短い";
                read.v2Artist = "x";
                read.v2Album = "Album 2";
                read.v2Url = "http://example.com/ä?q=日本";
                // info takes the values just written, so the next round checks them.
                info = read;
                ASSERT_EQ(WriteId3v2(read, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
                // After round 1 nothing more is written, so only round 0 compares sizes. There the
                // shorter texts must fit the existing tag without moving the audio.
                if (round == 0) {
                    EXPECT_EQ(ReadAll(path).size(), sizeBefore);
                }
            }
        }
    }
}

TEST_F(Id3v2WriterTest, ExistingFramesKeepEncodingFlagsAndDescriptions) {
    // v2.4 UTF-8 title, a CP932 comment with description "d1" and a UTF-16 one with "d2",
    // a TXXX between them, a WXXX with description, 100 bytes of padding, no TCOM etc.
    auto frame24 = [](const std::string& id, const std::string& body) {
        // A v2.4 frame with a syncsafe size and zero flag bytes.
        return id + EncodeSyncsafe(static_cast<uint32_t>(body.size())) + Bytes({0, 0}) + body;
    };
    const std::string txxx = frame24("TXXX", Bytes({0}) + "key" + Bytes({0}) + "value");
    const std::string frames = frame24("TIT2", Bytes({3}) + "old") +
                               frame24("COMM", Bytes({0}) + "jpn" + "d1" + Bytes({0}) + "old") + txxx +
                               frame24("COMM", Bytes({1}) + "eng" + Bytes({0xFF, 0xFE, 'd', 0, '2', 0, 0, 0}) +
                                                   Bytes({0xFF, 0xFE, 'o', 0, 0, 0})) +
                               frame24("WXXX", Bytes({0}) + "site" + Bytes({0}) + "http://old");
    // The 100 zero bytes of padding cannot hold the new frames, so the write must rebuild the tag.
    const std::string tag = "ID3" + Bytes({4, 0, 0}) + EncodeSyncsafe(static_cast<uint32_t>(frames.size() + 100)) +
                            frames + std::string(100, '\0');
    WriteAll(path, tag + audio);
    CMp3Info info = Record();
    SetAllFields(info, "新しい");
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);

    const std::string file = ReadAll(path);
    ParsedTag written = ParseTag(file);
    // The existing v2.4 tag keeps its version although the mode asks for v2.3.
    EXPECT_EQ(written.header.version, 4);
    // Comments and URLs with a description belong to other tools: kept as they are, and the
    // user's comment and URL are added as frames with an empty description.
    EXPECT_THAT(Ids(written), testing::ElementsAre("TIT2", "COMM", "TXXX", "COMM", "WXXX", "TPE1", "TALB", "TDRC",
                                                   "TCON", "COMM", "TRCK", "TCOM", "TOPE", "TCOP", "WXXX", "TENC"));
    const ParsedTag before = ParseTag(tag);
    EXPECT_EQ(written.frames[0].payload[0], '\x03');  // UTF-8 kept although the mode says v2.3
    // Frames 1 to 4 are the two described comments, the TXXX and the described WXXX. Each must
    // match the old frame byte for byte.
    for (size_t i = 1; i <= 4; ++i) EXPECT_EQ(written.frames[i].raw, before.frames[i].raw) << i;
    // Added in the legacy encoding of the tag's last text frame: the mode is an "ANSI" one.
    EXPECT_EQ(written.frames[9].payload, Bytes({0}) + "eng" + Bytes({0}) + text::Utf8ToCp932Lossy("新しいComment") +
                                             Bytes({0}));
    EXPECT_EQ(written.padding, std::string(100, '\0'));  // no room in place: padding kept
    EXPECT_EQ(file.substr(file.size() - audio.size()), audio);

    // Values of one frame type are joined with "|". The user's comment is the third COMM and has
    // an empty description.
    auto check = MutagenCheck(path, {"COMM=old|o|新しいComment", "COMMDESC=d1|d2|", "count:COMM=3",
                                     "count:TXXX=1", "TIT2=新しいTitle", "TCOM=新しいComposer"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// Tags written by other programs (mutagen with padding, ffmpeg without) keep every frame we
// do not know byte for byte and in place, APIC pictures included.
TEST_F(Id3v2WriterTest, ForeignTagsKeepUnknownFramesByteForByte) {
    // mutagen writes one v2.3 and one v2.4 file with 2000 bytes of padding. Two ffmpeg-written
    // files without padding are copied from the test data.
    std::vector<std::string> files;
    for (const char* v : {"3", "4"}) {
        const std::string out = dir.file(std::string("mutagen") + v + ".mp3");
        WriteAll(out, audio);
        auto made = RunProcess(
            {"/usr/bin/python3", "-c",
             "import sys\n"
             "from mutagen.id3 import ID3, TIT2, TXXX, APIC, COMM, TPE1\n"
             "t = ID3()\n"
             "t.add(TIT2(encoding=1, text='Old title'))\n"
             "t.add(TXXX(encoding=3, desc='replaygain', text='-3 dB'))\n"
             "t.add(APIC(encoding=0, mime='image/png', type=3, desc='c', data=bytes(range(256))*8))\n"
             "t.add(COMM(encoding=1, lang='eng', desc='one', text='c1'))\n"
             "t.add(COMM(encoding=1, lang='deu', desc='two', text='c2'))\n"
             "t.add(TPE1(encoding=0, text='Someone'))\n"
             "t.save(sys.argv[1], v2_version=int(sys.argv[2]), padding=lambda info: 2000)\n",
             out, v});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        files.push_back(out);
    }
    for (const char* name : {"ffmpeg_v23.mp3", "ffmpeg_v24.mp3"}) {
        const std::string copy = dir.file(name);
        WriteAll(copy, ReadAll(std::string(REDOZ_TESTDATA_DIR) + "/mp3write/" + name));
        files.push_back(copy);
    }
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const std::string before = ReadAll(file);
        const ParsedTag old = ParseTag(before);
        // 10 + totalSize - 10 is just totalSize, so oldAudio is everything after the whole tag,
        // footer included.
        const std::string oldAudio = before.substr(10 + old.header.totalSize() - 10);
        CMp3Info info;
        info.path = file;
        ASSERT_EQ(AnalyzeFile(info, file, TagReadLevel::Full), AnalyzeResult::Ok);
        info.v2Title = "New title";
        ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);

        const std::string after = ReadAll(file);
        const ParsedTag now = ParseTag(after);
        // The audio must stay at the end unchanged whether the tag was rewritten in place or
        // rebuilt.
        EXPECT_EQ(after.substr(after.size() - oldAudio.size()), oldAudio);
        // The old frames come first, in their order; unknown ones unchanged.
        ASSERT_GE(now.frames.size(), old.frames.size());
        for (size_t i = 0; i < old.frames.size(); ++i) {
            EXPECT_EQ(now.frames[i].id, old.frames[i].id);
            if (old.frames[i].id == "TXXX" || old.frames[i].id == "APIC" || old.frames[i].id == "TSSE") {
                EXPECT_EQ(now.frames[i].raw, old.frames[i].raw) << old.frames[i].id;
            }
            if (old.frames[i].id == "TPE1" || old.frames[i].id == "COMM") {
                // Known frames rewritten with the same text are identical too (text + terminator
                // may differ only in a terminator other taggers leave out).
                EXPECT_EQ(now.frames[i].payload.substr(0, 4), old.frames[i].payload.substr(0, 4));
            }
        }
        auto check = MutagenCheck(file, {"TIT2=New title", "count:APIC=1", "count:TXXX=1"});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

// A tag the walk cannot pass whole, or whose padding holds bytes that cannot stay where they
// are, is refused with its reason and the file stays byte for byte: no frame is dropped and
// no byte after the frames is moved or zeroed.
TEST_F(Id3v2WriterTest, RefusesTagsItCannotWalkWhole) {
    const std::string title = Frame23("TIT2", Bytes({0}) + "old");
    const std::string artist = Frame23("TPE1", Bytes({0}) + "artist");
    const std::string frames = title + artist;
    // The declared size covers the frames and the first bytes of the audio.
    const std::string stream = MakeStream(30);
    // The declared size runs 500 bytes past the given body, so the tag reaches into the stream
    // that follows.
    auto intoAudio = [&](const std::string& body, int flags = 0) {
        const std::string head = "ID3" + Bytes({3, 0, flags}) + EncodeSyncsafe(uint32_t(body.size() + 500)) + body;
        return head + stream;
    };
    struct Case {
        const char* name;
        std::string file;
        std::string newTitle;
        Id3v2WriteResult result;
    } cases[] = {
        {"a frame larger than the tag",
         Tag23(title + "XXXX" + Bytes({0, 0, 0x13, 0x88, 0, 0}) + "partial" + artist, 40) + audio, "new",
         Id3v2WriteResult::UnreadableTag},
        {"bytes that are no frame header", Tag23(title + "\x01garbage!!" + artist, 40) + audio, "new",
         Id3v2WriteResult::UnreadableTag},
        {"the audio right after the frames", intoAudio(frames), "new", Id3v2WriteResult::UnreadableTag},
        {"the audio after the padding, a title too long for the padding",
         intoAudio(frames + std::string(20, '\0')), std::string(30, 'n'), Id3v2WriteResult::TailNotPadding},
        {"the audio after the padding of a tag unsynchronised as a whole",
         intoAudio(frames + std::string(20, '\0'), 0x80), "new", Id3v2WriteResult::TailNotPadding},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        CMp3Info info = Record();
        info.v2Title = c.newTitle;
        // The mask limits the edit to the title, so a refusal cannot come from some other field.
        EXPECT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Title)),
                  c.result);
        EXPECT_EQ(ReadAll(path), c.file);
    }
}

// The check every rewriting path makes on the old tag region.
TEST(ExamineOldTag, TellsWhatARewriteMustKeep) {
    // keptAt is the offset in the file of the first byte a rewrite must leave where it is, or 0
    // when nothing must stay.
    const std::string frames = Frame23("TIT2", Bytes({0}) + "t") + Frame23("TPE1", Bytes({0}) + "a");
    const struct {
        const char* name;
        std::string tag;
        Id3v2WriteResult status;
        size_t keptAt;
    } cases[] = {
        {"frames and padding", Tag23(frames, 30), Id3v2WriteResult::Ok, 0},
        {"frames filling the tag", Tag23(frames, 0), Id3v2WriteResult::Ok, 0},
        {"an empty frame before the others", Tag23("TENC" + std::string(6, '\0') + frames, 30), Id3v2WriteResult::Ok,
         0},
        {"a sync in the padding", Tag23(frames + std::string(7, '\0') + "\xFF\xFB\x90\x44" + std::string(9, '\0'), 0),
         Id3v2WriteResult::Ok, 10 + frames.size() + 7},
        {"the same, unsynchronised as a whole",
         Tag23(frames + std::string(7, '\0') + "\xFF\x00\xFB\x90\x44" + std::string(9, '\0'), 0, 0x80),
         Id3v2WriteResult::TailNotPadding, 0},
        {"garbage after the frames", Tag23(frames + "\x01\x02", 30), Id3v2WriteResult::UnreadableTag, 0},
        {"a frame larger than the tag", Tag23(frames + Frame23("TALB", Bytes({0}) + "album").substr(0, 12), 0),
         Id3v2WriteResult::UnreadableTag, 0},
        {"v2.2", "ID3" + Bytes({2, 0, 0}) + EncodeSyncsafe(10) + std::string(10, '\0'), Id3v2WriteResult::Failed, 0},
    };
    for (const auto& c : cases) {
        const OldTagRoom room = ExamineOldTag(c.tag);
        EXPECT_EQ(room.status, c.status) << c.name;
        EXPECT_EQ(room.keptAt, c.keptAt) << c.name;
    }
}

// Bytes after the start of the padding that are not zero (here the audio, which the tag's
// size reaches into) keep their offsets: the tag keeps its size and the edited frames must
// end before them.
TEST_F(Id3v2WriterTest, BytesAfterThePaddingKeepTheirOffsets) {
    const std::string frames = Frame23("TIT2", Bytes({0}) + "old title") + Frame23("TPE1", Bytes({0}) + "artist");
    const std::string body = frames + std::string(40, '\0');
    // The declared size exceeds the body by 1000 bytes, so the MPEG stream begins inside the tag
    // region.
    const std::string before =
        "ID3" + Bytes({3, 0, 0}) + EncodeSyncsafe(uint32_t(body.size() + 1000)) + body + MakeStream(30);
    // keptAt is the first byte of the stream, which lies right after the 40 bytes of padding.
    const size_t keptAt = 10 + body.size();
    // The 40 bytes of padding let a title 30 bytes longer fit before keptAt. The short title frees
    // room, which must not move the stream either.
    for (const std::string newTitle : {"a longer title, 30 bytes more than before", "short"}) {
        SCOPED_TRACE(newTitle);
        WriteAll(path, before);
        CMp3Info info = Record();
        info.v2Title = newTitle;
        ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Title)),
                  Id3v2WriteResult::Ok);
        const std::string after = ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, 10), before.substr(0, 10));
        EXPECT_EQ(after.substr(keptAt), before.substr(keptAt));
        CMp3Info now = Record();
        EXPECT_EQ(now.v2Title, newTitle);
        EXPECT_EQ(now.v2Artist, "artist");
        // An unchanged length shows the analyser still finds the audio at the same place.
        EXPECT_EQ(now.lengthSeconds, info.lengthSeconds);
    }
}

// Several text frames of one identifier show joined; an edit of that field writes one frame
// (the first, in its place), and an edit of another field keeps them all.
TEST_F(Id3v2WriterTest, EditOfAFieldWithTwoFramesWritesOne) {
    const std::string first = Frame23("TPE1", Bytes({0}) + "First");
    const std::string second = Frame23("TPE1", Bytes({0}) + "Second");
    const std::string album = Frame23("TALB", Bytes({0}) + "album");
    const std::string before = Tag23(first + album + second, 50) + audio;
    WriteAll(path, before);
    CMp3Info info = Record();
    // The reader joins the two TPE1 values, as the frames test does for values inside one frame.
    ASSERT_EQ(info.v2Artist, "First / Second");
    info.v2Title = "title";
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Title)),
              Id3v2WriteResult::Ok);
    // A title-only edit keeps both TPE1 frames as they were and appends the new TIT2, since the
    // tag had none.
    EXPECT_EQ(Ids(ParseTag(ReadAll(path))), (std::vector<std::string>{"TPE1", "TALB", "TPE1", "TIT2"}));

    WriteAll(path, before);
    info = Record();
    info.v2Artist = "Both";
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false, tagfields::Bit(tagfields::V2Field::Artist)),
              Id3v2WriteResult::Ok);
    const ParsedTag tag = ParseTag(ReadAll(path));
    // The artist edit rewrites the first TPE1 in place and drops the second, and TALB must stay
    // byte-identical.
    EXPECT_EQ(Ids(tag), (std::vector<std::string>{"TPE1", "TALB"}));
    EXPECT_EQ(tag.frames[1].raw, album);
    EXPECT_EQ(Record().v2Artist, "Both");
    auto check = MutagenCheck(path, {"TPE1=Both", "count:TPE1=1", "TALB=album"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(Id3v2WriterTest, DeleteRemovesExactlyTheTag) {
    const std::string frames = Frame23("TIT2", Bytes({0}) + "t");
    // The padding is chosen so the whole tag is exactly 2048 bytes.
    WriteAll(path, Tag23(frames, 2048 - 10 - frames.size()) + audio);
    CMp3Info info = Record();
    ASSERT_EQ(info.v2TagSize, 2048u);
    ASSERT_EQ(WriteId3v2(info, true, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
    EXPECT_EQ(ReadAll(path), audio);
    EXPECT_EQ(info.v2TagSize, 0u);
}

TEST_F(Id3v2WriterTest, RefusesTagsItMayNotRewriteButDeletesThem) {
    struct Case {
        const char* name;
        std::string tag;
    };
    // The three tags shown here: a v2.2 tag, a v2.3 frame with the read-only status 0x20, and a
    // v2.3 frame with the compression format flag 0x80.
    const Case cases[] = {
        {"v2.2", "ID3" + Bytes({2, 0, 0}) + EncodeSyncsafe(20) + "TT2" + Bytes({0, 0, 4, 0}) + "abc" +
                     std::string(10, '\0')},
        {"read-only frame", Tag23(Frame23("TIT2", Bytes({0}) + "t", 0x20), 10)},
        {"compressed frame", Tag23(Frame23("TXXX", Bytes({0, 0, 0, 9}) + "xxxxxx", 0, 0x80), 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.tag + audio);
        CMp3Info info = Record();
        CMp3Info sane = info;
        sane.v2Version = 3;
        sane.v2UnsupportedFlags = 0;  // the writer checks the file itself too
        sane.v2Title = "x";
        EXPECT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Failed);
        // The doctored record claims a clean v2.3 tag. The write still fails, since the writer
        // re-examines the file itself.
        EXPECT_EQ(WriteId3v2(sane, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Failed);
        EXPECT_EQ(ReadAll(path), c.tag + audio);
        // Deleting needs no understanding of the frames, so it succeeds where rewriting is
        // refused.
        EXPECT_EQ(WriteId3v2(info, true, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
        EXPECT_EQ(ReadAll(path), audio);
    }
}

TEST_F(Id3v2WriterTest, RewriteKeepsPermissionsAndSymlinks) {
    WriteAll(path, audio);
    // The file holds audio only, and the V24Utf8 write is made through the link.
    chmod(path.c_str(), 0640);
    const std::string link = dir.file("link.mp3");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    CMp3Info info;
    ASSERT_EQ(AnalyzeFile(info, link, TagReadLevel::Full), AnalyzeResult::Ok);
    info.v2Title = "via link";
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V24Utf8, false), Id3v2WriteResult::Ok);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    // The link must still be a link and its target must keep mode 0640, so the write went through
    // to the target.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Record().v2Title, "via link");
    // Nothing but the two names is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(Id3v2WriterTest, ReadOnlyFileAndFullDiskLeaveTheFileUnchanged) {
    const std::string frames = Frame23("TIT2", Bytes({0}) + "t");
    const std::string original = Tag23(frames, 20) + audio;
    WriteAll(path, original);
    // Each attempt runs in a child, so resource limits and dropped privileges do not reach the
    // test process. Exit 0 means WriteId3v2 returned Failed, 1 any other result, 2 a failed
    // privilege drop and 3 a failed analysis.
    auto runChild = [&](const std::function<void()>& setup, const std::string& title) {
        pid_t pid = fork();
        if (pid == 0) {
            CMp3Info info;
            if (AnalyzeFile(info, path, TagReadLevel::Full) != AnalyzeResult::Ok) _exit(3);
            setup();
            info.v2Title = title;
            _exit(WriteId3v2(info, false, Id3v2WriteMode::V23, false) == Id3v2WriteResult::Failed ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto fullDisk = [&] {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child. Half the file size is too small for a full copy.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {original.size() / 2, original.size() / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    // 100 characters cannot fit the 20 bytes of padding, so the writer must build a new file, and
    // that build fails.
    EXPECT_EQ(runChild(fullDisk, std::string(100, 'L')), 0);  // the rewrite path
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left

    chmod(path.c_str(), 0444);
    // Root ignores permission bits, so the child drops to uid and gid 65534 when it runs as root.
    chmod(dir.path().c_str(), 0777);  // the folder stays writable: a rename would succeed
    auto unprivileged = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    };
    // "s" fits the existing padding and takes the in-place path. The long title takes the rewrite
    // path, which must refuse the read-only file although the folder would allow a rename.
    EXPECT_EQ(runChild(unprivileged, "s"), 0);                       // in place
    EXPECT_EQ(runChild(unprivileged, std::string(100, 'L')), 0);     // rewrite
    EXPECT_EQ(ReadAll(path), original);
}

}  // namespace

namespace {

// One old frame rewritten with a new text: the encoding rules frame by frame.
TEST(RenderId3v2, EncodingOfRewrittenFrames) {
    struct Case {
        const char* name;
        int version;
        std::string id;
        std::string oldPayload;
        std::string text;
        std::string newPayload;
        // Cases leave the mode at V23 and the legacy code page at CP932 unless they name others.
        Id3v2WriteMode mode = Id3v2WriteMode::V23;
        text::LegacyText legacy = text::LegacyText::Cp932;
    };
    const std::string notCp932 = "Ω😀";  // U+03A9 is in CP932, U+1F600 is not
    const Case cases[] = {
        {"UTF-16BE stays UTF-16BE", 4, "TIT2", Bytes({2, 0, 'x', 0, 0}), "AB", Bytes({2, 0, 'A', 0, 'B', 0, 0})},
        {"CP932 text stays CP932", 3, "TIT2", Bytes({0}) + "x", "あ", Bytes({0, 0x82, 0xA0, 0})},
        {"v2.3 CP932 frame becomes UTF-16", 3, "TIT2", Bytes({0}) + "x", notCp932,
         Bytes({1, 0xFF, 0xFE, 0xA9, 0x03, 0x3D, 0xD8, 0x00, 0xDE, 0, 0})},
        {"v2.4 CP932 frame becomes UTF-8", 4, "TIT2", Bytes({0}) + "x", notCp932,
         Bytes({3}) + notCp932 + Bytes({0})},
        {"comment keeps its language when it moves to UTF-8", 4, "COMM", Bytes({0}) + "jpn" + Bytes({0}) + "old",
         notCp932, Bytes({3}) + "jpn" + Bytes({0}) + notCp932 + Bytes({0})},
        {"Unicode mode moves Japanese out of a v2.3 legacy frame", 3, "TIT2", Bytes({0}) + "x", "あ",
         Bytes({1, 0xFF, 0xFE, 0x42, 0x30, 0, 0}), Id3v2WriteMode::V23Utf16},
        {"Unicode mode moves Japanese out of a v2.4 legacy frame", 4, "TIT2", Bytes({0}) + "x", "あ",
         Bytes({3}) + "あ" + Bytes({0}), Id3v2WriteMode::V24Utf16},
        {"Unicode mode keeps plain ASCII in a legacy frame", 4, "TIT2", Bytes({0}) + "x", "AB",
         Bytes({0}) + "AB" + Bytes({0}), Id3v2WriteMode::V24Utf8},
        {"ANSI mode writes a Western tag in Windows-1252", 3, "TIT2", Bytes({0}) + "x", "Beyoncé",
         Bytes({0}) + "Beyonc" + Bytes({0xE9, 0}), Id3v2WriteMode::V23, text::LegacyText::Windows1252},
        {"ANSI mode: Japanese in a Western tag goes to Unicode, not CP932", 3, "TIT2", Bytes({0}) + "x", "あ",
         Bytes({1, 0xFF, 0xFE, 0x42, 0x30, 0, 0}), Id3v2WriteMode::V23, text::LegacyText::Windows1252},
        {"ANSI mode: a tag holding UTF-8 in encoding 0 moves to real UTF-8", 4, "TIT2", Bytes({0}) + "x", "é",
         Bytes({3}) + "é" + Bytes({0}), Id3v2WriteMode::V24, text::LegacyText::Utf8},
        {"unknown encoding byte is written as UTF-16", 3, "TIT2", Bytes({7, 0xFF, 0xFE, 'x', 0}), "A",
         Bytes({1, 0xFF, 0xFE, 'A', 0, 0, 0})},
        {"URL is ISO-8859-1 with the rest percent-encoded", 3, "WXXX", Bytes({0, 0}) + "http://old",
         "http://é/日", Bytes({0, 0}) + "http://" + Bytes({0xE9}) + "/%E6%97%A5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size field is syncsafe for v2.4 and plain for v2.3. Only the low byte is set, which
        // fits payloads under 256 bytes.
        const std::string frame =
            c.id + (c.version == 4 ? EncodeSyncsafe(uint32_t(c.oldPayload.size()))
                                   : Bytes({0, 0, 0, int(c.oldPayload.size())})) +
            Bytes({0, 0}) + c.oldPayload;
        // The old tag has no padding, so it is simply the header and the one frame.
        const std::string old = "ID3" + Bytes({c.version, 0, 0}) + EncodeSyncsafe(uint32_t(frame.size())) + frame;
        CMp3Info fields;
        fields.v2Legacy = uint8_t(c.legacy);
        (c.id == "TIT2" ? fields.v2Title : c.id == "COMM" ? fields.v2Comment : fields.v2Url) = c.text;
        auto tag = RenderId3v2(old, fields, false, tagfields::kAllV2Fields, c.mode);
        ASSERT_TRUE(tag);
        const ParsedTag parsed = ParseTag(*tag);
        ASSERT_FALSE(parsed.frames.empty());
        EXPECT_EQ(parsed.frames[0].id, c.id);
        // The rewritten frame stays first, and its full payload, terminator included, must match.
        EXPECT_EQ(parsed.frames[0].payload, c.newPayload);
    }
}

}  // namespace

namespace {

// An extended header (whose CRC would be stale) and a v2.4 footer are dropped; the frames
// and the file's audio stay, and in place the footer's bytes become padding.
TEST_F(Id3v2WriterTest, DropsExtendedHeaderAndFooter) {
    const std::string title23 = Frame23("TIT2", Bytes({0}) + "old");
    const std::string title24 = "TIT2" + EncodeSyncsafe(4) + Bytes({0, 0, 0}) + "old";
    struct Case {
        const char* name;
        std::string tag;
    };
    const Case cases[] = {
        {"v2.3 extended header with CRC",
         "ID3" + Bytes({3, 0, 0x40}) + EncodeSyncsafe(uint32_t(14 + title23.size() + 50)) +
             Bytes({0, 0, 0, 10, 0x80, 0, 0, 0, 0, 50, 1, 2, 3, 4}) + title23 + std::string(50, '\0')},
        {"v2.4 footer",
         "ID3" + Bytes({4, 0, 0x10}) + EncodeSyncsafe(uint32_t(title24.size())) + title24 + "3DI" +
             Bytes({4, 0, 0x10}) + EncodeSyncsafe(uint32_t(title24.size()))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.tag + audio);
        CMp3Info info = Record();
        info.v2Title = "new";
        ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
        const std::string file = ReadAll(path);
        // Bits 0x40 (extended header) and 0x10 (footer) must both be clear in the written tag's
        // flags.
        EXPECT_EQ(file[5] & 0x50, 0);
        EXPECT_EQ(file.substr(file.size() - audio.size()), audio);
        EXPECT_EQ(ParseTag(file).frames.front().id, "TIT2");
        EXPECT_EQ(Record().v2Title, "new");
        auto check = MutagenCheck(path, {"TIT2=new"});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

}  // namespace

namespace {

// A copied frame whose v2.3 size another tagger stored in syncsafe form gets the standard
// plain size; its body is unchanged and mutagen can read it.
TEST_F(Id3v2WriterTest, CopiedFramesGetStandardSizeFields) {
    const std::string body = Bytes({0}) + "key" + Bytes({0}) + std::string(195, 'v');  // 200 bytes
    // 200 in syncsafe form is 00 00 01 48, while the plain v2.3 form is 00 00 00 C8.
    const std::string syncsafeTxxx = "TXXX" + EncodeSyncsafe(200) + Bytes({0, 0}) + body;
    const std::string tsse = Frame23("TSSE", Bytes({0}) + "encoder");
    WriteAll(path, Tag23(Frame23("TIT2", Bytes({0}) + "old") + syncsafeTxxx + tsse, 20) + audio);
    CMp3Info info = Record();
    info.v2Title = "new";
    ASSERT_EQ(WriteId3v2(info, false, Id3v2WriteMode::V23, false), Id3v2WriteResult::Ok);
    const ParsedTag tag = ParseTag(ReadAll(path));
    const Frame* txxx = Find(tag, "TXXX");
    ASSERT_NE(txxx, nullptr);
    // The copied frame keeps its 200 body bytes and gets the plain size field Frame23 writes.
    EXPECT_EQ(txxx->raw, Frame23("TXXX", body));
    EXPECT_EQ(Find(tag, "TSSE")->raw, tsse);
    auto check = MutagenCheck(path, {"TIT2=new", "TXXX=" + std::string(195, 'v'), "TSSE=encoder"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

}  // namespace
