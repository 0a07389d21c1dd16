#pragma once
// AnalyzeFile: the one way to fill a CMp3Info from a file. It notes the ID3v2 tag at the
// start (the one read; further ID3v2 tags right after it are skipped), finds the first
// MPEG audio Layer III frame, decodes its header and a Xing/"Info" or VBRI header in that
// frame, computes the playing time, and (by level) reads the ID3v2 frames and the ID3v1
// tag. The pieces below work on bytes; only AnalyzeFile touches the file system.
//
// Playing time, as decoders play the file:
// - a Xing or VBRI header with a frame count: frames x samples per frame / rate;
// - a VBR stream without a usable count (a Xing or VBRI header without one, or no header and
//   bitrates that differ between the start and the middle of the stream): the frame
//   headers are walked, 4 bytes a frame, up to kMaxWalkedFrames, the rest extrapolated;
// - else the audio bytes x 8 / the first frame's bitrate. Audio bytes run from the first
//   frame to the trailing tags: ID3v1, and before it APEv2 (with or without its header)
//   and Lyrics3v2 blocks in any order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mp3/CMp3Info.h"
#include "mp3/Id3v2Frames.h"

// MPEG audio frame header, 4 bytes:
//   AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
//   A sync, B version, C layer, D protection (0 = CRC follows), E bitrate index,
//   F sampling index, G padding, H private, I channel mode, J mode extension,
//   K copyright, L original, M emphasis.
struct MpegFrameHeader {
    uint8_t mpegVersion = 0;  // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5 (the reserved value reads as 1)
    uint8_t layer = 0;        // 1, 2 or 3; 0 for the reserved layer bits
    bool hasCrc = false;
    uint16_t bitrate = 0;     // kbit/s, 0 for free format
    uint16_t sampleRate = 0;  // Hz
    uint8_t channelMode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    uint8_t copyrightBit = 0;
    uint8_t originalBit = 0;
    uint8_t padding = 0;      // 1 when the frame carries one extra byte

    // Samples per Layer III frame: 1152 for MPEG-1, 576 for MPEG-2 and MPEG-2.5.
    uint32_t samplesPerFrame() const { return mpegVersion == 1 ? 1152 : 576; }
    // Offset of a Xing/"Info" header from the frame start: the 4 header bytes and the side
    // information. The Xing layout places it there even when a CRC follows the header
    // (LAME writes it so); some writers count the 2 CRC bytes as well, so a frame with a
    // CRC is also looked at 2 bytes further on.
    size_t xingOffset() const;
    // Bytes of a Layer III frame, header included: 144000 (MPEG-1) or 72000 (MPEG-2, 2.5)
    // times the bitrate over the sampling rate, plus the padding byte; 0 for free format.
    size_t frameBytes() const;
};

// Whether two frame headers belong to one stream: same MPEG version, layer and sampling
// rate (bitrate, padding and mode may change from frame to frame).
bool SameStream(const unsigned char* a, const unsigned char* b);

// A position where a frame may start: 11 sync bits set, and neither the reserved bitrate
// index 15 nor the reserved sampling index 3.
bool IsFrameSync(const unsigned char* b);
MpegFrameHeader DecodeMpegHeader(const unsigned char* b);

// How many positions the frame search tries from the end of the ID3v2 tags (or offset 0).
// A Layer III frame sync is taken when the next frame header of the same stream follows
// it (or the audio ends there), since sync patterns occur in leading junk; a free-format
// frame (bitrate index 0, no size) when another free-format header of its stream follows
// within the largest such frame. A sync at the first position without one is taken only
// when no position qualifies.
inline constexpr size_t kFrameSearchPositions = 4095;

// The most frame headers walked to measure a VBR stream without a usable header.
inline constexpr uint64_t kMaxWalkedFrames = 65536;

// Fills the ID3v1 fields from the last 128 bytes of a file, decoding the legacy text in the
// code page its five texts show together (or the forced one) and noting it in v1Legacy.
// Returns false (and changes nothing) when they are not an ID3v1 tag.
bool ReadId3v1(std::string_view last128, CMp3Info& info,
               text::LegacyCodepage legacy = text::LegacyCodepage::Auto);

// Reads the ID3v2 frames the level asks for from a tag body (the bytes after the 10-byte
// header) into the record, and sets v2UnsupportedFlags, v2Encoding and v2Legacy (the code
// page that all the tag's encoding-0 texts show together, or the forced one). Undoes v2.2
// and v2.3 whole-tag unsynchronisation itself. v2.2 tags (three-letter frames) fill the same
// fields; a compressed v2.2 tag gives none.
void ReadId3v2Frames(const id3v2::ByteSource& body, const id3v2::TagHeader& header,
                     CMp3Info& info, TagReadLevel level,
                     text::LegacyCodepage legacy = text::LegacyCodepage::Auto);

// Analysis of a whole file's bytes (AnalyzeFile without the opening).
AnalyzeResult AnalyzeSource(CMp3Info& info, const id3v2::ByteSource& file, TagReadLevel level,
                            text::LegacyCodepage legacy = text::LegacyCodepage::Auto);

// The user's "legacy" setting (0 guess per tag, 1 CP932, 2 Latin-1, then the other code pages of
// text::SettingCodepages; other values guess) for
// the readers that do not pass one: the song list and the player. The application sets it
// when it loads its settings and when they change.
text::LegacyCodepage LegacyCodepageFromSetting(uint8_t value);
void SetLegacyPreference(text::LegacyCodepage legacy);
text::LegacyCodepage LegacyPreference();

// Sets info.path, opens the file, analyses it and closes it again. Before the file is
// read, the undo journals of writers that died are replayed (safefile::ReplayJournals).
// legacy: the "legacy" setting, how legacy text (ID3v1, ID3v2 encoding 0) is decoded.
AnalyzeResult AnalyzeFile(CMp3Info& info, const std::string& path, TagReadLevel level,
                          text::LegacyCodepage legacy = text::LegacyCodepage::Auto);

// A frame of a file's ID3v2.3/2.4 tag as ReadTagFrameHeads gives it.
struct TagFrameHead {
    std::string id;
    std::string payload;       // the payload (format flags undone), or its first bytes
    uint64_t payloadSize = 0;  // the size of the whole payload
};

// The frames of the v2.3/v2.4 tag of the file at path, in order, up to a frame whose flags
// cannot be kept (compression, encryption, ...); frames without a body are left out;
// nullopt when the file has no such tag. The payloads of the frames whole() names are read
// whole; of any other frame at most headBytes are read (enough for a picture's header), and
// the rest of it is passed over by its offset, so that a cover of any size costs no memory.
std::optional<std::vector<TagFrameHead>> ReadTagFrameHeads(const std::string& path,
                                                           const std::function<bool(std::string_view id)>& whole,
                                                           size_t headBytes);

// While an AnalysisBatch lives, AnalyzeFile on this thread replays the journals only
// before its first file: a list of many files is read as one batch. A writer killed
// while the batch runs could equally have been killed just after the batch ended, so one
// replay at its start gives the files the same guarantee at a fraction of the cost (one
// look at the journal folder instead of one per file). Inside a batch the close of each
// file may also wait for the next file's first reads (see fileio::Close); the last one is
// closed when the outermost batch ends. Batches may nest.
//
// A thread that analyses files for another thread's batch (a loading worker) opens its own
// batch with that batch's number: the journals are then replayed once per number, however
// often the worker's own batch ends and begins again.
class AnalysisBatch {
public:
    AnalysisBatch();
    explicit AnalysisBatch(uint64_t onBehalfOf);
    ~AnalysisBatch();
    // The number of the outermost batch open on this thread; 0 when none is.
    static uint64_t Current();
    AnalysisBatch(const AnalysisBatch&) = delete;
    AnalysisBatch& operator=(const AnalysisBatch&) = delete;
};
