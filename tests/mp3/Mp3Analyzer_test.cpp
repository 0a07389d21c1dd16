/*
 * Tests the MP3 analysis: decoding of MPEG frame headers and the sync check, the bounded search
 * for the first frame after an ID3v2 tag, and the playing length. The length comes from Xing, Info
 * or VBRI headers, from the count of audio bytes, or from a walk over the frame headers. Reading
 * of ID3v1 tags and ID3v2.2 to 2.4 tags, by level, is tested as well. Files are built in memory
 * from the helpers in Mp3TestBytes.h and from local builders for APEv2 and Lyrics3v2 trailers.
 * Each is then passed to AnalyzeBytes, AnalyzeSource or ReadId3v1 together with a CMp3Info to
 * fill.
 */
#include "mp3/Mp3Analyzer.h"

#include <gtest/gtest.h>

#include "Mp3TestBytes.h"

using namespace std::string_literals;
using namespace mp3test;

namespace {

// Each case gives header bytes two to four, after a leading 0xFF, and the fields the decoder must
// produce. A reserved version value is expected to decode as MPEG-1, and a free-format header as
// bitrate 0.
TEST(Mp3Analyzer, DecodesFrameHeaderFields) {
    const struct {
        const char* name;
        uint8_t b1, b2, b3;
        uint8_t version, layer;
        bool crc;
        uint16_t bitrate, sampleRate;
        uint8_t channelMode, copyright, original;
    } cases[] = {
        {"mpeg1 128 44.1 joint", 0xFB, 0x90, 0x44, 1, 3, false, 128, 44100, 1, 0, 1},
        {"mpeg1 320 48 stereo crc", 0xFA, 0xE4, 0x08, 1, 3, true, 320, 48000, 0, 1, 0},
        {"mpeg1 32 32k mono", 0xFB, 0x18, 0xC0, 1, 3, false, 32, 32000, 3, 0, 0},
        {"mpeg1 free format", 0xFB, 0x00, 0x80, 1, 3, false, 0, 44100, 2, 0, 0},
        {"reserved version is mpeg1", 0xEB, 0x90, 0x00, 1, 3, false, 128, 44100, 0, 0, 0},
        {"mpeg2 160 22.05", 0xF3, 0xE0, 0xC0, 2, 3, false, 160, 22050, 3, 0, 0},
        {"mpeg2 8 16k", 0xF3, 0x18, 0x00, 2, 3, false, 8, 16000, 0, 0, 0},
        {"mpeg2.5 8 8k", 0xE3, 0x18, 0xC4, 3, 3, false, 8, 8000, 3, 0, 1},
        {"mpeg2.5 11.025", 0xE3, 0x10, 0x00, 3, 3, false, 8, 11025, 0, 0, 0},
        {"layer II", 0xFD, 0x90, 0x00, 1, 2, false, 128, 44100, 0, 0, 0},
        {"layer I", 0xFF, 0x90, 0x00, 1, 1, false, 128, 44100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Only the first byte is fixed, so each case must also pass IsFrameSync before its fields
        // are compared. ASSERT stops the whole test at the first case that fails it.
        const unsigned char b[4] = {0xFF, c.b1, c.b2, c.b3};
        ASSERT_TRUE(IsFrameSync(b)) << c.name;
        const MpegFrameHeader h = DecodeMpegHeader(b);
        EXPECT_EQ(h.mpegVersion, c.version) << c.name;
        EXPECT_EQ(h.layer, c.layer) << c.name;
        EXPECT_EQ(h.hasCrc, c.crc) << c.name;
        EXPECT_EQ(h.bitrate, c.bitrate) << c.name;
        EXPECT_EQ(h.sampleRate, c.sampleRate) << c.name;
        EXPECT_EQ(h.channelMode, c.channelMode) << c.name;
        EXPECT_EQ(h.copyrightBit, c.copyright) << c.name;
        EXPECT_EQ(h.originalBit, c.original) << c.name;
    }
}

// A header qualifies only with all eleven sync bits set and with neither the reserved bitrate
// index nor the reserved sampling index. The comments on the false cases name the rule each one
// breaks.
TEST(Mp3Analyzer, SyncNeedsElevenBitsAndNoReservedIndex) {
    const struct {
        std::string b;
        bool sync;
    } cases[] = {
        {"\xFF\xFB\x90\x44"s, true}, {"\xFF\xE3\x18\xC4"s, true},
        {"\xFF\xDB\x90\x44"s, false},  // only 10 sync bits
        {"\xFE\xFB\x90\x44"s, false},
        {"\xFF\xFB\xF0\x44"s, false},  // bitrate index 15
        {"\xFF\xFB\x9C\x44"s, false},  // sampling index 3
    };
    // The s-suffixed literals keep their embedded bytes exactly. data() is reinterpreted because
    // IsFrameSync takes unsigned bytes.
    for (const auto& c : cases) EXPECT_EQ(IsFrameSync(reinterpret_cast<const unsigned char*>(c.b.data())), c.sync);
}

// With 4094 junk bytes the frame sits at the last position searched and is found. With 4095 it
// lies one past the window, so the file is NotMpeg. The window is counted from the end of any
// ID3v2 tag, not from offset zero.
TEST(Mp3Analyzer, FrameSearchCoversExactly4095Positions) {
    const struct {
        std::string prefix;
        size_t junk;
        AnalyzeResult result;
    } cases[] = {
        {"", 0, AnalyzeResult::Ok},
        {"", 4094, AnalyzeResult::Ok},
        {"", 4095, AnalyzeResult::NotMpeg},
        {Tag(3, "", 0, 1000), 4094, AnalyzeResult::Ok},  // counted from the end of the tag
        {Tag(3, "", 0, 1000), 4095, AnalyzeResult::NotMpeg},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        // Two frames follow the junk, so the found header has a next frame after it.
        const std::string bytes = c.prefix + std::string(c.junk, '\x11') + MpegFrame(417) + MpegFrame(417);
        EXPECT_EQ(AnalyzeBytes(info, bytes), c.result) << c.prefix.size() << "+" << c.junk;
    }
}

TEST(Mp3Analyzer, TagHeaderIsRecordedAndSearchStartsAfterIt) {
    CMp3Info info;
    // A sync pattern inside the tag must not be found: the search starts at 1010.
    std::string tag = Tag(3, "", 0x80, 1000);
    tag[500] = '\xFF', tag[501] = '\xFD';  // a Layer II header would fail the file
    // Level None still records the tag header. The 0x80 tag flag is expected to set v2Unsync, and
    // the size is 1010: 1000 padding bytes plus the ten-byte header.
    ASSERT_EQ(AnalyzeBytes(info, tag + MpegFrame(), TagReadLevel::None), AnalyzeResult::Ok);
    EXPECT_EQ(info.v2TagSize, 1010u);
    EXPECT_EQ(info.v2Version, 3);
    EXPECT_EQ(info.v2Unsync, 1);

    CMp3Info v24;
    ASSERT_EQ(AnalyzeBytes(v24, Tag(3, "", 0, 10, /*revision*/ 1) + MpegFrame()), AnalyzeResult::Ok);
    EXPECT_EQ(v24.v2Version, 4);
}

// These cases fix what happens once a candidate is taken: a wrong layer fails the whole file
// instead of resuming the search. Inputs too small or without audio give NotMpeg.
TEST(Mp3Analyzer, FirstQualifyingPositionDecides) {
    // A Layer II stream fails the file.
    CMp3Info info;
    EXPECT_EQ(AnalyzeBytes(info, MpegFrame(417, 0xFD) + MpegFrame(417, 0xFD)), AnalyzeResult::NotMpeg);
    // mpegVersion is filled even though the result is NotMpeg, so a filled field does not by
    // itself mean success.
    EXPECT_EQ(info.mpegVersion, 1);  // set before the layer was checked
    // Reserved indexes do not qualify; the search goes on to the real frame.
    CMp3Info skipped;
    // The first four bytes fail on bitrate index 15 and the next four on sampling index 3, as in
    // the sync test. Only the frame at offset 8 qualifies, and it supplies bitrate 128.
    EXPECT_EQ(AnalyzeBytes(skipped, "\xFF\xFB\xF0\x00\xFF\xFB\x9C\x00"s + MpegFrame()), AnalyzeResult::Ok);
    EXPECT_EQ(skipped.bitrate, 128);
    // Too short to hold the bytes where a Xing header would be.
    CMp3Info shortFile;
    // A 30-byte frame ends before offset 36, where the length test places the Xing header of
    // stereo MPEG-1.
    EXPECT_EQ(AnalyzeBytes(shortFile, MpegFrame(30)), AnalyzeResult::NotMpeg);
    CMp3Info empty;
    EXPECT_EQ(AnalyzeBytes(empty, ""), AnalyzeResult::NotMpeg);
    CMp3Info tagOnly;
    // 22 bytes is the ten-byte tag header, plus a ten-byte frame header and a two-byte body. The
    // size is recorded even though no audio follows.
    EXPECT_EQ(AnalyzeBytes(tagOnly, Tag(3, Frame(3, "TIT2", "\0a"s))), AnalyzeResult::NotMpeg);
    EXPECT_EQ(tagOnly.v2TagSize, 22u);
}

// One row of the length table. In the rows built on a Xing or VBRI header the expected bitrate is
// 999, and infoFrame320 marks an Info header found at 320 kbit/s.
struct LengthCase {
    const char* name;
    std::string bytes;
    uint32_t lengthSeconds;
    uint16_t bitrate;
    uint8_t infoFrame320;
};

TEST(Mp3Analyzer, LengthFromXingOrFromAudioBytes) {
    // Pads with zero bytes to a chosen file size, so that constant-bitrate lengths follow from the
    // byte count.
    auto padded = [](std::string s, size_t size) {
        s.resize(size, '\0');
        return s;
    };
    const std::string v1 = Id3v1("t", "", 0);
    // 4,000,000 bytes at 128 kbit/s give 4,000,000 × 8 / 128,000 = 250 s; the second row adds a
    // 1000-byte tag and an ID3v1 trailer yet keeps 250. Xing with 10,000 frames gives 10,000 ×
    // 1152 / 44,100 = 261.2, truncated to 261. The Info rows instead expect the byte count:
    // 400,000 × 8 / 320,000 = 10.
    const std::vector<LengthCase> cases = {
        {"cbr 4,000,000 bytes", padded(MpegFrame(), 4'000'000), 250, 128, 0},
        {"cbr counts audio bytes only",
         padded(Tag(3, "", 0, 990) + MpegFrame(), 4'001'000) + v1, 250, 128, 0},
        {"xing frames and bytes", WithVbrHeader(MpegFrame(), 36, "Xing", 0x0F, 10000), 261, 999, 0},
        {"xing frames only", WithVbrHeader(MpegFrame(), 36, "Xing", 0x01, 10000), 261, 999, 0},
        {"info at 320", padded(WithVbrHeader(MpegFrame(1044, 0xFB, 0xE0), 36, "Info", 0x0F, 10000), 400'000), 10, 320, 1},
        {"info at 192", padded(WithVbrHeader(MpegFrame(627, 0xFB, 0xB0), 36, "Info", 0x0F, 10000), 240'000), 10, 192, 0},
        // Mono MPEG-1 with CRC: the standard place (4 + 17) and the one after the CRC (23).
        {"mono crc at 21", WithVbrHeader(MpegFrame(418, 0xFA, 0x90, 0xC0), 21, "Xing", 0x01, 441), 11, 999, 0},
        {"mono crc at 23", WithVbrHeader(MpegFrame(418, 0xFA, 0x90, 0xC0), 23, "Xing", 0x01, 441), 11, 999, 0},
        {"stereo crc at 36", WithVbrHeader(MpegFrame(418, 0xFA, 0x90, 0x00), 36, "Xing", 0x01, 441), 11, 999, 0},
        {"stereo crc at 38", WithVbrHeader(MpegFrame(418, 0xFA, 0x90, 0x00), 38, "Xing", 0x01, 441), 11, 999, 0},
        // MPEG-2 and 2.5: 9/17 bytes of side information and 576 samples per frame.
        {"mpeg2 mono at 13", WithVbrHeader(MpegFrame(200, 0xF3, 0x80, 0xC0), 13, "Xing", 0x01, 3828), 99, 999, 0},
        {"mpeg2 stereo at 21", WithVbrHeader(MpegFrame(200, 0xF3, 0x80, 0x00), 21, "Xing", 0x01, 3828), 99, 999, 0},
        {"mpeg2.5 at 13", WithVbrHeader(MpegFrame(200, 0xE3, 0x18, 0xC0), 13, "Xing", 0x01, 1000), 72, 999, 0},
        {"free format", MpegFrame(418, 0xFB, 0x00), 0, 0, 0},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        ASSERT_EQ(AnalyzeBytes(info, c.bytes, TagReadLevel::None), AnalyzeResult::Ok) << c.name;
        EXPECT_EQ(info.lengthSeconds, c.lengthSeconds) << c.name;
        EXPECT_EQ(info.bitrate, c.bitrate) << c.name;
        EXPECT_EQ(info.infoFrame320, c.infoFrame320) << c.name;
        // fileSize is compared with the whole input, tags and trailers included.
        EXPECT_EQ(info.fileSize, c.bytes.size()) << c.name;
    }
}

// MPEG-1 Layer III frames at 44100 Hz of the exact size their headers give: 128 kbit/s
// (417 bytes) and 32 kbit/s (104 bytes); 1152 samples each.
std::string Frames128(size_t n) {
    std::string s;
    // 1000 such frames make 417,000 bytes and 1,152,000 samples.
    for (size_t i = 0; i < n; ++i) s += MpegFrame(417);
    return s;
}

std::string Frames32(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += MpegFrame(104, 0xFB, 0x10);
    return s;
}

// Frames of both bitrates in turn.
std::string VbrFrames(size_t n) {
    std::string s;
    // Even indexes get the 128 kbit/s frame and odd ones the 32 kbit/s frame. The stream therefore
    // starts at 128 kbit/s, but its average bitrate differs from that first header's.
    for (size_t i = 0; i < n; ++i) s += i % 2 ? MpegFrame(104, 0xFB, 0x10) : MpegFrame(417);
    return s;
}

// Builds an APEv2 tag: itemBytes filler bytes with a 32-byte footer and, when header is set, a
// 32-byte header in front.
std::string ApeTag(size_t itemBytes, bool header) {
    auto block = [&](uint32_t flags) {
        // The size counts the items plus one 32-byte block, so 32,000 item bytes give 32,032
        // whether a header is present or not.
        const uint32_t size = uint32_t(itemBytes + 32);
        std::string b = "APETAGEX";
        // Each of the four 32-bit fields is written lowest byte first. Together with the
        // eight-byte preamble and eight zero bytes, that makes 32 bytes.
        for (uint32_t v : {2000u, size, 1u, flags}) b += std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return b + std::string(8, '\0');
    };
    // With a header, the header block carries 0xA0000000 and the footer 0x80000000. Without one,
    // the footer flags are zero.
    return (header ? block(0xA0000000) : "") + std::string(itemBytes, '\xFF') + block(header ? 0x80000000 : 0);
}

// Builds a Lyrics3v2 block: the begin marker and one LYR field of filler, followed by the block
// size in six decimal digits and the end marker.
std::string Lyrics3v2(size_t lyricBytes) {
    char size[16];
    const std::string block = "LYRICSBEGIN" "LYR" + std::to_string(10000 + lyricBytes).substr(1) + std::string(lyricBytes, 'l');
    // The size counts from LYRICSBEGIN through the filler. For 32,000 filler bytes that is 11 + 3
    // + 4 + 32,000 = 32,018, written as "032018".
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}

// Counts the reads, to show what the analysis reads.
class CountingSource : public id3v2::ByteSource {
public:
    explicit CountingSource(const std::string& bytes) : source_(bytes) {}
    size_t size() const override { return source_.size(); }
    // Each call counts once, whatever its size, so maxReads bounds the number of calls, not the
    // number of bytes.
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        ++reads;
        return source_.ReadAt(offset, n, out);
    }
    // Mutable because ReadAt is const. It is never reset, so each case builds a new source.
    mutable size_t reads = 0;

private:
    id3v2::MemorySource source_;
};

// Each row holds 1000 frames, expected to give 1000 × 1152 / 44,100 = 26.1, truncated to 26,
// unless trailers that fail to qualify are counted as audio (27 and 28). A maxReads of 50 demands
// a length found without walking the frames. 1100 allows about one read per walked frame.
TEST(Mp3Analyzer, LengthOfTheAudioAlone) {
    // 1000 frames of 1152 samples: 26.1 s; the wrong ways give 28 s and more.
    const std::string v1 = Id3v1("t", "", 0);
    const struct {
        const char* name;
        std::string bytes;
        uint32_t lengthSeconds;
        uint16_t bitrate;
        size_t maxReads;  // reads of the analysis at level None
    } cases[] = {
        {"cbr without header: no walk", Frames128(1000) + v1, 26, 128, 50},
        {"apev2 with header", Frames128(1000) + ApeTag(32'000, true) + v1, 26, 128, 50},
        {"apev2 without header, no id3v1", Frames128(1000) + ApeTag(32'000, false), 26, 128, 50},
        {"lyrics3v2 before id3v1", Frames128(1000) + Lyrics3v2(32'000) + v1, 26, 128, 50},
        {"apev2 and lyrics3v2", Frames128(1000) + ApeTag(16'000, true) + Lyrics3v2(16'000) + v1, 26, 128, 50},
        {"apev2 too large is audio", Frames128(1000) + ApeTag(32'000, true).substr(32 + 16'000) + v1, 27, 128, 50},
        {"lyrics3v2 without its start is audio", Frames128(1000) + Lyrics3v2(32'000).substr(5) + v1, 28, 128, 50},
        {"second id3v2 tag skipped", Tag(3, "", 0, 100) + Tag(4, "", 0, 40'000) + Frames128(1000), 26, 128, 50},
        {"xing with frame count", WithVbrHeader(MpegFrame(417), 36, "Xing", 0x01, 1000) + VbrFrames(1000), 26, 999, 50},
        {"vbri", WithVbrHeader(MpegFrame(417), 36, "VBRI", 0x00010000, 0) .replace(36 + 14, 4, Be32(1000)) +
                     VbrFrames(1000), 26, 999, 50},
        // Measured: the frame headers are walked.
        {"xing without frame count", WithVbrHeader(MpegFrame(417), 36, "Xing", 0x0E, 5) + VbrFrames(1000), 26, 999, 1100},
        {"xing frame count 0", WithVbrHeader(MpegFrame(417), 36, "Xing", 0x0F, 0) + VbrFrames(1000) + v1, 26, 999, 1100},
        {"vbr without header", VbrFrames(1000) + v1, 26, 999, 1100},
        {"vbr, one bitrate at the start", Frames32(300) + VbrFrames(700), 26, 999, 1100},
        {"vbr with a damaged stretch", VbrFrames(500) + std::string(300, '\x11') + VbrFrames(500), 26, 999, 1100},
        {"vbr with padding and crc frames",
         VbrFrames(500) + MpegFrame(418, 0xFA, 0x92) + MpegFrame(104, 0xFA, 0x10) + VbrFrames(498), 26, 999, 1100},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        CountingSource source(c.bytes);
        // AnalyzeSource does all its reading through the counting source, so the count covers the
        // whole analysis at level None.
        ASSERT_EQ(AnalyzeSource(info, source, TagReadLevel::None), AnalyzeResult::Ok) << c.name;
        EXPECT_EQ(info.lengthSeconds, c.lengthSeconds) << c.name;
        EXPECT_EQ(info.bitrate, c.bitrate) << c.name;
        EXPECT_LE(source.reads, c.maxReads) << c.name;
    }
}

TEST(Mp3Analyzer, FrameWalkIsBoundedAndExtrapolates) {
    // 100,000 frames, more than are walked: the rest is counted at the walked frames' size.
    const std::string bytes = VbrFrames(100'000);
    CMp3Info info;
    CountingSource source(bytes);
    ASSERT_EQ(AnalyzeSource(info, source, TagReadLevel::None), AnalyzeResult::Ok);
    EXPECT_EQ(info.lengthSeconds, 100'000u * 1152 / 44100);
    EXPECT_LE(source.reads, kMaxWalkedFrames + 100);
}

// A candidate after junk is taken only if the next frame follows it; a lone frame is also accepted
// if the file or an ID3v1 tag ends right after it. At the first position a header with no follower
// loses to a confirmed stream later, but is kept when nothing else is found (32 kbit/s, length 0).
TEST(Mp3Analyzer, FalseSyncInJunkNeedsTheNextFrame) {
    const std::string falseSync = "\xFF\xFB\x10\xC4"s;  // 32 kbit/s mono, nothing after it
    const struct {
        const char* name;
        std::string bytes;
        AnalyzeResult result;
        uint16_t bitrate;
        uint32_t lengthSeconds;
    } cases[] = {
        {"false sync then the stream", "junk"s + falseSync + std::string(300, '\x11') + Frames128(1000), AnalyzeResult::Ok,
         128, 26},
        {"layer II pattern in junk", "ab\xFF\xFD\x90\x00"s + Frames128(1000), AnalyzeResult::Ok, 128, 26},
        {"one frame after junk, then the end", "junk"s + MpegFrame(417), AnalyzeResult::Ok, 128, 0},
        {"one frame after junk, then id3v1", "junk"s + MpegFrame(417) + Id3v1("t", "", 0), AnalyzeResult::Ok, 128, 0},
        {"false syncs only", "junk"s + falseSync + std::string(300, '\x11'), AnalyzeResult::NotMpeg, 0, 0},
        {"false sync at the first position", falseSync + std::string(300, '\x11') + Frames128(1000),
         AnalyzeResult::Ok, 128, 26},
        {"nothing follows the first position", falseSync + std::string(300, '\x11'), AnalyzeResult::Ok, 32, 0},
        // Free format (bitrate index 0) has no frame size: the next free-format header of the
        // stream must follow within the largest frame.
        {"free-format pattern in junk", "junk\xFF\xF3\x08\xC4"s + std::string(300, '\x11') + Frames128(1000),
         AnalyzeResult::Ok, 128, 26},
        {"free-format stream", "junk"s + MpegFrame(700, 0xFB, 0x00) + MpegFrame(700, 0xFB, 0x00) + MpegFrame(700, 0xFB, 0x00),
         AnalyzeResult::Ok, 0, 0},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        // Bitrate and length are checked even for NotMpeg, where both stay 0.
        EXPECT_EQ(AnalyzeBytes(info, c.bytes, TagReadLevel::None), c.result) << c.name;
        EXPECT_EQ(info.bitrate, c.bitrate) << c.name;
        EXPECT_EQ(info.lengthSeconds, c.lengthSeconds) << c.name;
    }
}

// The first tag is read, and its size alone becomes v2TagSize. Later tags, here one with 6000
// padding bytes, are passed over before the frame search, so the length stays 26 s.
TEST(Mp3Analyzer, SecondId3v2TagIsSkippedAndTheFirstRead) {
    const std::string first = Tag(3, Frame(3, "TIT2", "\0first"s) + Frame(3, "TPE1", "\0artist"s));
    const std::string second = Tag(4, Frame(4, "TIT2", "\0second"s), 0, 6000);
    CMp3Info info;
    ASSERT_EQ(AnalyzeBytes(info, first + second + Frames128(1000)), AnalyzeResult::Ok);
    EXPECT_EQ(info.v2Title, "first");
    EXPECT_EQ(info.v2Artist, "artist");
    EXPECT_EQ(info.v2Version, 3);
    EXPECT_EQ(info.v2TagSize, first.size());  // what a tag writer replaces
    EXPECT_EQ(info.lengthSeconds, 26u);
    // Three tags in a row.
    CMp3Info three;
    // Two copies of the second tag in a row are both skipped.
    ASSERT_EQ(AnalyzeBytes(three, first + second + second + Frames128(1000)), AnalyzeResult::Ok);
    EXPECT_EQ(three.lengthSeconds, 26u);
}

// Level None must leave the text fields and the hasV1 and hasV2 flags as preset here. It still
// records the tag header's version, unsync flag and size.
TEST(Mp3Analyzer, LevelNoneLeavesTagFieldsUntouched) {
    const std::string file = Tag(3, Frame(3, "TIT2", "\0new"s), 0x80) + MpegFrame() + Id3v1("v1", "", 5);
    CMp3Info info;
    info.v2Title = "old";
    info.v1Title = "old";
    info.v1Genre = 255;
    ASSERT_EQ(AnalyzeBytes(info, file, TagReadLevel::None), AnalyzeResult::Ok);
    EXPECT_EQ(info.v2Title, "old");
    EXPECT_EQ(info.v1Title, "old");
    EXPECT_EQ(info.v1Genre, 255);
    EXPECT_EQ(info.hasV1, 0);
    EXPECT_EQ(info.hasV2, 0);
    EXPECT_EQ(info.v2Version, 3);
    EXPECT_EQ(info.v2Unsync, 1);
    EXPECT_GT(info.v2TagSize, 0u);
}

// The comment area is 30 bytes. When byte 28 is zero, byte 29 is the track, even if it is 0.
// Otherwise the track is left as it was. The comment ends at the first zero byte, and trailing
// spaces are removed only when no zero cuts them off first.
TEST(Mp3Analyzer, Id3v1FieldsAndTrackForm) {
    const struct {
        const char* name;
        std::string comment30;
        std::string comment;
        uint8_t track;
    } cases[] = {
        {"v1.1 with track", "hello"s + std::string(23, ' ') + "\0\x05"s, "hello", 5},
        {"28 spaces zero zero", std::string(28, ' ') + "\0\0"s, "", 0},
        {"29 bytes", std::string(29, 'c') + " ", std::string(29, 'c'), 9},  // track untouched
        {"full 30", std::string(30, 'd'), std::string(30, 'd'), 9},
        {"space before zero kept", "ab \0"s + std::string(26, ' '), "ab ", 9},
    };
    for (const auto& c : cases) {
        CMp3Info info;
        // Preset to 9, so the rows without a track byte show that the field is left untouched.
        info.v1Track = 9;
        ASSERT_TRUE(ReadId3v1(Id3v1("ABC", c.comment30, 13), info)) << c.name;
        EXPECT_EQ(info.v1Comment, c.comment) << c.name;
        EXPECT_EQ(info.v1Track, c.track) << c.name;
        EXPECT_EQ(info.v1Title, "ABC");
        EXPECT_EQ(info.v1Genre, 13);
        EXPECT_EQ(info.hasV1, 1);
    }
    CMp3Info info;
    // A title of spaces only reads as empty. The artist bytes are expected to come out as the
    // UTF-8 text given.
    ASSERT_TRUE(ReadId3v1(Id3v1(std::string(30, ' '), "", 255, "\x93\xfa\x96\x7b", "", "98"), info));
    EXPECT_EQ(info.v1Title, "");
    EXPECT_EQ(info.v1Artist, "日本");
    EXPECT_EQ(info.v1Year, "98");
    CMp3Info none;
    // A block starting with TAX instead of TAG is rejected, and hasV1 stays 0.
    EXPECT_FALSE(ReadId3v1("TAX" + std::string(125, ' '), none));
    EXPECT_EQ(none.hasV1, 0);
}

// Analyzes the tag followed by one frame and returns the filled info. A result other than Ok is
// reported as a failure, but the info is returned anyway.
CMp3Info ReadTag(const std::string& tag, TagReadLevel level = TagReadLevel::Full) {
    CMp3Info info;
    EXPECT_EQ(AnalyzeBytes(info, tag + MpegFrame(), level), AnalyzeResult::Ok);
    return info;
}

TEST(Mp3Analyzer, FramesFillTheirFieldsByLevel) {
    const std::string frames =
        Frame(3, "TIT2", "\0title"s) + Frame(3, "TPE1", "\0artist"s) + Frame(3, "TALB", "\0album"s) +
        Frame(3, "TYER", "\0" "1999"s) + Frame(3, "COMM", "\0engx\0first"s) + Frame(3, "TRCK", "\0" "3/12"s) +
        Frame(3, "TCON", "\0(17)Rock"s) + Frame(3, "TCOM", "\0composer"s) + Frame(3, "TOPE", "\0orig"s) +
        Frame(3, "TCOP", "\0copy"s) + Frame(3, "WXXX", "\0d\0http://u"s) + Frame(3, "TENC", "\0enc"s) +
        Frame(3, "COMM", "\0eng\0second"s) + Frame(3, "TDRC", "\0" "2001"s) + Frame(3, "TXXX", "\0x\0y"s);
    // The frames include two COMM frames with empty descriptions, plus TYER and TDRC, so later
    // frames are expected to overwrite earlier ones.
    const CMp3Info full = ReadTag(Tag(3, frames, 0, 16));
    EXPECT_EQ(full.v2Title, "title");
    EXPECT_EQ(full.v2Artist, "artist");
    EXPECT_EQ(full.v2Album, "album");
    EXPECT_EQ(full.v2Year, "2001");  // the last of TYER and TDRC wins
    EXPECT_EQ(full.v2Comment, "second");
    EXPECT_EQ(full.v2Track, "3/12");
    EXPECT_EQ(full.v2Genre, "(17)Rock");
    EXPECT_EQ(full.v2Composer, "composer");
    EXPECT_EQ(full.v2OrigArtist, "orig");
    EXPECT_EQ(full.v2Copyright, "copy");
    EXPECT_EQ(full.v2Url, "http://u");
    EXPECT_EQ(full.v2EncodedBy, "enc");
    EXPECT_EQ(full.hasV2, 1);

    // At level Basic the main fields are still filled. The loop checks that the six fields only
    // Full fills stay empty.
    const CMp3Info basic = ReadTag(Tag(3, frames), TagReadLevel::Basic);
    EXPECT_EQ(basic.v2Title, "title");
    EXPECT_EQ(basic.v2Comment, "second");
    for (const auto* s : {&basic.v2Genre, &basic.v2Composer, &basic.v2OrigArtist, &basic.v2Copyright,
                          &basic.v2Url, &basic.v2EncodedBy}) {
        EXPECT_EQ(*s, "");
    }
}

TEST(Mp3Analyzer, EncodingAndFlagsOfTheTag) {
    // The title is UTF-8 (encoding byte 3) and the artist UTF-16 with a byte-order mark (encoding
    // byte 1). v2Encoding keeps the value from the later TPE1 frame.
    const CMp3Info last = ReadTag(Tag(4, Frame(4, "TIT2", "\x03\xe3\x81\x82"s) + Frame(4, "TPE1", "\x01\xff\xfe" "A\0"s)));
    EXPECT_EQ(last.v2Title, "あ");
    EXPECT_EQ(last.v2Encoding, 1);  // the last text frame read
    // A frame that holds nothing but its encoding byte gives an empty title, and v2Encoding stays
    // 0.
    const CMp3Info oneByte = ReadTag(Tag(4, Frame(4, "TIT2", "\x03"s)));
    EXPECT_EQ(oneByte.v2Title, "");
    EXPECT_EQ(oneByte.v2Encoding, 0);
    // Flags are checked on every frame, also on frames the reader skips.
    EXPECT_EQ(ReadTag(Tag(3, Frame(3, "APIC", "x", 0x20))).v2UnsupportedFlags, 1);
    EXPECT_EQ(ReadTag(Tag(3, Frame(3, "TIT2", "\0a"s, 0x40))).v2UnsupportedFlags, 0);
    const CMp3Info v24u = ReadTag(Tag(4, Frame(4, "TIT2", "\0a\xff\x00"s, 0, 0x02)));
    EXPECT_EQ(v24u.v2UnsupportedFlags, 1);
    EXPECT_EQ(v24u.v2Title, "aÿ");  // 0xFF is not CP932: the tag reads as Windows-1252
    // With the 0x80 tag flag set, the same frame flag no longer marks the tag unsupported.
    EXPECT_EQ(ReadTag(Tag(4, Frame(4, "TIT2", "\0a"s, 0, 0x02), 0x80)).v2UnsupportedFlags, 0);
}

TEST(Mp3Analyzer, V22TagIsReadIntoTheSameFields) {
    // Three-letter frames with 24-bit sizes and no flags.
    auto frame = [](const char* id, const std::string& body) {
        // A three-letter id and then the body size in three big-endian bytes, so only bodies under
        // 2^24 bytes fit.
        return std::string(id) + char(body.size() >> 16) + char(body.size() >> 8) + char(body.size()) + body;
    };
    // The COM frame with the iTunNORM description comes before the empty-description "mine", which
    // is expected to win. PIC contributes to no field.
    const std::string frames = frame("TT2", "\0ab"s) + frame("TP1", "\x01\xff\xfe\x42\x30"s) +
                               frame("TAL", "\0\x93\xfa\x96\x7b"s) + frame("TYE", "\0" "1999"s) +
                               frame("TRK", "\0" "3/12"s) + frame("COM", "\0engiTunNORM\0 0A"s) +
                               frame("COM", "\0eng\0mine"s) + frame("TCM", "\0comp"s) +
                               frame("WXX", "\0\0http://x"s) + frame("PIC", "\0JPG\x03\0data"s);
    CMp3Info info;
    // The ID3v1 tag after the frame is read too, at the default level.
    ASSERT_EQ(AnalyzeBytes(info, Tag(2, frames, 0, 10) + MpegFrame() + Id3v1("one", "", 1)), AnalyzeResult::Ok);
    EXPECT_EQ(info.hasV2, 1);
    EXPECT_EQ(info.v2Version, 2);
    EXPECT_EQ(info.v2Title, "ab");
    EXPECT_EQ(info.v2Artist, "あ");
    EXPECT_EQ(info.v2Album, "日本");
    EXPECT_EQ(info.v2Year, "1999");
    EXPECT_EQ(info.v2Track, "3/12");
    EXPECT_EQ(info.v2Comment, "mine");
    EXPECT_EQ(info.v2Composer, "comp");
    EXPECT_EQ(info.v2Url, "http://x");
    EXPECT_EQ(info.v1Title, "one");
    // A compressed v2.2 tag has no readable frames.
    CMp3Info compressed;
    // A v2.2 tag with the 0x40 flag is expected to yield no title, though the analysis still
    // succeeds.
    ASSERT_EQ(AnalyzeBytes(compressed, Tag(2, frames, 0x40, 10) + MpegFrame()), AnalyzeResult::Ok);
    EXPECT_EQ(compressed.v2Title, "");
}

TEST(Mp3Analyzer, CommentAndUrlAreTheFramesWithAnEmptyDescription) {
    // An iTunes tag: the user's comment between iTunNORM and iTunSMPB.
    const std::string itunes = Frame(3, "COMM", "\0engiTunNORM\0 0000 0A"s) + Frame(3, "COMM", "\0eng\0mine"s) +
                               Frame(3, "COMM", "\0engiTunSMPB\0 00000000 0210"s) +
                               Frame(3, "WXXX", "\0\0http://mine"s) + Frame(3, "WXXX", "\0shop\0http://shop"s);
    // Among the three COMM frames only the middle one has an empty description. Likewise only the
    // first WXXX has one, so neither field takes the last frame.
    EXPECT_EQ(ReadTag(Tag(3, itunes)).v2Comment, "mine");
    EXPECT_EQ(ReadTag(Tag(3, itunes)).v2Url, "http://mine");
    // Two with an empty description: the last. None: the last of any.
    EXPECT_EQ(ReadTag(Tag(3, Frame(3, "COMM", "\0eng\0one"s) + Frame(3, "COMM", "\0jpn\0two"s))).v2Comment, "two");
    EXPECT_EQ(ReadTag(Tag(3, Frame(3, "COMM", "\0engA\0one"s) + Frame(3, "COMM", "\0engB\0two"s))).v2Comment, "two");
    // A UTF-16 description that is only a byte-order mark is empty.
    EXPECT_EQ(ReadTag(Tag(3, Frame(3, "COMM", "\x01" "eng\xff\xfe\0\0\xff\xfe" "m\0"s) +
                             Frame(3, "COMM", "\0engiTunPGAP\0" "0"s)))
                  .v2Comment,
              "m");
}

TEST(Mp3Analyzer, BogusSizesStayInsideTagAndFile) {
    // Tag size beyond the file, frame sizes beyond the tag: the frames that fit are read.
    const std::string frames = Frame(3, "TIT2", "\0ok"s) + "TPE1" + Be32(0x7FFFFFFF) + "\0\0\0x"s;
    std::string tag = Tag(3, frames);
    // Bytes 6 to 9 are the tag size. Claiming 0x0FFFFFFF puts the end of the tag past the end of
    // the file, so no frame search position remains and the file is NotMpeg.
    tag.replace(6, 4, Syncsafe(0x0FFFFFFF));
    CMp3Info info;
    EXPECT_EQ(AnalyzeBytes(info, tag + MpegFrame()), AnalyzeResult::NotMpeg);
    CMp3Info framesOnly;
    // With its real size and 8 padding bytes, the tag is read: TIT2 gives "ok" and the oversized
    // TPE1 gives nothing.
    const std::string fits = Tag(3, frames, 0, 8);
    EXPECT_EQ(AnalyzeBytes(framesOnly, fits + MpegFrame()), AnalyzeResult::Ok);
    EXPECT_EQ(framesOnly.v2Title, "ok");
    EXPECT_EQ(framesOnly.v2Artist, "");
}

}  // namespace
