#include "mp3/Mp3Analyzer.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "mp3/FileReads.h"
#include "mp3/SafeFile.h"
#include "mp3/TagFields.h"
#include "mp3/TextCodec.h"

namespace {

using id3v2::ByteSource;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Layer III bitrates in kbit/s by bitrate index (index 15 is reserved and never looked up).
constexpr std::array<uint16_t, 15> kBitratesMpeg1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                      112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint16_t, 15> kBitratesMpeg2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                      64, 80, 96, 112, 128, 144, 160};
constexpr std::array<uint32_t, 3> kSampleRatesMpeg1 = {44100, 48000, 32000};

// Side-information sizes of a Layer III frame: [MPEG-1?][mono?].
constexpr size_t kSideInfoMpeg1Mono = 17, kSideInfoMpeg1 = 32;
constexpr size_t kSideInfoMpeg2Mono = 9, kSideInfoMpeg2 = 17;

constexpr size_t kXingBytes = 12;  // "Xing"/"Info", flags, frame count
constexpr uint32_t kXingFrameCountFlag = 0x1;
constexpr size_t kId3v1Size = 128;

// Fraunhofer's VBRI header: always 32 bytes after the frame header; "VBRI", version,
// delay, quality (2 bytes each), byte count, frame count (4 bytes each, big-endian), ...
constexpr size_t kVbriOffset = 4 + 32;
constexpr size_t kVbriFrameCountAt = 14;
constexpr size_t kVbriBytes = kVbriFrameCountAt + 4;

// The largest Layer III frame: 320 kbit/s at 32000 Hz, with padding.
constexpr size_t kMaxFrameBytes = 144000 * 320 / 32000 + 1;

// APEv2 header and footer: "APETAGEX", version, size of items and footer, item count,
// flags (bit 31: the tag has a header), 8 reserved bytes; numbers little-endian.
constexpr size_t kApeFooterBytes = 32;
constexpr uint32_t kApeHasHeader = 0x80000000u;
// Lyrics3v2: "LYRICSBEGIN", fields, the size of both as 6 digits, "LYRICS200".
constexpr size_t kLyrics3EndBytes = 6 + 9;

// Frames walked at the start and in the middle of a stream without a VBR header before
// it is taken for CBR. The look at the start walks only frames whose headers lie in the
// file's first kStartLookBytes, which the first read of a file already holds; the look
// in the middle is the one that decides for a stream that starts with silence.
constexpr size_t kCbrProbeFrames = 16;
constexpr uint64_t kStartLookBytes = 4096;
// How many times a walk looks for the stream again after a damaged frame, and how far.
constexpr int kWalkResyncs = 8;
constexpr size_t kResyncWindow = 4096;
// How far a frame walk asks the source to read ahead once it runs out of held bytes.
constexpr size_t kWalkAheadBytes = 24 * 1024;
constexpr uint8_t kV22Compression = 0x40;  // v2.2 tag header flag: frames compressed, unreadable

// A window [offset, offset + length) of another source.
class WindowSource : public ByteSource {
public:
    WindowSource(const ByteSource& base, size_t offset, size_t length)
        : base_(base), offset_(offset), length_(length) {}
    size_t size() const override { return length_; }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        return Inside(offset, n) && base_.ReadAt(offset_ + offset, n, out);
    }
    std::optional<std::string_view> Peek(size_t offset, size_t n, std::string& scratch) const override {
        if (!Inside(offset, n)) return std::nullopt;
        return base_.Peek(offset_ + offset, n, scratch);
    }
    std::optional<std::string_view> Held(size_t offset, size_t n) const override {
        if (!Inside(offset, n)) return std::nullopt;
        return base_.Held(offset_ + offset, n);
    }
    std::string_view Around(size_t offset) const override {
        if (offset > length_) return {};
        const std::string_view held = base_.Around(offset_ + offset);
        return held.substr(0, std::min(held.size(), length_ - offset));
    }

private:
    bool Inside(size_t offset, size_t n) const { return offset <= length_ && n <= length_ - offset; }

    const ByteSource& base_;
    size_t offset_, length_;
};

// Undoes the unsynchronisation of one stored block of a longer run (appending to out when
// given) and returns the bytes it gives; afterFF carries a 0xFF at the block's end over to
// the next block.
size_t ResyncBlock(std::string_view block, bool& afterFF, std::string* out) {
    size_t given = 0;
    for (size_t i = 0; i < block.size();) {
        if (afterFF && block[i] == 0) ++i;  // the zero inserted after 0xFF
        afterFF = false;
        const void* ff = i < block.size() ? std::memchr(block.data() + i, 0xFF, block.size() - i) : nullptr;
        const size_t end = ff ? size_t(static_cast<const char*>(ff) - block.data()) + 1 : block.size();
        if (out) out->append(block.data() + i, end - i);
        given += end - i;
        afterFF = ff != nullptr;
        i = end;
    }
    return given;
}

// A tag body unsynchronised as a whole (v2.2, v2.3) that the source does not hold in
// memory, re-synchronised as it is read. Frame sizes count the re-synchronised bytes, so
// where a frame ends is known only by going through the bytes before it; a first pass
// goes through the stored body a block at a time and notes where each block starts in
// the re-synchronised form, and a read then undoes only the blocks it covers. Whatever
// the tag's size, it holds two blocks: a picture of hundreds of megabytes is passed over
// in the first pass and never kept.
class ResyncedSource : public ByteSource {
public:
    static constexpr size_t kBlockBytes = 64 * 1024;

    explicit ResyncedSource(const ByteSource& stored) : stored_(stored) {
        bool afterFF = false;
        uint64_t resynced = 0;
        std::string scratch;
        for (size_t at = 0; at < stored.size(); at += kBlockBytes) {
            marks_.push_back({resynced, afterFF});
            const std::optional<std::string_view> block = stored.Peek(at, std::min(kBlockBytes, stored.size() - at), scratch);
            if (!block) return;
            resynced += ResyncBlock(*block, afterFF, nullptr);
        }
        size_ = size_t(resynced);
        ok_ = true;
    }
    bool ok() const { return ok_; }
    size_t size() const override { return size_; }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        if (!ok_ || offset > size_ || n > size_ - offset) return false;
        out.clear();
        // The last block that starts at or before offset.
        size_t index = size_t(std::upper_bound(marks_.begin(), marks_.end(), uint64_t(offset),
                                               [](uint64_t o, const Mark& m) { return o < m.resynced; }) -
                              marks_.begin()) - 1;
        for (; out.size() < n && index < marks_.size(); ++index) {
            if (!Decode(index)) return false;
            const uint64_t start = marks_[index].resynced;
            const size_t from = offset + out.size() > start ? size_t(offset + out.size() - start) : 0;
            if (from >= block_.size()) continue;
            out.append(block_, from, std::min(block_.size() - from, n - out.size()));
        }
        return out.size() == n;
    }

private:
    struct Mark {
        uint64_t resynced;  // where the block starts in the re-synchronised bytes
        bool afterFF;       // the stored byte before the block was 0xFF
    };

    bool Decode(size_t index) const {
        if (index == blockIndex_) return true;
        blockIndex_ = size_t(-1);
        const size_t at = index * kBlockBytes;
        const std::optional<std::string_view> block =
            stored_.Peek(at, std::min(kBlockBytes, stored_.size() - at), scratch_);
        if (!block) return false;
        block_.clear();
        bool afterFF = marks_[index].afterFF;
        ResyncBlock(*block, afterFF, &block_);
        blockIndex_ = index;
        return true;
    }

    const ByteSource& stored_;
    std::vector<Mark> marks_;
    size_t size_ = 0;
    bool ok_ = false;
    mutable std::string scratch_;
    mutable std::string block_;  // the re-synchronised bytes of block blockIndex_
    mutable size_t blockIndex_ = size_t(-1);
};

// An open file; its first kPrefixBytes are read once, since the tag header, a small tag
// and the first frame usually all lie there, and so are its last kSuffixBytes, which hold
// the ID3v1 tag and the ends of the APEv2 and Lyrics3v2 blocks before it. Any other read
// fetches a block, at least kBlockBytes (from the start of the page for a smaller read)
// and as much as the read asks for (up to kMaxBlockBytes), and keeps it, so that walking frame headers four bytes
// at a time costs one read per block rather than one per frame; a walk that knows how far
// it will go asks for that much first. The buffers live in the object itself (it stands
// on the stack for one file) and are filled only by the reads.
class FileSource : public ByteSource {
public:
    static constexpr size_t kPrefixBytes = 4096;
    static constexpr size_t kSuffixBytes = 256;
    static constexpr size_t kBlockBytes = 4096;
    static constexpr uint64_t kPageBytes = 4096;
    static constexpr size_t kMaxBlockBytes = 32 * 1024;

    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {
        // Both ends in one go: see fileio::ReadTwo.
        const size_t prefixBytes = size_t(std::min<uint64_t>(size, kPrefixBytes));
        const size_t suffixBytes = size_t(std::min<uint64_t>(size - prefixBytes, kSuffixBytes));
        prefix_.start = 0;
        suffix_.start = size - suffixBytes;
        if (fileio::ReadTwo(fd, prefix_.bytes, prefixBytes, 0, suffix_.bytes, suffixBytes, suffix_.start)) {
            prefix_.size = prefixBytes;
            suffix_.size = suffixBytes;
        } else {
            prefix_.Fill(*this, 0, prefixBytes);
            suffix_.Fill(*this, suffix_.start, suffixBytes);
        }
    }
    size_t size() const override { return size_t(size_); }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override {
        if (offset > size_ || n > size_ - offset) return false;
        if (n > kMaxBlockBytes - kPageBytes) {
            out.resize(n);
            return PreadAll(offset, out.data(), n);
        }
        const std::optional<std::string_view> bytes = Bytes(offset, n);
        if (!bytes) return false;
        out.assign(*bytes);
        return true;
    }
    std::optional<std::string_view> Peek(size_t offset, size_t n, std::string& scratch) const override {
        if (offset > size_ || n > size_ - offset) return std::nullopt;
        if (n > kMaxBlockBytes - kPageBytes) {
            if (!ReadAt(offset, n, scratch)) return std::nullopt;
            return std::string_view(scratch);
        }
        return Bytes(offset, n);
    }
    std::optional<std::string_view> Held(size_t offset, size_t n) const override {
        if (prefix_.Holds(offset, n)) return prefix_.View(offset, n);
        if (suffix_.Holds(offset, n)) return suffix_.View(offset, n);
        return std::nullopt;
    }
    std::string_view Around(size_t offset) const override {
        for (const std::string_view held : {prefix_.From(offset), suffix_.From(offset), block_.From(offset)}) {
            if (!held.empty()) return held;
        }
        return {};
    }

private:
    template <size_t Capacity>
    struct Extent {
        uint64_t start = 0;
        size_t size = 0;
        char bytes[Capacity];
        bool Holds(uint64_t offset, size_t n) const { return offset >= start && offset + n <= start + size; }
        std::string_view View(uint64_t offset, size_t n) const { return {bytes + (offset - start), n}; }
        // What the extent holds from offset on; empty when offset lies outside it.
        std::string_view From(uint64_t offset) const {
            if (offset < start || offset >= start + size) return {};
            return View(offset, size_t(start + size - offset));
        }
        // Reads n bytes at start; left empty when they cannot be read.
        void Fill(const FileSource& file, uint64_t at, size_t n) {
            start = at;
            size = file.PreadAll(at, bytes, n) ? n : 0;
        }
    };

    // n bytes at offset (n at most kMaxBlockBytes less a page) from the kept extents,
    // reading a block when none holds them.
    std::optional<std::string_view> Bytes(uint64_t offset, size_t n) const {
        if (prefix_.Holds(offset, n)) return prefix_.View(offset, n);
        if (suffix_.Holds(offset, n)) return suffix_.View(offset, n);
        if (!block_.Holds(offset, n)) {
            // A small read takes the whole page around it, which the next small reads most
            // likely want too; a read of a block or more takes just what it asks for.
            const uint64_t at = n < kBlockBytes ? offset - offset % kPageBytes : offset;
            const size_t length = std::max<size_t>(kBlockBytes, size_t(offset - at) + n);
            block_.Fill(*this, at, size_t(std::min<uint64_t>(length, size_ - at)));
            if (!block_.Holds(offset, n)) return std::nullopt;
        }
        return block_.View(offset, n);
    }

    bool PreadAll(uint64_t offset, char* dst, size_t n) const { return fileio::PreadAll(fd_, dst, n, offset); }

    int fd_;
    uint64_t size_;
    Extent<kPrefixBytes> prefix_;
    Extent<kSuffixBytes> suffix_;
    mutable Extent<kMaxBlockBytes> block_;
};

static_assert(FileSource::kPrefixBytes >= kStartLookBytes, "the look at the start reads nothing");

// Copies the n bytes at offset of a source to dst; false when they are not all available.
bool CopyAt(const ByteSource& source, size_t offset, size_t n, void* dst) {
    std::string scratch;
    const std::optional<std::string_view> bytes = source.Peek(offset, n, scratch);
    if (!bytes) return false;
    std::memcpy(dst, bytes->data(), n);
    return true;
}

// ID3v1 field: trailing spaces become zeros, then the bytes up to the first zero.
std::string_view Id3v1Field(std::string_view field) {
    // A zero ends the field where it stands (the spaces stripped from the end never reach
    // back past it); without one, the trailing spaces go.
    const size_t zero = field.find('\0');
    if (zero != std::string_view::npos) return field.substr(0, zero);
    size_t end = field.size();
    // Eight spaces at a time first: unused fields are all spaces.
    constexpr std::string_view kSpaces = "        ";
    while (end >= kSpaces.size() && field.substr(end - kSpaces.size(), kSpaces.size()) == kSpaces) end -= kSpaces.size();
    while (end > 0 && field[end - 1] == ' ') --end;
    return field.substr(0, end);
}

uint32_t DecodeLittleEndian32(const unsigned char* b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Some taggers put a new ID3v2 tag in front of the old one instead of replacing it: the
// audio starts after every tag that directly follows the first.
uint64_t SkipFollowingId3v2Tags(const ByteSource& file, uint64_t pos) {
    char bytes[id3v2::kHeaderSize];
    for (int i = 0; i < 16 && CopyAt(file, size_t(pos), sizeof bytes, bytes); ++i) {
        const std::optional<id3v2::TagHeader> tag = id3v2::ParseTagHeader(std::string_view(bytes, sizeof bytes));
        if (!tag) break;
        pos += tag->totalSize();
    }
    return pos;
}

// The end of the audio: the file's end less the ID3v1 tag and the APEv2 and Lyrics3v2
// blocks before it, which some players count as audio. last128 receives the ID3v1 tag.
uint64_t AudioEnd(const ByteSource& file, uint64_t audioStart, char (&last128)[kId3v1Size], bool& hasId3v1) {
    uint64_t end = file.size();
    hasId3v1 = end >= kId3v1Size + audioStart && CopyAt(file, size_t(end - kId3v1Size), kId3v1Size, last128) &&
               std::string_view(last128, 3) == "TAG";
    if (hasId3v1) end -= kId3v1Size;
    char b[kApeFooterBytes];
    char begin[11];
    for (int blocks = 0; blocks < 4; ++blocks) {
        if (end >= audioStart + kApeFooterBytes && CopyAt(file, size_t(end - kApeFooterBytes), kApeFooterBytes, b) &&
            std::string_view(b, 8) == "APETAGEX") {
            const uint64_t size = DecodeLittleEndian32(reinterpret_cast<const unsigned char*>(b) + 12);
            const bool hasHeader = DecodeLittleEndian32(reinterpret_cast<const unsigned char*>(b) + 20) & kApeHasHeader;
            const uint64_t whole = size + (hasHeader ? kApeFooterBytes : 0);
            if (size < kApeFooterBytes || whole > end - audioStart) break;
            if (hasHeader && (!CopyAt(file, size_t(end - whole), 8, begin) || std::string_view(begin, 8) != "APETAGEX")) break;
            end -= whole;
            continue;
        }
        if (end >= audioStart + kLyrics3EndBytes && CopyAt(file, size_t(end - kLyrics3EndBytes), kLyrics3EndBytes, b) &&
            std::string_view(b + 6, 9) == "LYRICS200" &&
            std::all_of(b, b + 6, [](char c) { return c >= '0' && c <= '9'; })) {
            const uint64_t whole = std::stoul(std::string(b, 6)) + kLyrics3EndBytes;
            if (whole > end - audioStart || !CopyAt(file, size_t(end - whole), 11, begin) ||
                std::string_view(begin, 11) != "LYRICSBEGIN")
                break;
            end -= whole;
            continue;
        }
        break;
    }
    return end;
}

// Whether a free-format frame (bitrate index 0) at pos is followed by the next frame of its
// stream: a free-format header of the same version, layer and sampling rate no further on
// than the largest free-format frame (640 kbit/s) and past the side information.
bool FreeFormatFollowedByFrame(const ByteSource& file, uint64_t pos, uint64_t audioEnd, const unsigned char* header) {
    const MpegFrameHeader frame = DecodeMpegHeader(header);
    if (frame.sampleRate == 0) return false;
    constexpr uint32_t kMaxFreeBitrate = 640;
    const size_t factor = frame.mpegVersion == 1 ? 144000 : 72000;
    const size_t longest = factor * kMaxFreeBitrate / frame.sampleRate + 1;
    const size_t shortest = frame.xingOffset();
    if (pos + shortest + 4 > audioEnd) return false;
    const size_t span = size_t(std::min<uint64_t>(longest + 4, audioEnd - pos));
    std::string scratch;
    const std::optional<std::string_view> bytes = file.Peek(size_t(pos), span, scratch);
    if (!bytes) return false;
    for (size_t k = shortest; k + 4 <= bytes->size(); ++k) {
        const unsigned char* c = Bytes(*bytes) + k;
        if (IsFrameSync(c) && SameStream(header, c) && (c[2] >> 4) == 0) return true;
    }
    return false;
}

// Whether the Layer III frame at pos of the stream is followed by a frame header of the same
// stream, or by the end of the audio (which leaves nothing to check). A free-format frame has
// no size to look at: the next frame of its stream is searched for.
bool FollowedByFrame(const ByteSource& file, uint64_t pos, uint64_t audioEnd, const unsigned char* header) {
    const size_t bytes = DecodeMpegHeader(header).frameBytes();
    if (bytes == 0) return FreeFormatFollowedByFrame(file, pos, audioEnd, header);
    const uint64_t next = pos + bytes;
    if (next + 4 > audioEnd) return true;
    unsigned char b[4];
    return CopyAt(file, size_t(next), 4, b) && IsFrameSync(b) && SameStream(header, b);
}

struct Walk {
    uint64_t frames = 0;
    uint64_t bytes = 0;  // the frames' bytes
    bool bitrateChanged = false;
    bool reachedEnd = false;
};

// Walks the frame headers of one stream from start (a frame header, first) for at most
// maxFrames frames or up to end, reading 4 bytes a frame. After a damaged frame it looks
// for the stream again in the next kResyncWindow bytes (a frame there must be followed by
// another), a few times.
Walk WalkFrames(const ByteSource& file, uint64_t start, uint64_t end, const unsigned char* first,
                uint64_t maxFrames) {
    Walk walk;
    const uint16_t firstBitrate = DecodeMpegHeader(first).bitrate;
    uint64_t pos = start;
    int resyncs = 0;
    unsigned char h[4];
    unsigned char last[2] = {0, 0};
    size_t lastBytes = 0;
    uint16_t lastBitrate = 0;
    // The stretch the source holds from the last header read on: headers within it are
    // taken from memory. Good until the source reads again (a resync below).
    std::string_view held;
    uint64_t heldAt = 0;
    std::string aheadScratch;
    while (walk.frames < maxFrames) {
        if (pos + 4 > end) {
            walk.reachedEnd = true;
            break;
        }
        if (pos >= heldAt && pos - heldAt + 4 <= held.size()) {
            std::memcpy(h, held.data() + (pos - heldAt), 4);
        } else {
            held = file.Around(size_t(pos));
            heldAt = pos;
            if (held.size() < 4) {
                // Nothing held here: ask for a good stretch ahead, so that a long walk costs
                // one read per stretch.
                const size_t ahead = size_t(std::min<uint64_t>(end - pos, kWalkAheadBytes));
                const std::optional<std::string_view> bytes = file.Peek(size_t(pos), ahead, aheadScratch);
                if (!bytes) break;
                held = *bytes;
            }
            std::memcpy(h, held.data(), 4);
        }
        // Frames of one stream mostly repeat the previous header's size bytes.
        if (h[0] != 0xFF || h[1] != last[0] || h[2] != last[1]) {
            const MpegFrameHeader frame = IsFrameSync(h) && SameStream(first, h) ? DecodeMpegHeader(h) : MpegFrameHeader{};
            last[0] = h[1], last[1] = h[2];
            lastBytes = frame.frameBytes();
            lastBitrate = frame.bitrate;
            if (lastBytes == 0) last[0] = 0;  // never matches a sync byte: decoded again
        }
        const size_t bytes = lastBytes;
        if (bytes == 0) {
            if (++resyncs > kWalkResyncs) break;
            held = {};
            std::string window;
            const size_t n = size_t(std::min<uint64_t>(kResyncWindow, end - pos));
            if (!file.ReadAt(size_t(pos), n, window)) break;
            size_t k = 1;
            for (; k + 4 <= n; ++k) {
                const unsigned char* c = Bytes(window) + k;
                if (IsFrameSync(c) && SameStream(first, c) && FollowedByFrame(file, pos + k, end, c)) break;
            }
            if (k + 4 > n) break;
            pos += k;
            continue;
        }
        if (lastBitrate != firstBitrate) walk.bitrateChanged = true;
        ++walk.frames;
        walk.bytes += bytes;
        pos += bytes;
    }
    return walk;
}

// Whether a stream without a VBR header changes its bitrate: its first frames, or some
// frames in the middle of it, differ from the first frame. VBR encoders often start with
// many frames of one bitrate (silence), hence the second look.
bool LooksVbr(const ByteSource& file, uint64_t start, uint64_t end, const unsigned char* first) {
    if (end <= start) return false;
    // Each look walks a window of the file in place; the file source reads it block by
    // block as the walk goes, so a look costs the bytes up to its last header, not the
    // whole window.
    constexpr size_t kProbeBytes = kCbrProbeFrames * kMaxFrameBytes + 4;
    if (start < kStartLookBytes) {
        const size_t startBytes = size_t(std::min<uint64_t>(end, kStartLookBytes) - start);
        const WindowSource atStart(file, size_t(start), startBytes);
        if (WalkFrames(atStart, 0, startBytes, first, kCbrProbeFrames).bitrateChanged) return true;
    }

    const uint64_t middle = start + (end - start) / 2;
    const size_t middleBytes = size_t(std::min<uint64_t>(kResyncWindow + kProbeBytes, end - middle));
    const WindowSource window(file, size_t(middle), middleBytes);
    // The look finds the stream within a frame and walks kCbrProbeFrames more of the first
    // frame's size (the size a stream that turns out to be CBR has): one read for all of it.
    const size_t frameBytes = DecodeMpegHeader(first).frameBytes();
    std::string scratch;
    window.Peek(0, std::min(middleBytes, (kCbrProbeFrames + 1) * frameBytes + 4), scratch);
    // The stream is looked for in slices, as most often it is found within one frame.
    constexpr size_t kSlice = 512;
    const size_t searchEnd = std::min(middleBytes, kResyncWindow);
    unsigned char slice[kSlice + 3];
    for (size_t sliceStart = 0; sliceStart + 4 <= searchEnd; sliceStart += kSlice) {
        const size_t n = std::min(kSlice + 3, middleBytes - sliceStart);
        if (!CopyAt(window, sliceStart, n, slice)) return false;
        for (size_t i = 0; i + 4 <= n && i < kSlice && sliceStart + i + 4 <= searchEnd; ++i) {
            const unsigned char* c = slice + i;
            const size_t k = sliceStart + i;
            if (IsFrameSync(c) && SameStream(first, c) && FollowedByFrame(window, k, middleBytes, c)) {
                if (DecodeMpegHeader(c).bitrate != DecodeMpegHeader(first).bitrate) return true;
                return WalkFrames(window, k, middleBytes, c, kCbrProbeFrames).bitrateChanged;
            }
        }
    }
    return false;
}

// The code page of one tag's legacy texts: the forced one, or what the texts show.
// Unlike text::ResolveLegacyText, a forced code page is kept for a pure-ASCII tag too: the
// record's code page also decides how new non-ASCII text is written into that tag.
text::LegacyText LegacyTextOf(text::LegacyCodepage setting, std::span<const text::LegacyString> texts) {
    return text::LegacyTextForTag(setting, texts);
}

// The frame that shows a field when a tag holds several: for the comment and the URL the
// last one with an empty description (other descriptions hold other tools' data, such as
// iTunNORM and iTunSMPB), else the last one of any; for every other field the last one,
// whose value is then that of every frame with its identifier (see ReadId3v2Frames).
struct FoundFrame {
    const tagfields::FrameSpec* spec;
    std::string_view payload;  // into the tag body held in memory, or into owned
    std::string owned;         // the payload where the body is not held or was changed
    bool ownsPayload;
    bool emptyDescription;
};

}  // namespace

size_t MpegFrameHeader::xingOffset() const {
    const bool mono = channelMode == 3;
    const size_t sideInfo = mpegVersion == 1 ? (mono ? kSideInfoMpeg1Mono : kSideInfoMpeg1)
                                             : (mono ? kSideInfoMpeg2Mono : kSideInfoMpeg2);
    return 4 + sideInfo;
}

size_t MpegFrameHeader::frameBytes() const {
    if (bitrate == 0 || sampleRate == 0 || layer != 3) return 0;
    const uint32_t factor = mpegVersion == 1 ? 144000 : 72000;
    return size_t(factor * bitrate / sampleRate) + padding;
}

bool SameStream(const unsigned char* a, const unsigned char* b) {
    // b1: version and layer bits (the protection bit may differ); b2: the sampling index.
    return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

bool IsFrameSync(const unsigned char* b) {
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3;
}

MpegFrameHeader DecodeMpegHeader(const unsigned char* b) {
    MpegFrameHeader h;
    switch ((b[1] >> 3) & 3) {
        case 0: h.mpegVersion = 3; break;
        case 2: h.mpegVersion = 2; break;
        default: h.mpegVersion = 1; break;  // 11, and the reserved 01
    }
    static constexpr uint8_t kLayerByBits[4] = {0, 3, 2, 1};
    h.layer = kLayerByBits[(b[1] >> 1) & 3];
    h.hasCrc = (b[1] & 1) == 0;
    const unsigned bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3;
    if (bitrateIndex < 15) {
        h.bitrate = (h.mpegVersion == 1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrateIndex];
    }
    if (rateIndex < 3) {
        const unsigned divisor = h.mpegVersion == 1 ? 1 : h.mpegVersion == 2 ? 2 : 4;
        h.sampleRate = uint16_t(kSampleRatesMpeg1[rateIndex] / divisor);
    }
    h.padding = (b[2] >> 1) & 1;
    h.channelMode = b[3] >> 6;
    h.copyrightBit = (b[3] >> 3) & 1;
    h.originalBit = (b[3] >> 2) & 1;
    return h;
}

bool ReadId3v1(std::string_view last128, CMp3Info& info, text::LegacyCodepage legacy) {
    if (last128.size() < kId3v1Size || last128.substr(0, 3) != "TAG") return false;
    const std::string_view comment = last128.substr(97, 30);
    const bool v11 = comment[28] == 0;  // ID3v1.1: 28 bytes of comment, a zero, the track number
    const std::array<std::string_view, 5> fields{
        Id3v1Field(last128.substr(3, 30)), Id3v1Field(last128.substr(33, 30)), Id3v1Field(last128.substr(63, 30)),
        Id3v1Field(last128.substr(93, 4)), Id3v1Field(v11 ? comment.substr(0, 28) : comment)};
    // A field that fills its width may have been cut there by another tagger.
    const size_t widths[5] = {30, 30, 30, 4, v11 ? 28u : 30u};
    std::array<text::LegacyString, 5> strings;
    for (size_t i = 0; i < fields.size(); ++i) strings[i] = {fields[i], fields[i].size() == widths[i]};
    const text::LegacyText kind = LegacyTextOf(legacy, strings);
    info.v1Legacy = uint8_t(kind);
    info.v1Title = text::DecodeLegacy(fields[0], kind);
    info.v1Artist = text::DecodeLegacy(fields[1], kind);
    info.v1Album = text::DecodeLegacy(fields[2], kind);
    info.v1Year = text::DecodeLegacy(fields[3], kind);
    info.v1Comment = text::DecodeLegacy(fields[4], kind);
    if (v11) info.v1Track = static_cast<uint8_t>(comment[29]);
    info.v1Genre = static_cast<uint8_t>(last128[127]);
    info.hasV1 = 1;
    return true;
}

void ReadId3v2Frames(const ByteSource& body, const id3v2::TagHeader& header, CMp3Info& info,
                     TagReadLevel level, text::LegacyCodepage legacy) {
    if (header.version == 2 && (header.flags & kV22Compression)) return;  // no readable frames
    // v2.2 and v2.3 unsynchronise the whole tag and their sizes count the re-synchronised bytes.
    // A tag of up to one block is re-synchronised at once; a larger one as it is read.
    std::string resynced;
    id3v2::MemorySource resyncedSource{std::string_view()};
    std::optional<ResyncedSource> resyncedFile;
    const ByteSource* walked = &body;
    if (header.version <= 3 && header.unsync()) {
        std::string scratch;
        const std::optional<std::string_view> small =
            body.size() <= ResyncedSource::kBlockBytes ? body.Peek(0, body.size(), scratch) : std::nullopt;
        if (small) {
            resynced = id3v2::UndoUnsync(*small);
            resyncedSource = id3v2::MemorySource(resynced);
            walked = &resyncedSource;
        } else {
            resyncedFile.emplace(body);
            if (!resyncedFile->ok()) return;
            walked = &*resyncedFile;
        }
    }

    // A tag that lies in bytes the source keeps (most tags without a picture) is walked in
    // place and its payloads are views into it; any other tag's payloads are copied out.
    id3v2::MemorySource heldSource{std::string_view()};
    if (walked == &body) {
        if (const std::optional<std::string_view> held = body.Held(0, body.size())) {
            heldSource = id3v2::MemorySource(*held);
            walked = &heldSource;
        }
    }
    const bool inPlace = walked == &heldSource || walked == &resyncedSource;

    std::vector<FoundFrame> found;
    found.reserve(16);
    struct Walk {
        const id3v2::TagHeader& header;
        const ByteSource& walked;
        bool inPlace;
        TagReadLevel level;
        CMp3Info& info;
        std::vector<FoundFrame>& found;
        std::string scratch;
        std::string unsynced;
        bool Visit(const id3v2::FrameRef& frame) {
            if (header.version >= 3 && id3v2::HasUnsupportedFlags(header, frame.header)) info.v2UnsupportedFlags = 1;
            const tagfields::FrameSpec* spec = tagfields::FindFrame(frame.header.id, header.version);
            if (!spec || uint8_t(level) < uint8_t(spec->level)) return true;
            const std::optional<std::string_view> stored = walked.Peek(frame.bodyOffset, frame.header.size, scratch);
            if (!stored) return false;
            if (auto payload = id3v2::FramePayloadView(header, frame.header, *stored, unsynced)) {
                FoundFrame& f = found.emplace_back(FoundFrame{spec, *payload, {}, false, false});
                f.ownsPayload = !inPlace || payload->data() == unsynced.data();
                if (f.ownsPayload) f.owned.assign(*payload);
                f.emptyDescription = id3v2::HasEmptyDescription(*payload, spec->kind);
            }
            return true;
        }
    } walk{header, *walked, inPlace, level, info, found, {}, {}};
    auto visit = [&walk](const id3v2::FrameRef& frame) { return walk.Visit(frame); };
    if (header.version == 2) {
        id3v2::WalkFramesV22(*walked, visit);
    } else {
        id3v2::WalkFrames(*walked, header, visit);
    }
    // Owned payloads are pointed at once the vector no longer moves them.
    for (FoundFrame& f : found) {
        if (f.ownsPayload) f.payload = f.owned;
    }

    std::array<const FoundFrame*, tagfields::kV2FieldCount> shown{};
    std::vector<std::string_view> legacyViews;
    std::vector<text::LegacyString> legacyStrings;
    legacyStrings.reserve(2 * found.size());
    for (const FoundFrame& f : found) {
        const FoundFrame*& slot = shown[size_t(f.spec->field)];
        if (!slot || f.emptyDescription || !slot->emptyDescription) slot = &f;
        legacyViews.clear();
        id3v2::CollectLegacyStrings(f.payload, f.spec->kind, legacyViews);
        // A text that runs to the frame's end may have been cut there by another tagger.
        for (std::string_view v : legacyViews) {
            legacyStrings.push_back({v, v.data() + v.size() == f.payload.data() + f.payload.size()});
        }
        if (f.payload.size() >= 2) info.v2Encoding = id3v2::EncodingClass(static_cast<uint8_t>(f.payload[0]));
    }
    const text::LegacyText kind = LegacyTextOf(legacy, legacyStrings);
    info.v2Legacy = uint8_t(kind);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!shown[i]) continue;
        std::string& field = info.*tagfields::Member(tagfields::V2Field(i));
        if (shown[i]->spec->kind != id3v2::FrameKind::Text) {
            field = id3v2::ReadFrameText(shown[i]->payload, shown[i]->spec->kind, nullptr, kind);
            continue;
        }
        // Text frames of one identifier (two TPE1 frames) show all their values, first first,
        // joined as the values of one frame are.
        field.clear();
        for (const FoundFrame& f : found) {
            if (f.spec != shown[i]->spec) continue;
            const std::string text = id3v2::ReadFrameText(f.payload, id3v2::FrameKind::Text, nullptr, kind);
            if (text.empty()) continue;
            if (!field.empty()) field += id3v2::kValueSeparator;
            field += text;
        }
    }
}

AnalyzeResult AnalyzeSource(CMp3Info& info, const ByteSource& file, TagReadLevel level,
                            text::LegacyCodepage legacy) {
    const uint64_t fileSize = file.size();
    std::optional<id3v2::TagHeader> tag;
    char tagHeader[id3v2::kHeaderSize];
    if (CopyAt(file, 0, sizeof tagHeader, tagHeader)) tag = id3v2::ParseTagHeader(std::string_view(tagHeader, sizeof tagHeader));
    uint64_t audioStart = 0;
    if (tag) {
        info.v2Version = tag->version;
        if (tag->unsync()) info.v2Unsync = 1;
        info.v2TagSize = tag->totalSize();
        audioStart = SkipFollowingId3v2Tags(file, info.v2TagSize);
    }
    if (audioStart >= fileSize) return AnalyzeResult::NotMpeg;
    char last128[kId3v1Size];
    bool hasId3v1 = false;
    const uint64_t audioEnd = AudioEnd(file, audioStart, last128, hasId3v1);

    // Frame search: the first of kFrameSearchPositions positions that holds a frame sync
    // followed by the next frame header decides; a sync at the first position without one
    // is taken when no other position qualifies. The positions are read a slice at a time
    // and the next header where it lies, so a frame at the start of the audio costs only
    // the bytes up to the next header.
    const WindowSource audio(file, size_t(audioStart), size_t(fileSize - audioStart));
    const uint64_t searchEnd = audioEnd - std::min(audioEnd, audioStart);
    const size_t positions = size_t(std::min<uint64_t>(kFrameSearchPositions, audio.size() >= 3 ? audio.size() - 3 : 0));
    constexpr size_t kSlice = 1024;
    std::string scratch;
    size_t framePos = 0;
    bool found = false;
    bool syncAtStart = false;
    for (size_t sliceStart = 0; sliceStart < positions && !found; sliceStart += kSlice) {
        const size_t count = std::min(kSlice, positions - sliceStart);
        std::optional<std::string_view> slice = audio.Peek(sliceStart, count + 3, scratch);
        if (!slice) return AnalyzeResult::NotMpeg;
        if (sliceStart == 0) syncAtStart = IsFrameSync(Bytes(*slice));
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* at = Bytes(*slice) + i;
            // Junk before the audio may hold a sync pattern: only a Layer III frame followed by
            // the next one counts.
            if (!IsFrameSync(at) || DecodeMpegHeader(at).layer != 3) continue;
            unsigned char header[4];
            std::memcpy(header, at, sizeof header);
            if (FollowedByFrame(audio, sliceStart + i, searchEnd, header)) {
                framePos = sliceStart + i;
                found = true;
                break;
            }
            // Looking at the next header may have read elsewhere: the slice is looked up again.
            slice = audio.Peek(sliceStart, count + 3, scratch);
            if (!slice) return AnalyzeResult::NotMpeg;
        }
    }
    // Otherwise a lone frame (or another layer) right at the start of the audio.
    if (!found && !syncAtStart) return AnalyzeResult::NotMpeg;

    // The frame header and what follows it as far as a VBR header can reach.
    constexpr size_t kFrameHeadBytes = std::max<size_t>(4 + 2 + kSideInfoMpeg1 + kXingBytes, kVbriOffset + kVbriBytes);
    const uint64_t firstFrame = audioStart + framePos;
    const size_t have = size_t(std::min<uint64_t>(kFrameHeadBytes, fileSize - firstFrame));
    unsigned char head[kFrameHeadBytes];
    if (!CopyAt(file, size_t(firstFrame), have, head)) return AnalyzeResult::NotMpeg;
    const char* headChars = reinterpret_cast<const char*>(head);

    const MpegFrameHeader frame = DecodeMpegHeader(head);
    info.mpegVersion = frame.mpegVersion;
    if (frame.layer != 3) return AnalyzeResult::NotMpeg;
    info.bitrate = frame.bitrate;
    info.sampleRate = frame.sampleRate;
    info.channelMode = frame.channelMode;
    info.copyrightBit = frame.copyrightBit;
    info.originalBit = frame.originalBit;

    const size_t xingPos = frame.xingOffset();
    if (xingPos + kXingBytes > have) return AnalyzeResult::NotMpeg;
    std::string_view xing(headChars + xingPos, kXingBytes);
    auto isVbrTag = [](std::string_view b) { return b.substr(0, 4) == "Xing" || b.substr(0, 4) == "Info"; };
    if (!isVbrTag(xing) && frame.hasCrc && xingPos + 2 + kXingBytes <= have) {
        const std::string_view afterCrc(headChars + xingPos + 2, kXingBytes);
        if (isVbrTag(afterCrc)) xing = afterCrc;
    }
    uint32_t frameCount = 0;
    const bool xingHeader = xing.substr(0, 4) == "Xing";
    const bool infoHeader = xing.substr(0, 4) == "Info";
    if (xingHeader) {
        if (id3v2::DecodeBigEndian32(Bytes(xing) + 4) & kXingFrameCountFlag) {
            frameCount = id3v2::DecodeBigEndian32(Bytes(xing) + 8);
        }
    } else if (infoHeader && frame.bitrate == 320) {
        info.infoFrame320 = 1;
    }
    const bool vbriHeader = !xingHeader && !infoHeader && kVbriOffset + kVbriBytes <= have &&
                            std::string_view(headChars + kVbriOffset, 4) == "VBRI";
    if (vbriHeader) frameCount = id3v2::DecodeBigEndian32(head + kVbriOffset + kVbriFrameCountAt);

    info.fileSize = fileSize;
    const uint64_t audioBytes = audioEnd > firstFrame ? audioEnd - firstFrame : 0;
    const unsigned char* firstHeader = head;

    uint64_t seconds = 0;
    if (frameCount != 0 && frame.sampleRate != 0) {
        seconds = uint64_t(frameCount) * frame.samplesPerFrame() / frame.sampleRate;
        info.bitrate = CMp3Info::kVbrBitrate;
    } else if (frame.frameBytes() != 0 && !infoHeader &&
               (xingHeader || vbriHeader || LooksVbr(file, firstFrame, audioEnd, firstHeader))) {
        // A VBR stream whose length no header gives: count its frames.
        const Walk walk = WalkFrames(file, firstFrame, audioEnd, firstHeader, kMaxWalkedFrames);
        uint64_t frames = walk.frames;
        if (!walk.reachedEnd && walk.frames == kMaxWalkedFrames && walk.bytes != 0) {
            frames = frames * audioBytes / walk.bytes;  // the rest at the walked frames' mean size
        }
        seconds = frames * frame.samplesPerFrame() / frame.sampleRate;
        if (walk.bitrateChanged) info.bitrate = CMp3Info::kVbrBitrate;
    } else if (frame.bitrate != 0) {
        seconds = audioBytes * 8 / (uint64_t(frame.bitrate) * 1000);
    }
    info.lengthSeconds = uint32_t(std::min<uint64_t>(seconds, std::numeric_limits<uint32_t>::max()));

    if (level != TagReadLevel::None) {
        info.v1Legacy = info.v2Legacy = uint8_t(LegacyTextOf(legacy, {}));  // for tags yet to be made
        if (tag) {
            info.hasV2 = 1;
            const size_t bodyLength = std::min<uint64_t>(tag->bodySize, fileSize - id3v2::kHeaderSize);
            ReadId3v2Frames(WindowSource(file, id3v2::kHeaderSize, bodyLength), *tag, info, level, legacy);
        }
        if (hasId3v1) ReadId3v1(std::string_view(last128, sizeof last128), info, legacy);
    }
    return AnalyzeResult::Ok;
}

namespace {
std::atomic<text::LegacyCodepage> gLegacyPreference{text::LegacyCodepage::Auto};
}  // namespace

text::LegacyCodepage LegacyCodepageFromSetting(uint8_t value) { return text::LegacyCodepageOfSetting(value); }

void SetLegacyPreference(text::LegacyCodepage legacy) { gLegacyPreference.store(legacy, std::memory_order_relaxed); }

text::LegacyCodepage LegacyPreference() { return gLegacyPreference.load(std::memory_order_relaxed); }

namespace {
thread_local int tBatchDepth = 0;
thread_local bool tBatchReplayed = false;
std::atomic<uint64_t> gBatchNumbers{0};
thread_local uint64_t tBatchNumber = 0;  // the outermost batch's on this thread
thread_local uint64_t tReplayedFor = 0;  // the batch the journals were last replayed for here
}  // namespace

AnalysisBatch::AnalysisBatch() {
    if (tBatchDepth++ == 0) {
        tBatchReplayed = false;
        tBatchNumber = ++gBatchNumbers;
    }
}

AnalysisBatch::AnalysisBatch(uint64_t onBehalfOf) {
    if (tBatchDepth++ == 0) {
        tBatchNumber = onBehalfOf != 0 ? onBehalfOf : ++gBatchNumbers;
        tBatchReplayed = onBehalfOf != 0 && tReplayedFor == onBehalfOf;
    }
}

AnalysisBatch::~AnalysisBatch() {
    if (--tBatchDepth == 0) {
        fileio::FlushClose();
        tBatchNumber = 0;
    }
}

uint64_t AnalysisBatch::Current() { return tBatchDepth > 0 ? tBatchNumber : 0; }

AnalyzeResult AnalyzeFile(CMp3Info& info, const std::string& path, TagReadLevel level,
                          text::LegacyCodepage legacy) {
    info.path = path;
    // A tag change that a killed writer left half-done is undone before anything reads it.
    if (tBatchDepth == 0 || !tBatchReplayed) {
        safefile::ReplayJournals();
        tBatchReplayed = tBatchDepth > 0;
        if (tBatchReplayed) tReplayedFor = tBatchNumber;
    }
    // The open never blocks on a FIFO; only regular files are analysed.
    const int fd = fileio::OpenForReading(path, tBatchDepth > 0);
    if (fd < 0) return AnalyzeResult::OpenFailed;
    struct stat st {};
    AnalyzeResult result = AnalyzeResult::OpenFailed;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        FileSource source(fd, uint64_t(st.st_size));
        result = AnalyzeSource(info, source, level, legacy);
    }
    // Inside a batch the close may go with the next file's first reads.
    fileio::Close(fd, tBatchDepth > 0);
    return result;
}

std::optional<std::vector<TagFrameHead>> ReadTagFrameHeads(const std::string& path,
                                                           const std::function<bool(std::string_view id)>& whole,
                                                           size_t headBytes) {
    const int fd = fileio::OpenForReading(path, false);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { fileio::Close(fd, false); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const FileSource file(fd, uint64_t(st.st_size));
    char first[id3v2::kHeaderSize];
    if (!CopyAt(file, 0, sizeof first, first)) return std::nullopt;
    const std::optional<id3v2::TagHeader> header = id3v2::ParseTagHeader(std::string_view(first, sizeof first));
    if (!header || (header->version != 3 && header->version != 4)) return std::nullopt;
    const WindowSource body(file, id3v2::kHeaderSize,
                            size_t(std::min<uint64_t>(header->bodySize, file.size() - id3v2::kHeaderSize)));
    std::optional<ResyncedSource> resynced;
    const ByteSource* walked = &body;
    if (header->version == 3 && header->unsync()) {
        resynced.emplace(body);
        if (!resynced->ok()) return std::nullopt;
        walked = &*resynced;
    }

    std::vector<TagFrameHead> frames;
    std::string scratch, unsynced;
    id3v2::WalkFrames(*walked, *header, [&](const id3v2::FrameRef& ref) {
        if (id3v2::HasUnsupportedFlags(*header, ref.header)) return false;
        if (ref.header.size == 0) return true;  // not a frame: reads back as padding
        // The frames left here carry no group byte or data-length indicator (those flags
        // cannot be kept); a cut frame is read as far as its head, which per-frame
        // unsynchronisation may have made up to twice as long.
        const bool cut = !whole(ref.header.id) && ref.header.size > 2 * headBytes;
        const std::optional<std::string_view> stored =
            walked->Peek(ref.bodyOffset, cut ? 2 * headBytes : ref.header.size, scratch);
        if (!stored) return false;
        const std::optional<std::string_view> payload = id3v2::FramePayloadView(*header, ref.header, *stored, unsynced);
        if (!payload) return false;
        TagFrameHead& f = frames.emplace_back();
        f.id = ref.header.id;
        f.payload.assign(payload->substr(0, cut ? headBytes : payload->size()));
        f.payloadSize = payload->size();
        if (cut && payload->data() != unsynced.data()) f.payloadSize = ref.header.size;
        if (cut && payload->data() == unsynced.data()) {
            // The size of the re-synchronised payload, counted a block at a time.
            bool afterFF = false;
            f.payloadSize = 0;
            for (size_t at = 0; at < ref.header.size; at += ResyncedSource::kBlockBytes) {
                const std::optional<std::string_view> block = walked->Peek(
                    ref.bodyOffset + at, std::min<size_t>(ResyncedSource::kBlockBytes, ref.header.size - at), scratch);
                if (!block) return false;
                f.payloadSize += ResyncBlock(*block, afterFF, nullptr);
            }
        }
        return true;
    });
    return frames;
}
