#include "mp3/TagRegion.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string_view>

#include "mp3/Id3v2Writer.h"

namespace tagregion {

namespace {

using id3v2::kHeaderSize;

uint32_t BigEndian(std::string_view b) {
    return (uint32_t(uint8_t(b[0])) << 24) | (uint32_t(uint8_t(b[1])) << 16) | (uint32_t(uint8_t(b[2])) << 8) |
           uint32_t(uint8_t(b[3]));
}

// A syncsafe number, or nullopt when a byte has its top bit set.
std::optional<uint32_t> Syncsafe(std::string_view b) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = uint8_t(b[i]);
        if (c & 0x80) return std::nullopt;
        value = (value << 7) | c;
    }
    return value;
}

std::string BigEndianBytes(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = char(uint8_t(value >> (24 - 8 * i)));
    return out;
}

std::optional<uint32_t> FrameSize(std::string_view sizeBytes, uint8_t major) {
    if (major == 3) return BigEndian(sizeBytes);
    return Syncsafe(sizeBytes);
}

std::string FrameSizeBytes(uint32_t value, uint8_t major) {
    return major == 3 ? BigEndianBytes(value) : EncodeSyncsafe(value);
}

// Frames no writer changes, whose bodies may be left in the file.
bool MayLeaveOut(std::string_view id) {
    return id == "APIC" || id == "GEOB" || id == "PRIV";
}

bool IsFrameId(std::string_view id) {
    for (char c : id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Unique to this write, plain ASCII (no 0xFF a rewrite could unsynchronise).
std::string MakeMarker() {
    std::random_device random;
    char hex[40];
    std::snprintf(hex, sizeof hex, "%08x%08x%08x%08x", unsigned(random()), unsigned(random()), unsigned(random()),
                  unsigned(random()));
    return std::string("<left in the file ") + hex + ">";
}

bool Fail(safefile::Report& written) {
    written.failure = safefile::Failure::Io;
    written.error = 0;
    return false;
}

}  // namespace

bool ReadOldTag(int fd, const id3v2::TagHeader& header, OldTagRegion& region) {
    region = OldTagRegion();
    region.fileSize = header.totalSize();
    std::string first;
    if (!safefile::ReadAt(fd, 0, kHeaderSize, first)) return false;
    const uint8_t major = uint8_t(first[3]);
    const uint8_t flags = uint8_t(first[5]);
    const bool lean = region.fileSize > kLeanTagBound && (major == 3 || major == 4) &&
                      !(flags & (id3v2::kFlagUnsync | id3v2::kFlagExtended)) &&
                      !(major == 4 && (flags & id3v2::kFlagFooter));
    if (!lean) return safefile::ReadAt(fd, 0, size_t(region.fileSize), region.bytes);

    // Walks the frame headers (reading ten bytes each) and reads everything but the long
    // bodies; the walk stops where a frame would not be one (padding, a size past the end):
    // the rest is read as it is and left to the writers' own walk.
    const uint64_t end = kHeaderSize + header.bodySize;
    uint64_t pos = kHeaderSize;
    uint64_t readFrom = 0;  // the file's bytes before this are in region.bytes
    uint64_t removed = 0;
    std::string frameHeader;
    std::string chunk;
    while (pos + kHeaderSize <= end) {
        if (!safefile::ReadAt(fd, pos, kHeaderSize, frameHeader)) return false;
        const std::string_view id(frameHeader.data(), 4);
        if (!IsFrameId(id)) break;
        const auto size = FrameSize(std::string_view(frameHeader).substr(4, 4), major);
        if (!size || pos + kHeaderSize + *size > end) break;
        if (MayLeaveOut(id) && frameHeader[9] == 0 && *size > kLeanFrameBound) {
            const uint64_t headEnd = pos + kHeaderSize + kKeptHead;
            if (!safefile::ReadAt(fd, readFrom, size_t(headEnd - readFrom), chunk)) return false;
            LeftOut left;
            left.offset = headEnd;
            left.length = *size - kKeptHead;
            left.marker = MakeMarker();
            const size_t sizeAt = region.bytes.size() + size_t(pos - readFrom) + 4;
            region.bytes += chunk;
            region.bytes.replace(sizeAt, 4, FrameSizeBytes(uint32_t(kKeptHead + left.marker.size()), major));
            region.bytes += left.marker;
            removed += left.length - left.marker.size();
            readFrom = pos + kHeaderSize + *size;
            region.leftOut.push_back(std::move(left));
        }
        pos += kHeaderSize + *size;
    }
    if (!safefile::ReadAt(fd, readFrom, size_t(region.fileSize - readFrom), chunk)) return false;
    region.bytes += chunk;
    region.bytes.replace(6, 4, EncodeSyncsafe(uint32_t(header.bodySize - removed)));
    return true;
}

bool WriteTagRegion(const std::string& target, int fd, uint64_t fileLength, const OldTagRegion& region,
                    const std::string& newTag, safefile::Report& written, uint64_t* newSize) {
    const uint64_t oldSize = region.fileSize;
    const auto rest = [&](safefile::Sink& sink) { return sink.CopyFrom(fd, oldSize, fileLength - oldSize); };
    if (region.leftOut.empty()) {
        *newSize = newTag.size();
        if (newTag.size() == oldSize) return safefile::ChangeBytes(target, fd, 0, newTag, &written, &region.bytes);
        return safefile::Replace(
            target, [&](safefile::Sink& sink) { return sink.Write(newTag) && rest(sink); }, &written);
    }

    // The new tag's own bytes and the left-out bodies, in file order: a piece with a length
    // is a span of the old file, any other the bytes [at, at + n) of tag.
    struct Piece {
        size_t at = 0;
        size_t n = 0;
        uint64_t from = 0;
        uint64_t length = 0;
    };
    std::string tag = newTag;
    if (tag.size() < kHeaderSize) return Fail(written);
    const uint8_t major = uint8_t(tag[3]);
    const uint8_t flags = uint8_t(tag[5]);
    if ((major != 3 && major != 4) || (flags & (id3v2::kFlagUnsync | id3v2::kFlagExtended | id3v2::kFlagFooter))) {
        return Fail(written);
    }
    std::vector<Piece> pieces;
    size_t cursor = 0;
    uint64_t added = 0;
    for (const LeftOut& left : region.leftOut) {
        const size_t p = tag.find(left.marker, cursor);
        // A frame the edit removed (a replaced cover) takes its marker with it.
        if (p == std::string::npos) {
            if (tag.find(left.marker) != std::string::npos) return Fail(written);
            continue;
        }
        if (tag.find(left.marker, p + 1) != std::string::npos) return Fail(written);
        if (p < cursor + kHeaderSize + kKeptHead) return Fail(written);
        const size_t h = p - kKeptHead - kHeaderSize;
        const auto size = FrameSize(std::string_view(tag).substr(h + 4, 4), major);
        if (!size || *size != kKeptHead + left.marker.size() || tag[h + 9] != 0) return Fail(written);
        const uint64_t trueSize = kKeptHead + left.length;
        if (major == 4 && trueSize > 0x0FFFFFFF) return Fail(written);
        tag.replace(h + 4, 4, FrameSizeBytes(uint32_t(trueSize), major));
        pieces.push_back({cursor, p - cursor, 0, 0});
        pieces.push_back({0, 0, left.offset, left.length});
        cursor = p + left.marker.size();
        added += left.length - left.marker.size();
    }
    pieces.push_back({cursor, tag.size() - cursor, 0, 0});
    const auto body = Syncsafe(std::string_view(tag).substr(6, 4));
    if (!body || *body + added > 0x0FFFFFFF) return Fail(written);
    tag.replace(6, 4, EncodeSyncsafe(uint32_t(*body + added)));
    *newSize = tag.size() + added;

    // Same size and every left-out body at its old offset: only the tag's own bytes can
    // differ, and when those that do lie in one piece they are changed as any tag of the old
    // size is. Differences on both sides of a left-out body need a new file.
    bool spansInPlace = *newSize == oldSize;
    uint64_t dest = 0;
    for (const Piece& piece : pieces) {
        if (piece.length && piece.from != dest) spansInPlace = false;
        dest += piece.length ? piece.length : piece.n;
    }
    if (spansInPlace) {
        const Piece* changedPiece = nullptr;
        uint64_t at = 0;
        size_t first = 0;
        size_t last = 0;
        bool split = false;
        std::string old;
        dest = 0;
        for (const Piece& piece : pieces) {
            if (piece.length) {
                dest += piece.length;
                continue;
            }
            if (!safefile::ReadAt(fd, dest, piece.n, old)) return Fail(written);
            const std::string_view now(tag.data() + piece.at, piece.n);
            size_t a = 0;
            while (a < piece.n && now[a] == old[a]) ++a;
            if (a < piece.n) {
                size_t b = piece.n;
                while (now[b - 1] == old[b - 1]) --b;
                if (changedPiece) split = true;
                changedPiece = &piece;
                at = dest;
                first = a;
                last = b;
            }
            dest += piece.n;
        }
        if (!changedPiece) {
            written = safefile::Report();
            return true;
        }
        if (!split) {
            if (!safefile::ReadAt(fd, at + first, last - first, old)) return Fail(written);
            return safefile::ChangeBytes(target, fd, at + first,
                                         std::string_view(tag).substr(changedPiece->at + first, last - first),
                                         &written, &old);
        }
    }
    return safefile::Replace(
        target,
        [&](safefile::Sink& sink) {
            for (const Piece& piece : pieces) {
                const bool ok = piece.length ? sink.CopyFrom(fd, piece.from, piece.length)
                                             : sink.Write(std::string_view(tag).substr(piece.at, piece.n));
                if (!ok) return false;
            }
            return rest(sink);
        },
        &written);
}

}  // namespace tagregion
