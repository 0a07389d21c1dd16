#pragma once
// Byte-level pieces of ID3v2.3/2.4 shared by the tag reader and the tag writer: the tag
// and frame headers, size encodings, unsynchronisation, the frame walk and the decoding
// of text bodies. Everything here works on bytes already in memory or on a ByteSource;
// opening files is the caller's business.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mp3/TextCodec.h"

namespace id3v2 {

inline constexpr size_t kHeaderSize = 10;       // tag header, footer and frame header alike
inline constexpr uint8_t kFlagUnsync = 0x80;    // tag header flags
inline constexpr uint8_t kFlagExtended = 0x40;
inline constexpr uint8_t kFlagFooter = 0x10;    // v2.4 only

inline uint32_t DecodeBigEndian32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// Four bytes of 7 significant bits each, most significant first.
inline uint32_t DecodeSyncsafe(const unsigned char* b) {
    return (uint32_t(b[0] & 0x7F) << 21) | (uint32_t(b[1] & 0x7F) << 14) |
           (uint32_t(b[2] & 0x7F) << 7) | (b[3] & 0x7F);
}

inline void EncodeSyncsafe(uint32_t value, unsigned char* out) {
    out[0] = static_cast<unsigned char>((value >> 21) & 0x7F);
    out[1] = static_cast<unsigned char>((value >> 14) & 0x7F);
    out[2] = static_cast<unsigned char>((value >> 7) & 0x7F);
    out[3] = static_cast<unsigned char>(value & 0x7F);
}

// The 10-byte header at offset 0 of a tagged file:
//   "ID3" VV RR FF SSSS   (VV major version, RR revision, FF flags, SSSS syncsafe body size)
struct TagHeader {
    uint8_t version = 0;    // 2, 3 or 4 (other bytes are read as their nearest version)
    uint8_t revision = 0;
    uint8_t flags = 0;
    uint32_t bodySize = 0;  // bytes after the header, extended header and padding included

    bool unsync() const { return flags & kFlagUnsync; }
    bool extended() const { return flags & kFlagExtended; }
    bool footer() const { return version >= 4 && (flags & kFlagFooter); }
    // Bytes the tag occupies at the start of the file: header, body and footer.
    uint32_t totalSize() const { return uint32_t(kHeaderSize) + bodySize + (footer() ? uint32_t(kHeaderSize) : 0); }
};

// Parses the first 10 bytes of a file; nullopt when they do not start with "ID3".
// Major version 2 and 4 are kept; any other byte reads as 4 when the revision is 1
// and as 3 otherwise.
std::optional<TagHeader> ParseTagHeader(std::string_view first10);

// Length of the extended header at the start of the tag body (0 when the flag is clear),
// from at least the first 4 bytes of the body. v2.3 stores a plain size that excludes its
// own 4 bytes, v2.4 a syncsafe size that includes them. The result is not checked against
// the body's size; callers do that.
size_t ExtendedHeaderLength(const TagHeader& header, std::string_view bodyStart);

class ByteSource;
// Where the frames of a tag body start: after the extended header when the header flag
// marks one and its length ends at a frame header, at padding or at the end of the body;
// at 0 otherwise, since several taggers set the flag without writing an extended header.
size_t FirstFrameOffset(const ByteSource& body, const TagHeader& header);

// Frame header (v2.3 and v2.4):  IIII SSSS ST FM
//   IIII identifier, SSSS size (v2.3 plain big-endian, v2.4 syncsafe), ST status, FM format.
struct FrameHeader {
    std::string id;
    uint32_t size = 0;   // body bytes as stored in the tag (v2.3: in the re-synchronised body)
    uint8_t status = 0;
    uint8_t format = 0;
};

// Four characters from A-Z and 0-9.
bool IsFrameId(std::string_view bytes);

// Zero bytes that must follow the last frame for the walk to take them as padding when a
// frame's size could be read two ways (it then asks which reading lands on a frame or on at
// least this many zeros). A rewrite that keeps bytes after the padding leaves at least this
// much padding before them, so that the new tag reads back the way it was written.
inline constexpr size_t kMinPaddingBeforeKept = 4;

// Random-access bytes of a tag body: the bytes after the 10-byte tag header, up to the end
// of the tag (or of the file, whichever comes first).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t size() const = 0;
    // Reads n bytes at offset into out; false when they are not all available.
    virtual bool ReadAt(size_t offset, size_t n, std::string& out) const = 0;
    // The n bytes at offset, without a copy where the source holds them in memory, else read
    // into scratch; nullopt when they are not all available. The view is good until the next
    // call on the source or the next change of scratch.
    virtual std::optional<std::string_view> Peek(size_t offset, size_t n, std::string& scratch) const {
        if (!ReadAt(offset, n, scratch)) return std::nullopt;
        return std::string_view(scratch);
    }
    // The n bytes at offset when the source keeps them in memory for as long as it lives;
    // nullopt otherwise (nothing is read).
    virtual std::optional<std::string_view> Held(size_t /*offset*/, size_t /*n*/) const { return std::nullopt; }
    // The bytes from offset on that the source has in memory now (empty when none), without
    // reading; good until the next call on the source.
    virtual std::string_view Around(size_t /*offset*/) const { return {}; }
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    size_t size() const override { return bytes_.size(); }
    bool ReadAt(size_t offset, size_t n, std::string& out) const override;
    std::optional<std::string_view> Peek(size_t offset, size_t n, std::string&) const override { return Held(offset, n); }
    std::optional<std::string_view> Held(size_t offset, size_t n) const override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) return std::nullopt;
        return bytes_.substr(offset, n);
    }
    std::string_view Around(size_t offset) const override {
        return offset < bytes_.size() ? bytes_.substr(offset) : std::string_view();
    }

private:
    std::string_view bytes_;
};

// A frame met by WalkFrames: its header, where the header starts in the body, and where
// its stored body starts.
struct FrameRef {
    FrameHeader header;
    size_t headerOffset = 0;
    size_t bodyOffset = 0;
};

// Walks the frames of a tag body (for a v2.3 tag unsynchronised as a whole, the body after
// UndoUnsync). Starts at FirstFrameOffset and stops at padding (a zero byte where an
// identifier would start), at a header that is not a frame identifier, at a frame whose
// body would extend past the body, or when visit returns false. A frame of size 0 (a valid
// identifier without a body, which some players write) is visited and the walk goes on.
// Sizes are read in the version's form; see FrameSize for the tolerated mistakes of other
// taggers.
void WalkFrames(const ByteSource& body, const TagHeader& header,
                const std::function<bool(const FrameRef&)>& visit);

// Size of the frame whose header starts at headerOffset. Some taggers wrote v2.3 sizes in
// syncsafe form and others wrote v2.4 sizes as plain numbers: when the version's reading
// does not land on the next frame, padding or the end of the body and the other reading
// does, the other reading is used.
uint32_t FrameSize(const ByteSource& body, uint8_t version, size_t headerOffset,
                   const unsigned char* sizeBytes);

// Walks the frames of a v2.2 tag body (already re-synchronised):  III SSS  — a three-character
// identifier and a 24-bit big-endian size, no flags. Stops as WalkFrames does. The FrameRef's
// header has status and format 0.
inline constexpr size_t kV22FrameHeaderSize = 6;
void WalkFramesV22(const ByteSource& body, const std::function<bool(const FrameRef&)>& visit);

// Removes every 0x00 that directly follows 0xFF.
std::string UndoUnsync(std::string_view stored);

// Number of stored (unsynchronised) bytes at the start of stored that UndoUnsync turns into
// declaredSize bytes; at most stored.size().
size_t StoredLength(std::string_view stored, size_t declaredSize);

// Format-flag handling of one frame body as stored: strips the grouping byte and the
// data-length indicator and undoes per-frame (v2.4) or tag-wide v2.4 unsynchronisation.
// nullopt for compressed or encrypted frames, whose text cannot be read.
std::optional<std::string> FramePayload(const TagHeader& header, const FrameHeader& frame,
                                        std::string_view stored);
// The same without a copy where nothing is undone: a view into stored, or into unsynced
// when unsynchronisation was undone.
std::optional<std::string_view> FramePayloadView(const TagHeader& header, const FrameHeader& frame,
                                                 std::string_view stored, std::string& unsynced);

// True when the frame's flags are ones the editor cannot preserve: tag alter preservation
// or read-only status, or any format flag (the v2.4 per-frame unsynchronisation flag is
// allowed in a tag whose header marks it unsynchronised).
bool HasUnsupportedFlags(const TagHeader& header, const FrameHeader& frame);

enum class FrameKind { Text, Comment, Url };

// Encoding byte → the CMp3Info::v2Encoding value (0 CP932/ISO-8859-1, 1 UTF-16, 2 UTF-8).
uint8_t EncodingClass(uint8_t encodingByte);

// Decodes a frame payload (encoding byte first) to UTF-8:
//   Text:    encoding, text [terminator, text ...]
//   Comment: encoding, 3 language bytes, description, terminator, text
//   Url:     encoding, description, terminator, URL (ISO-8859-1; UTF-16 from older taggers
//            is recognised)
// Encoding 0 is legacy text in the tag's code page (legacy), 1 UTF-16 with byte-order mark
// (little-endian without one), 2 UTF-16 big-endian (a byte-order mark, if present, is
// honoured), 3 UTF-8; other bytes are read as 1. A text frame with several values (v2.4
// separates them with terminators) gives them joined with " / "; empty values are left out.
// A comment's text ends at its terminator. A description without terminator gives "".
// Sets encodingClass (when not null) for payloads of at least 2 bytes.
inline constexpr std::string_view kValueSeparator = " / ";
std::string ReadFrameText(std::string_view payload, FrameKind kind, uint8_t* encodingClass,
                          text::LegacyText legacy = text::LegacyText::Cp932);

// True when a Comment or Url payload has an empty description (the user's comment, as
// opposed to iTunNORM, iTunSMPB and other tools' data); Text payloads count as empty.
bool HasEmptyDescription(std::string_view payload, FrameKind kind);

// Appends the legacy strings of an encoding-0 payload (description and text values, not
// the URL) to out; nothing for other encodings. The views point into payload.
void CollectLegacyStrings(std::string_view payload, FrameKind kind, std::vector<std::string_view>& out);

}  // namespace id3v2
