#include "mp3/Id3v2Frames.h"

#include "mp3/TextCodec.h"

#include <algorithm>
#include <vector>

namespace id3v2 {
namespace {

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

bool AllZero(std::string_view s) {
    for (char c : s) {
        if (c != 0) return false;
    }
    return true;
}

// True when a frame whose body ends at next leaves the walk on a sound spot: the end of
// the body, padding, or the header of another frame whose size (in either form) fits.
bool LandsOnBoundary(const ByteSource& body, uint64_t next) {
    if (next > body.size()) return false;
    const size_t left = body.size() - size_t(next);
    if (left == 0) return true;
    std::string scratch;
    const std::optional<std::string_view> peeked = body.Peek(size_t(next), std::min<size_t>(kHeaderSize, left), scratch);
    if (!peeked) return false;
    const std::string_view probe = *peeked;
    if (probe[0] == 0) return AllZero(probe.substr(0, std::min<size_t>(kMinPaddingBeforeKept, probe.size())));
    if (probe.size() < kHeaderSize || !IsFrameId(probe)) return false;
    const unsigned char* size = Bytes(probe) + 4;
    const size_t room = left - kHeaderSize;
    return DecodeBigEndian32(size) <= room || DecodeSyncsafe(size) <= room;
}

bool IsUtf16Encoding(uint8_t encoding) { return encoding != 0 && encoding != 3; }

// Position of the terminator of a string starting at data[0]: the first zero byte for the
// single-byte encodings, the first zero code unit (at an even offset) for UTF-16.
size_t FindTerminator(std::string_view data, bool utf16) {
    if (!utf16) return data.find('\0');
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        if (data[i] == 0 && data[i + 1] == 0) return i;
    }
    return std::string_view::npos;
}

std::string_view UpToTerminator(std::string_view data, bool utf16) {
    const size_t end = FindTerminator(data, utf16);
    return end == std::string_view::npos ? data : data.substr(0, end);
}

// UTF-16 string with an optional byte-order mark; without one it is read in
// defaultBigEndian order.
std::string DecodeUtf16String(std::string_view data, bool defaultBigEndian) {
    bool bigEndian = defaultBigEndian;
    if (data.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            bigEndian = false;
            data.remove_prefix(2);
        } else if (b0 == 0xFE && b1 == 0xFF) {
            bigEndian = true;
            data.remove_prefix(2);
        }
    }
    // Some taggers end UTF-16 text with a single zero byte: not a character.
    if (data.size() % 2 == 1 && data.back() == 0) data.remove_suffix(1);
    return text::Utf16ToUtf8(UpToTerminator(data, true), bigEndian);
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string DecodeString(std::string_view data, uint8_t encoding, text::LegacyText legacy) {
    switch (encoding) {
        case 0:
            return text::DecodeLegacy(UpToTerminator(data, false), legacy);
        case 3: {
            std::string_view s = UpToTerminator(data, false);
            // Some taggers start UTF-8 text with a byte-order mark: not a character.
            if (s.substr(0, kUtf8Bom.size()) == kUtf8Bom) s.remove_prefix(kUtf8Bom.size());
            if (text::IsValidUtf8(s)) return std::string(s);
            return text::Utf16ToUtf8(text::Utf8ToUtf16(s, false), false);  // replaces bad bytes
        }
        case 2:
            return DecodeUtf16String(data, true);
        default:
            return DecodeUtf16String(data, false);
    }
}

// A URL is ISO-8859-1 by the standard; some older taggers stored it in UTF-16 like the
// description. Recognised by a byte-order mark or a zero byte in an ASCII character.
bool LooksLikeUtf16(std::string_view url) {
    if (url.size() < 2) return false;
    const auto b0 = static_cast<unsigned char>(url[0]), b1 = static_cast<unsigned char>(url[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) return true;
    return (b0 == 0) != (b1 == 0);
}

// The values of a text body (after the encoding byte), each up to its terminator. A final
// empty value — what a trailing terminator leaves — is not a value.
template <typename Visit>
void ForEachValue(std::string_view data, bool utf16, Visit&& visit) {
    bool any = false;
    while (!data.empty()) {
        const size_t end = FindTerminator(data, utf16);
        if (end == std::string_view::npos) {
            // A UTF-16 text that ends in a single zero byte (some taggers) has no more values.
            if (!(utf16 && data.size() == 1 && data[0] == 0)) visit(data), any = true;
            break;
        }
        visit(data.substr(0, end)), any = true;
        data.remove_prefix(end + (utf16 ? 2 : 1));
    }
    if (!any) visit(std::string_view());
}

// Splits a Comment or Url body (after the encoding byte) into its description and what
// follows the description's terminator; a Comment's 3 language bytes are skipped. False
// when the body is too short or the description has no terminator (description then holds
// what there is).
bool SplitDescription(std::string_view data, FrameKind kind, uint8_t encoding, std::string_view& description,
                      std::string_view& rest) {
    description = rest = std::string_view();
    if (kind == FrameKind::Comment) {
        if (data.size() < 3) return false;
        data.remove_prefix(3);
    }
    const bool utf16 = IsUtf16Encoding(encoding);
    const size_t end = FindTerminator(data, utf16);
    if (end == std::string_view::npos) {
        description = data;
        return false;
    }
    description = data.substr(0, end);
    rest = data.substr(end + (utf16 ? 2 : 1));
    return true;
}

}  // namespace

std::optional<TagHeader> ParseTagHeader(std::string_view first10) {
    if (first10.size() < kHeaderSize || first10.substr(0, 3) != "ID3") return std::nullopt;
    const unsigned char* b = Bytes(first10);
    TagHeader h;
    h.revision = b[4];
    if (b[3] == 2 || b[3] == 4) {
        h.version = b[3];
    } else {
        h.version = b[4] == 1 ? 4 : 3;
    }
    h.flags = b[5];
    h.bodySize = DecodeSyncsafe(b + 6);
    return h;
}

size_t ExtendedHeaderLength(const TagHeader& header, std::string_view bodyStart) {
    if (!header.extended() || header.version < 3) return 0;
    if (bodyStart.size() < 4) return 4;
    if (header.version == 3) return size_t(4) + DecodeBigEndian32(Bytes(bodyStart));
    return std::max<size_t>(4, DecodeSyncsafe(Bytes(bodyStart)));
}

size_t FirstFrameOffset(const ByteSource& body, const TagHeader& header) {
    std::string scratch;
    const std::optional<std::string_view> start = body.Peek(0, std::min<size_t>(kHeaderSize, body.size()), scratch);
    const size_t length = ExtendedHeaderLength(header, start.value_or(std::string_view()));
    if (length == 0 || length == body.size()) return length;
    if (length > body.size()) return 0;
    // The extended header must end where a frame header or the padding begins.
    const std::optional<std::string_view> next = body.Peek(length, std::min<size_t>(4, body.size() - length), scratch);
    if (next && ((*next)[0] == 0 || IsFrameId(*next))) return length;
    return 0;
}

bool IsFrameId(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const char c = bytes[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

bool MemorySource::ReadAt(size_t offset, size_t n, std::string& out) const {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    out.assign(bytes_.substr(offset, n));
    return true;
}

uint32_t FrameSize(const ByteSource& body, uint8_t version, size_t headerOffset,
                   const unsigned char* sizeBytes) {
    const uint32_t plain = DecodeBigEndian32(sizeBytes);
    const uint32_t syncsafe = DecodeSyncsafe(sizeBytes);
    const uint32_t standard = version >= 4 ? syncsafe : plain;
    const uint32_t other = version >= 4 ? plain : syncsafe;
    // A size byte with its top bit set cannot be syncsafe.
    const bool couldBeSyncsafe = ((sizeBytes[0] | sizeBytes[1] | sizeBytes[2] | sizeBytes[3]) & 0x80) == 0;
    if (standard == other || (version < 4 && !couldBeSyncsafe)) return standard;
    const uint64_t start = uint64_t(headerOffset) + kHeaderSize;
    if (LandsOnBoundary(body, start + standard)) return standard;
    if (LandsOnBoundary(body, start + other)) return other;
    return standard;
}

void WalkFrames(const ByteSource& body, const TagHeader& header,
                const std::function<bool(const FrameRef&)>& visit) {
    std::string scratch;
    size_t pos = FirstFrameOffset(body, header);
    FrameRef ref;
    while (pos <= body.size() && body.size() - pos >= kHeaderSize) {
        // A copy of the header: FrameSize may read elsewhere in the body.
        const std::optional<std::string_view> peeked = body.Peek(pos, kHeaderSize, scratch);
        if (!peeked) return;
        char bytes[kHeaderSize];
        peeked->copy(bytes, kHeaderSize);
        const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes);
        if (h[0] == 0) return;  // padding
        // A valid identifier with size 0 is an empty frame (some players write those before
        // the real ones), not the start of padding.
        if (!IsFrameId(std::string_view(bytes, 4))) return;
        ref.header.id.assign(bytes, 4);
        ref.header.size = FrameSize(body, header.version, pos, h + 4);
        ref.header.status = h[8];
        ref.header.format = h[9];
        ref.headerOffset = pos;
        ref.bodyOffset = pos + kHeaderSize;
        if (ref.header.size > body.size() - ref.bodyOffset) return;  // larger than the tag
        if (!visit(ref)) return;
        pos = ref.bodyOffset + ref.header.size;
    }
}

std::string UndoUnsync(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    bool afterFF = false;
    for (char c : stored) {
        if (afterFF && c == 0) {
            afterFF = false;
            continue;
        }
        out += c;
        afterFF = static_cast<unsigned char>(c) == 0xFF;
    }
    return out;
}

size_t StoredLength(std::string_view stored, size_t declaredSize) {
    size_t i = 0, produced = 0;
    bool afterFF = false;
    while (i < stored.size() && produced < declaredSize) {
        const char c = stored[i++];
        if (afterFF && c == 0) {
            afterFF = false;
            continue;
        }
        ++produced;
        afterFF = static_cast<unsigned char>(c) == 0xFF;
    }
    // A zero inserted after a final 0xFF belongs to this run.
    if (afterFF && i < stored.size() && stored[i] == 0) ++i;
    return i;
}

std::optional<std::string> FramePayload(const TagHeader& header, const FrameHeader& frame,
                                        std::string_view stored) {
    std::string unsynced;
    const std::optional<std::string_view> payload = FramePayloadView(header, frame, stored, unsynced);
    if (!payload) return std::nullopt;
    if (payload->data() == unsynced.data()) return unsynced;
    return std::string(*payload);
}

std::optional<std::string_view> FramePayloadView(const TagHeader& header, const FrameHeader& frame,
                                                 std::string_view stored, std::string& unsynced) {
    size_t skip = 0;
    bool unsync = false;
    if (header.version >= 4) {
        if (frame.format & 0x0C) return std::nullopt;  // compressed or encrypted
        if (frame.format & 0x40) skip += 1;            // group identifier
        if (frame.format & 0x01) skip += 4;            // data-length indicator
        unsync = (frame.format & 0x02) || header.unsync();
    } else {
        if (frame.format & 0xC0) return std::nullopt;  // compressed or encrypted
        if (frame.format & 0x20) skip += 1;            // group identifier
    }
    if (skip > stored.size()) return std::string_view();
    stored.remove_prefix(skip);
    if (!unsync) return stored;
    unsynced = UndoUnsync(stored);
    return std::string_view(unsynced);
}

bool HasUnsupportedFlags(const TagHeader& header, const FrameHeader& frame) {
    const uint8_t statusMask = header.version >= 4 ? 0x50 : 0xA0;  // tag alter preservation, read only
    const uint8_t formatMask = header.unsync() ? 0xFD : 0xFF;
    return (frame.status & statusMask) || (frame.format & formatMask);
}

uint8_t EncodingClass(uint8_t encodingByte) {
    if (encodingByte == 0) return 0;
    if (encodingByte == 3) return 2;
    return 1;
}

std::string ReadFrameText(std::string_view payload, FrameKind kind, uint8_t* encodingClass,
                          text::LegacyText legacy) {
    if (payload.size() <= 1) return std::string();
    const auto encoding = static_cast<uint8_t>(payload[0]);
    if (encodingClass) *encodingClass = EncodingClass(encoding);
    std::string_view data = payload.substr(1);
    if (kind == FrameKind::Text) {
        std::string joined;
        ForEachValue(data, IsUtf16Encoding(encoding), [&](std::string_view value) {
            std::string decoded = DecodeString(value, encoding, legacy);
            if (decoded.empty()) return;
            if (joined.empty()) {
                joined = std::move(decoded);
                return;
            }
            joined += kValueSeparator;
            joined += decoded;
        });
        return joined;
    }
    std::string_view description, rest;
    if (!SplitDescription(data, kind, encoding, description, rest)) return std::string();
    if (kind == FrameKind::Comment) return DecodeString(rest, encoding, legacy);
    if (IsUtf16Encoding(encoding) && LooksLikeUtf16(rest)) return DecodeString(rest, encoding, legacy);
    return text::Latin1ToUtf8(UpToTerminator(rest, false));
}

bool HasEmptyDescription(std::string_view payload, FrameKind kind) {
    if (kind == FrameKind::Text) return true;
    if (payload.empty()) return true;
    const auto encoding = static_cast<uint8_t>(payload[0]);
    std::string_view description, rest;
    if (!SplitDescription(payload.substr(1), kind, encoding, description, rest)) return description.empty();
    if (IsUtf16Encoding(encoding)) return DecodeString(description, encoding, text::LegacyText::Ascii).empty();
    return description.empty();
}

void CollectLegacyStrings(std::string_view payload, FrameKind kind, std::vector<std::string_view>& out) {
    if (payload.size() <= 1 || payload[0] != 0) return;
    std::string_view data = payload.substr(1);
    if (kind == FrameKind::Text) {
        ForEachValue(data, false, [&out](std::string_view value) { out.push_back(value); });
        return;
    }
    std::string_view description, rest;
    const bool split = SplitDescription(data, kind, 0, description, rest);
    if (!description.empty()) out.push_back(description);
    if (split && kind == FrameKind::Comment) {
        const size_t end = FindTerminator(rest, false);
        out.push_back(end == std::string_view::npos ? rest : rest.substr(0, end));
    }
}

void WalkFramesV22(const ByteSource& body, const std::function<bool(const FrameRef&)>& visit) {
    std::string bytes;
    size_t pos = 0;
    while (body.size() - pos >= kV22FrameHeaderSize) {
        if (!body.ReadAt(pos, kV22FrameHeaderSize, bytes)) return;
        if (bytes[0] == 0) return;  // padding
        for (size_t i = 0; i < 3; ++i) {
            const char c = bytes[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return;
        }
        const unsigned char* h = Bytes(bytes);
        FrameRef ref;
        ref.header.id.assign(bytes, 0, 3);
        ref.header.size = (uint32_t(h[3]) << 16) | (uint32_t(h[4]) << 8) | h[5];
        ref.headerOffset = pos;
        ref.bodyOffset = pos + kV22FrameHeaderSize;
        // A valid identifier with size 0 is an empty frame, as in v2.3: walk on after it.
        if (ref.header.size > body.size() - ref.bodyOffset) return;
        if (!visit(ref)) return;
        pos = ref.bodyOffset + ref.header.size;
    }
}

}  // namespace id3v2
