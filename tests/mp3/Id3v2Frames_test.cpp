/*
 * Checks the ID3v2 reading primitives against hand-built byte strings. The primitives covered are
 * syncsafe and big-endian integers, tag header parsing, undoing unsynchronisation, the stored
 * length of unsynchronised data, frame text decoding by encoding byte and frame kind, payload
 * extraction under format flags, and flag support by version. The frame walk is driven through
 * WalkIds, which chains ParseTagHeader, MemorySource and WalkFrames the way a reader would. Lookup
 * of frame specs by identifier and version closes the file.
 */
#include "mp3/Id3v2Frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "Mp3TestBytes.h"
#include "mp3/TagFields.h"

using namespace std::string_literals;
using namespace mp3test;

namespace {

// The pointer aims into s's own buffer. The temporary strings passed below live until the end of
// each full expression, which covers the decode call.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST(Id3v2Frames, SyncsafeRoundTripsAndDropsTopBits) {
    // 0x0FFFFFFF is the largest value 28 bits can hold. Each value must survive the round trip
    // with every encoded byte below 0x80.
    for (uint32_t n : {0u, 127u, 128u, 1000u, 0x0FFFFFFFu}) {
        unsigned char b[4];
        id3v2::EncodeSyncsafe(n, b);
        EXPECT_EQ(id3v2::DecodeSyncsafe(b), n);
        for (unsigned char c : b) EXPECT_LT(c, 0x80);
    }
    // 1000 is 7 * 128 + 0x68, so the third byte carries 7 and the last carries 0x68.
    EXPECT_EQ(id3v2::DecodeSyncsafe(U("\x00\x00\x07\x68"s)), 1000u);
    // Only the low seven bits of each byte count. The three 0x80 bytes add nothing and 0xFF adds
    // 0x7F.
    EXPECT_EQ(id3v2::DecodeSyncsafe(U("\x80\x80\x80\xFF"s)), 0x7Fu);
    // 0x012C read as a plain big-endian value is 300, with no seven-bit packing.
    EXPECT_EQ(id3v2::DecodeBigEndian32(U("\x00\x00\x01\x2C"s)), 300u);
}

// totalSize adds the 10-byte header to the syncsafe body size. 0x07 0x68 gives 1000 + 10 = 1010,
// and 0x10 gives 16 + 10 = 26. An unknown major version 7 reads as v2.3.
TEST(Id3v2Frames, TagHeaderVersionAndSize) {
    const struct {
        std::string bytes;
        uint8_t version;
        uint32_t totalSize;
    } cases[] = {
        {"ID3\x03\x00\x00\x00\x00\x07\x68"s, 3, 1010},
        {"ID3\x04\x00\x00\x00\x00\x00\x10"s, 4, 26},
        {"ID3\x02\x00\x00\x00\x00\x00\x10"s, 2, 26},
        {"ID3\x03\x01\x00\x00\x00\x00\x10"s, 4, 26},  // revision 1 reads as v2.4
        {"ID3\x07\x00\x00\x00\x00\x00\x10"s, 3, 26},
        {"ID3\x04\x00\x10\x00\x00\x00\x10"s, 4, 36},  // footer adds 10 bytes
        {"ID3\x03\x00\x10\x00\x00\x00\x10"s, 3, 26},  // no footer before v2.4
    };
    for (const auto& c : cases) {
        auto h = id3v2::ParseTagHeader(c.bytes);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->version, c.version) << c.bytes;
        EXPECT_EQ(h->totalSize(), c.totalSize) << c.bytes;
    }
    // A wrong magic and a buffer shorter than a header both yield no header.
    EXPECT_FALSE(id3v2::ParseTagHeader("ID2\x03\x00\x00\x00\x00\x00\x10"s));
    EXPECT_FALSE(id3v2::ParseTagHeader("ID3"));
}

// Each case pairs bytes as stored with the plain bytes expected. Only a zero directly after 0xFF
// is removed; a zero before 0xFF stays.
TEST(Id3v2Frames, UndoUnsyncRemovesEveryZeroAfterFF) {
    const struct {
        std::string stored, plain;
    } cases[] = {
        {"\xFF\x00\xE0"s, "\xFF\xE0"s},
        {"\xFF\x00\x00"s, "\xFF\x00"s},       // the zero that follows is data
        {"\xFF\x00\x41"s, "\xFF\x41"s},
        {"\xFF\x00\xFF\x00"s, "\xFF\xFF"s},
        {"\x00\xFF"s, "\x00\xFF"s},
        {"abc"s, "abc"s},
    };
    for (const auto& c : cases) EXPECT_EQ(id3v2::UndoUnsync(c.stored), c.plain);
}

// StoredLength(stored, n) counts the stored bytes that hold n plain bytes. In "\xFF\x00\xE0\x41"
// the plain bytes 0xFF and 0xE0 take 3 stored bytes. Asking for more than is stored returns what
// there is.
TEST(Id3v2Frames, StoredLengthCountsInsertedZeros) {
    EXPECT_EQ(id3v2::StoredLength("abcdef", 3), 3u);
    EXPECT_EQ(id3v2::StoredLength("\xFF\x00\xE0\x41"s, 2), 3u);
    EXPECT_EQ(id3v2::StoredLength("\x41\xFF\x00\x42"s, 2), 3u);  // zero after a final 0xFF
    EXPECT_EQ(id3v2::StoredLength("ab", 10), 2u);
}

// encodingClass is the class the reader reports. In the cases below it is 0 for encoding 0, 1 for
// encodings 1 and 2 and unknown bytes, and 2 for UTF-8. A payload holding only the encoding byte
// reports 0 even with byte 3.
struct TextCase {
    const char* name;
    std::string payload;
    id3v2::FrameKind kind;
    std::string text;
    uint8_t encodingClass;
};

// Encoding 0 text is decoded as CP932, so 0x82 0xA0 gives あ. Several values are joined with " / ",
// and empty values and a trailing terminator add none. COMM skips a 3-byte language and a
// terminated description. URLs are read as ISO-8859-1 whatever the encoding byte says.
TEST(Id3v2Frames, FrameTextByEncodingAndKind) {
    using K = id3v2::FrameKind;
    const std::vector<TextCase> cases = {
        {"latin text", "\x00" "abc"s, K::Text, "abc", 0},
        {"cp932 text", "\x00\x82\xa0"s, K::Text, "あ", 0},
        {"values joined", "\x00" "a\x00" "b"s, K::Text, "a / b", 0},
        {"trailing terminator is no value", "\x03" "a\x00" "b\x00"s, K::Text, "a / b", 2},
        {"empty values left out", "\x03" "a\x00\x00" "b"s, K::Text, "a / b", 2},
        {"utf16 values each with bom", "\x01\xff\xfe\x41\x00\x00\x00\xfe\xff\x00\x42\x00\x00"s, K::Text, "A / B", 1},
        {"utf8", "\x03\xe3\x81\x82"s, K::Text, "あ", 2},
        {"bad utf8", "\x03" "a\xff"s, K::Text, "a\xef\xbf\xbd", 2},
        {"utf16 le bom", "\x01\xff\xfe\x41\x00\x42\x00"s, K::Text, "AB", 1},
        {"utf16 be bom", "\x01\xfe\xff\x00\x41\x00\x42"s, K::Text, "AB", 1},
        {"utf16 no bom", "\x01\x41\x00"s, K::Text, "A", 1},
        {"utf16 single zero byte at end", "\x01\xff\xfe\x41\x00\x00"s, K::Text, "A", 1},
        {"utf16 odd byte", "\x01\xff\xfe\x41\x00\x42"s, K::Text, "A\xef\xbf\xbd", 1},
        {"utf16be enc 2", "\x02\x30\x42"s, K::Text, "あ", 1},
        {"utf16 values split at zero unit", "\x01\xff\xfe\x41\x00\x00\x00\x42\x00"s, K::Text, "A / B", 1},
        {"unknown encoding as utf16", "\x07\xff\xfe\x41\x00"s, K::Text, "A", 1},
        {"encoding byte only", "\x03"s, K::Text, "", 0},
        {"comment latin", "\x00" "engx\x00hello"s, K::Comment, "hello", 0},
        {"comment utf16", "\x01" "eng\xff\xfe" "d\x00\x00\x00\xfe\xff\x00" "h"s, K::Comment, "h", 1},
        {"comment utf8", "\x03" "jpn\x00\xe3\x81\x82"s, K::Comment, "あ", 2},
        {"comment without terminator", "\x00" "engdesc"s, K::Comment, "", 0},
        {"comment short", "\x00" "en"s, K::Comment, "", 0},
        {"url latin1", "\x00" "d\x00http://x/\xe9"s, K::Url, "http://x/é", 0},
        {"url latin1 in utf16 frame", "\x01\xff\xfe" "d\x00\x00\x00" "http://x"s, K::Url, "http://x", 1},
        {"url stored as utf16", "\x01\xff\xfe\x00\x00\xff\xfeh\x00t\x00"s, K::Url, "ht", 1},
        {"url in utf8 frame stays latin1", "\x03\x00http://\xc3\xa9"s, K::Url, "http://Ã©", 2},
    };
    // encodingClass starts at 0 on every case, so a reader that never writes it passes only the
    // cases expecting 0.
    for (const auto& c : cases) {
        uint8_t encodingClass = 0;
        EXPECT_EQ(id3v2::ReadFrameText(c.payload, c.kind, &encodingClass), c.text) << c.name;
        EXPECT_EQ(encodingClass, c.encodingClass) << c.name;
    }
}

// Frame unsync (format 0x02) and v2.4 whole-tag unsync (tag flag 0x80) both undo inserted zeros.
// Group (0x40 in v2.4, 0x20 in v2.3) skips one byte. Data length (0x01) skips a 4-byte syncsafe
// field. Compression and encryption give no payload at all.
TEST(Id3v2Frames, FramePayloadHandlesFormatFlags) {
    // The third value is the tag flags, where 0x80 marks the whole tag as unsynchronised.
    id3v2::TagHeader v24{4, 0, 0, 0}, v24Unsync{4, 0, 0x80, 0}, v23{3, 0, 0, 0};
    auto payload = [](const id3v2::TagHeader& h, uint8_t format, const std::string& stored) {
        // The frame header is built as identifier, size, status flags and format flags, with the
        // size taken from the stored bytes.
        return id3v2::FramePayload(h, {"TIT2", uint32_t(stored.size()), 0, format}, stored);
    };
    EXPECT_EQ(payload(v24, 0x02, "\x01\xff\x00\xfe"s), "\x01\xff\xfe"s);
    EXPECT_EQ(payload(v24Unsync, 0x00, "\x01\xff\x00\xfe"s), "\x01\xff\xfe"s);
    EXPECT_EQ(payload(v24, 0x00, "\x01\xff\x00\xfe"s), "\x01\xff\x00\xfe"s);
    EXPECT_EQ(payload(v24, 0x41, "G\x00\x00\x00\x04\x00" "abc"s), "\x00" "abc"s);  // group, length
    EXPECT_FALSE(payload(v24, 0x08, "x"));  // compressed
    EXPECT_FALSE(payload(v24, 0x04, "x"));  // encrypted
    EXPECT_EQ(payload(v23, 0x20, "G\x00" "abc"s), "\x00" "abc"s);
    EXPECT_FALSE(payload(v23, 0x80, "x"));
    EXPECT_FALSE(payload(v23, 0x40, "x"));
    EXPECT_EQ(payload(v24, 0x01, "ab"), "");  // truncated prefix reads as empty
}

// The same status bit means different things in v2.3 and v2.4. 0x40 is accepted in v2.3 but
// refused in v2.4, and 0x20 the other way round. A v2.4 frame unsync flag is accepted only inside
// a tag whose header flag 0x80 is set.
TEST(Id3v2Frames, UnsupportedFlagsByVersion) {
    const struct {
        uint8_t version, tagFlags, status, format;
        bool unsupported;
    } cases[] = {
        {3, 0, 0x40, 0, false},  // file alter preservation
        {3, 0, 0x80, 0, true},   // tag alter preservation
        {3, 0, 0x20, 0, true},   // read only
        {4, 0, 0x20, 0, false},  // v2.4 file alter preservation
        {4, 0, 0x40, 0, true},
        {4, 0, 0x10, 0, true},
        {4, 0, 0, 0x02, true},   // frame unsynchronisation outside an unsynchronised tag
        {4, 0x80, 0, 0x02, false},
        {4, 0x80, 0, 0x03, true},
        {3, 0, 0, 0x20, true},
    };
    for (const auto& c : cases) {
        id3v2::TagHeader h{c.version, 0, c.tagFlags, 0};
        EXPECT_EQ(id3v2::HasUnsupportedFlags(h, {"TIT2", 1, c.status, c.format}), c.unsupported)
            << int(c.version) << " " << int(c.status) << " " << int(c.format);
    }
}

// Returns "id:body" for each frame the walk visits. The tag must parse, because the header is
// dereferenced unchecked.
std::vector<std::string> WalkIds(const std::string& tag) {
    auto header = id3v2::ParseTagHeader(tag);
    std::vector<std::string> ids;
    // WalkFrames works on the body alone, so frame offsets are relative to the byte after the
    // 10-byte header.
    const std::string body = tag.substr(10);
    id3v2::WalkFrames(id3v2::MemorySource(body), *header, [&](const id3v2::FrameRef& f) {
        // Returning true asks the walker to continue to the next frame.
        ids.push_back(f.header.id + ":" + body.substr(f.bodyOffset, f.header.size));
        return true;
    });
    return ids;
}

using Ids = std::vector<std::string>;

TEST(Id3v2Frames, WalkStopsAtPaddingOversizeAndGarbage) {
    EXPECT_EQ(WalkIds(Tag(3, Frame(3, "TIT2", "a") + Frame(3, "TPE1", "b"), 0, 20)),
              (Ids{"TIT2:a", "TPE1:b"}));
    // A size larger than the rest of the tag ends the walk.
    EXPECT_EQ(WalkIds(Tag(3, Frame(3, "TIT2", "a") + "TPE1" + Be32(1000) + "\0\0b"s)), (Ids{"TIT2:a"}));
    // An identifier with an all-zero size is an empty frame, and the walk goes on after it.
    EXPECT_EQ(WalkIds(Tag(4, Frame(4, "TIT2", "a") + "TPE1\0\0\0\0\0\0"s + Frame(4, "TALB", "c"))),
              (Ids{"TIT2:a", "TPE1:", "TALB:c"}));
    // An empty frame at the very start must not be read as the beginning of padding.
    EXPECT_EQ(WalkIds(Tag(3, "TENC\0\0\0\0\0\0"s + Frame(3, "TIT2", "a"), 0, 20)), (Ids{"TENC:", "TIT2:a"}));
    // "ab\x01\x02" is not a valid identifier, so the walk stops there and drops the frame that
    // follows.
    EXPECT_EQ(WalkIds(Tag(4, Frame(4, "TIT2", "a") + "ab\x01\x02" + Syncsafe(1) + "\0\0x"s)), (Ids{"TIT2:a"}));
    // A header cut short by the end of the tag.
    EXPECT_EQ(WalkIds(Tag(4, Frame(4, "TIT2", "a") + "TPE1"s)), (Ids{"TIT2:a"}));
}

// A v2.3 extended header size leaves out its own 4-byte field, so Be32(6) is followed by 6 bytes.
// A v2.4 size includes it, so Syncsafe(6) is followed by only 2.
TEST(Id3v2Frames, WalkSkipsExtendedHeader) {
    const std::string frames = Frame(3, "TIT2", "a");
    EXPECT_EQ(WalkIds(Tag(3, Be32(6) + std::string(6, '\0') + frames, 0x40)), (Ids{"TIT2:a"}));
    EXPECT_EQ(WalkIds(Tag(4, Syncsafe(6) + "\x01\x00"s + Frame(4, "TIT2", "a"), 0x40)), (Ids{"TIT2:a"}));
    // An extended header followed by padding only, or making up the whole body.
    EXPECT_EQ(WalkIds(Tag(3, Be32(6) + std::string(6, '\0'), 0x40, 30)), Ids{});
    EXPECT_EQ(WalkIds(Tag(4, Syncsafe(6) + "\x01\x00"s, 0x40)), Ids{});
    // The flag set without an extended header (several taggers): the frames start at once.
    EXPECT_EQ(WalkIds(Tag(3, frames + Frame(3, "TPE1", "b"), 0x40, 20)), (Ids{"TIT2:a", "TPE1:b"}));
    EXPECT_EQ(WalkIds(Tag(4, Frame(4, "TIT2", "a") + Frame(4, "TPE1", "b"), 0x40)), (Ids{"TIT2:a", "TPE1:b"}));
}

// 300 is 0x01 0x2C as a plain size but 0x02 0x2C in syncsafe form. Each case expects the walk to
// reach TPE1 exactly, so the walker must land on the next frame whichever form was written.
TEST(Id3v2Frames, WalkToleratesSizesInTheOtherVersionsForm) {
    // A size misread as the other form points inside this body, where "TTTT" looks like a valid
    // identifier. Looking like an identifier alone therefore cannot confirm a size.
    const std::string big(300, 'T');  // "TTTT" inside the body looks like an identifier
    auto frameWith = [](const std::string& id, const std::string& size, const std::string& body) {
        return id + size + "\0\0"s + body;
    };
    // v2.3 written with syncsafe sizes, v2.4 with plain sizes, and both standard forms.
    const struct {
        int version;
        std::string size;
    } cases[] = {{3, Syncsafe(300)}, {4, Be32(300)}, {3, Be32(300)}, {4, Syncsafe(300)}};
    for (const auto& c : cases) {
        // Padding of 0, 4 and 20 bytes puts different bytes where the wrongly read size would end.
        for (size_t padding : {0, 4, 20}) {
            const std::string tag = Tag(c.version, frameWith("TIT2", c.size, big) + Frame(c.version, "TPE1", "x"), 0, padding);
            EXPECT_EQ(WalkIds(tag), (Ids{"TIT2:" + big, "TPE1:x"})) << c.version << " padding " << padding;
        }
        // The frame that ends exactly at the end of the tag.
        EXPECT_EQ(WalkIds(Tag(c.version, frameWith("TIT2", c.size, big))), (Ids{"TIT2:" + big}));
    }
}

}  // namespace

// Frame ids are looked up by version; a v2.2 lookup never matches a frame that has no v2.2
// id, whatever bytes the id holds (zeros included), and ids of the wrong length match none.
TEST(Id3v2Frames, FrameSpecsByIdAndVersion) {
    using namespace std::string_literals;
    const struct {
        std::string id;
        uint8_t version;
        const char* expected;  // the v2.3/v2.4 id of the frame found; nullptr: none found
    } cases[] = {
        {"TIT2", 3, "TIT2"}, {"TIT2", 4, "TIT2"}, {"TT2", 2, "TIT2"},     {"TDRC", 4, "TDRC"},
        {"TIT2", 2, nullptr}, {"TT2", 3, nullptr}, {"TIT", 3, nullptr},   {"TIT2X", 4, nullptr},
        {"\0\0\0"s, 2, nullptr}, {"\0TT"s, 2, nullptr}, {"APIC", 3, nullptr},
    };
    // A null expected id means FindFrame must return nullptr; otherwise the spec found must carry
    // that v2.3/v2.4 id.
    for (const auto& c : cases) {
        const tagfields::FrameSpec* spec = tagfields::FindFrame(c.id, c.version);
        if (!c.expected) {
            EXPECT_EQ(spec, nullptr) << c.version << " " << c.id;
        } else {
            ASSERT_NE(spec, nullptr) << c.version << " " << c.id;
            EXPECT_STREQ(spec->id, c.expected) << c.version << " " << c.id;
        }
    }
}
