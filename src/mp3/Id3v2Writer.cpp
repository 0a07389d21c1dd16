#include "mp3/Id3v2Writer.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "mp3/Id3v2Frames.h"
#include "mp3/SafeFile.h"
#include "mp3/TagFields.h"
#include "mp3/TagRegion.h"
#include "mp3/TextCodec.h"

namespace {

using id3v2::FrameKind;

using tagfields::FrameSpec;
using tagfields::V2Field;

// Bit of a field in the mask of frames still to be added.
uint16_t PendingBit(const FrameSpec& f) { return uint16_t(1u << unsigned(f.field)); }
constexpr uint16_t kAllFramesMask = (1u << tagfields::kV2FieldCount) - 1;

constexpr uint8_t kEncCp932 = 0, kEncUtf16 = 1, kEncUtf16Be = 2, kEncUtf8 = 3;
constexpr uint8_t kFormatUnsync = 0x02;  // v2.4 frame format flag

bool IsWide(uint8_t encoding) { return encoding == kEncUtf16 || encoding == kEncUtf16Be; }

std::string Terminator(uint8_t encoding) { return IsWide(encoding) ? std::string(2, '\0') : std::string(1, '\0'); }

// A text in the given encoding, without terminator; UTF-16 with byte-order mark carries it.
std::string EncodeText(std::string_view utf8, uint8_t encoding) {
    switch (encoding) {
        case kEncCp932: return text::Utf8ToCp932Lossy(utf8);
        case kEncUtf16: return "\xFF\xFE" + text::Utf8ToUtf16(utf8, false);
        case kEncUtf16Be: return text::Utf8ToUtf16(utf8, true);
        default: return std::string(utf8);
    }
}

// A description as stored in an old frame body (terminator not included) brought into a
// new encoding; only used when an encoding-0 frame moves to Unicode.
std::string ReencodeDescription(std::string_view legacyBytes, text::LegacyText legacy, uint8_t encoding) {
    return EncodeText(text::DecodeLegacy(legacyBytes, legacy), encoding);
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Legacy bytes for an edited encoding-0 frame in an "ANSI" mode: in the tag's own code page
// (Windows-1252 for a Western tag, a forced code page, CP932 otherwise), so that one tag
// never mixes code pages. False when the text has no form there, or when the tag's legacy
// text is UTF-8 (which encoding 0 does not allow): the frame then moves to Unicode.
bool EncodeInTagCodepage(std::string_view utf8, text::LegacyText legacy, std::string& out) {
    if (legacy == text::LegacyText::Utf8) return false;
    return text::EncodeLegacy(utf8, legacy, out);  // Ascii encodes as CP932
}

// Length of the description at the start of data, and whether its terminator was found.
// Encodings 1 and 2 end at the first 00 00 that starts an even number of bytes in.
size_t DescriptionLength(std::string_view data, uint8_t encoding, bool& terminated) {
    terminated = true;
    if (IsWide(encoding) || encoding > kEncUtf8) {
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            if (data[i] == '\0' && data[i + 1] == '\0') return i;
        }
    } else {
        size_t zero = data.find('\0');
        if (zero != std::string_view::npos) return zero;
    }
    terminated = false;
    return data.size();
}

// URLs are ISO-8859-1: code points up to U+00FF become their byte, everything else (and
// bytes that are not UTF-8) is percent-encoded byte by byte.
std::string EncodeUrl(std::string_view utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : (c >= 0xC0) ? 2 : 1;
        if (len == 1 || i + len > utf8.size() || !text::IsValidUtf8(utf8.substr(i, len))) len = 1;
        if (len == 2 && c <= 0xC3) {  // U+0080 .. U+00FF
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            for (size_t k = 0; k < len; ++k) {
                unsigned char b = static_cast<unsigned char>(utf8[i + k]);
                out += '%';
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
        }
        i += len;
    }
    return out;
}

std::string EncodeBigEndian(uint32_t value) {
    std::string out(4, '\0');
    out[0] = static_cast<char>(value >> 24);
    out[1] = static_cast<char>(value >> 16);
    out[2] = static_cast<char>(value >> 8);
    out[3] = static_cast<char>(value);
    return out;
}

// The payload an absent frame is taken to have when it is added: the encoding byte, for
// COMM the language "eng", and an empty description.
std::string EmptyPayload(FrameKind kind, uint8_t encoding) {
    std::string payload(1, static_cast<char>(encoding));
    if (kind == FrameKind::Comment) payload += "eng";
    if (kind != FrameKind::Text) {
        if (encoding == kEncUtf16) payload += "\xFF\xFE";
        payload += Terminator(encoding);
    }
    return payload;
}

struct TagShape {
    uint8_t version;
    bool tagUnsync;          // header flag 0x80
    bool unicodeMode;        // modes 1, 3, 4: edited legacy text that is not ASCII moves to Unicode
    text::LegacyText legacy; // code page of the tag's encoding-0 text
};

// The Unicode encoding an encoding-0 frame moves to: UTF-8 where the version has it.
uint8_t UnicodeEncoding(uint8_t version) { return version >= 4 ? kEncUtf8 : kEncUtf16; }

// A whole frame (header and body as stored) with a new text, from the old frame's payload.
std::string RewriteFrame(const TagShape& shape, std::string_view id, uint8_t status, uint8_t format,
                         std::string_view payload, FrameKind kind, std::string_view text) {
    uint8_t encoding = payload.empty() ? kEncCp932 : static_cast<uint8_t>(payload[0]);
    std::string_view rest = payload.empty() ? std::string_view() : payload.substr(1);

    std::string language;
    if (kind == FrameKind::Comment) {
        language = std::string(rest.substr(0, 3));
        if (language.size() < 3) language = "eng";
        rest = rest.size() >= 3 ? rest.substr(3) : std::string_view();
    }
    std::string_view description;
    if (kind != FrameKind::Text) {
        bool terminated = false;
        description = rest.substr(0, DescriptionLength(rest, encoding, terminated));
    }

    uint8_t newEncoding = encoding;
    std::string newDescription(description);
    std::string legacyText;  // the text's bytes when it stays in encoding 0
    if (encoding > kEncUtf8) {
        newEncoding = kEncUtf16;  // read as UTF-16 with byte-order mark; written as such
    } else if (encoding == kEncCp932 && kind != FrameKind::Url) {
        const bool staysLegacy = IsAscii(text) ? (legacyText = std::string(text), true)
                                               : !shape.unicodeMode && EncodeInTagCodepage(text, shape.legacy, legacyText);
        if (!staysLegacy) {
            newEncoding = UnicodeEncoding(shape.version);
            newDescription = ReencodeDescription(description, shape.legacy, newEncoding);
        }
    }

    std::string body(1, static_cast<char>(newEncoding));
    body += language;
    if (kind != FrameKind::Text) {
        body += newDescription;
        body += Terminator(newEncoding);
    }
    if (kind == FrameKind::Url) {
        body += EncodeUrl(text);
    } else {
        body += newEncoding == kEncCp932 ? legacyText : EncodeText(text, newEncoding);
        body += Terminator(newEncoding);
    }

    std::string frame(id);
    if (shape.version >= 4) {
        if (shape.tagUnsync) format |= kFormatUnsync;
        if (format & kFormatUnsync) body = UnsyncCopy(body);
        frame += EncodeSyncsafe(static_cast<uint32_t>(body.size()));
    } else {
        frame += EncodeBigEndian(static_cast<uint32_t>(body.size()));
    }
    frame += static_cast<char>(status);
    frame += static_cast<char>(format);
    frame += body;
    return frame;
}

// Encoding byte for frames added to an existing tag, from the encoding its frames use.
uint8_t EncodingForAddedFrames(const CMp3Info& fields, uint8_t version) {
    if (fields.v2Encoding == 1) return kEncUtf16;
    if (fields.v2Encoding == 2) return version >= 4 ? kEncUtf8 : kEncUtf16;
    return kEncCp932;
}

// What follows the frames of a tag body in plain form, the last frame ending at end. The walk
// must account for every byte: after the frames comes padding (zeros from its first byte on)
// or nothing. A frame the walk could not pass (a size past the end of the tag, a header that
// is no frame identifier) is never dropped or rewritten: the tag is refused. Padding that
// holds other bytes (a tag size that reaches into the audio, another tool's leftovers) keeps
// them where they are; a tag unsynchronised as a whole cannot (unsynchronising the new tag
// would change them).
OldTagRoom RoomAfterFrames(const id3v2::TagHeader& header, std::string_view plain, size_t end) {
    OldTagRoom room;
    if (end < plain.size() && plain[end] != '\0') {
        room.status = Id3v2WriteResult::UnreadableTag;
        return room;
    }
    const std::string_view tail = plain.substr(std::min(end, plain.size()));
    const size_t zeros = tail.find_first_not_of('\0');
    if (zeros == std::string_view::npos) return room;
    if (header.version == 3 && header.unsync()) {
        room.status = Id3v2WriteResult::TailNotPadding;
        return room;
    }
    room.keptAt = id3v2::kHeaderSize + end + zeros;
    return room;
}

}  // namespace

OldTagRoom ExamineOldTag(std::string_view oldTag) {
    OldTagRoom room;
    room.status = Id3v2WriteResult::Failed;
    const auto header = id3v2::ParseTagHeader(oldTag.substr(0, std::min(oldTag.size(), id3v2::kHeaderSize)));
    if (!header || (header->version != 3 && header->version != 4)) return room;
    std::string_view stored = oldTag.substr(id3v2::kHeaderSize);
    if (stored.size() > header->bodySize) stored = stored.substr(0, header->bodySize);
    const std::string plain =
        (header->version == 3 && header->unsync()) ? id3v2::UndoUnsync(stored) : std::string(stored);
    const id3v2::MemorySource source(plain);
    size_t end = id3v2::FirstFrameOffset(source, *header);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        end = ref.bodyOffset + ref.header.size;
        return true;
    });
    return RoomAfterFrames(*header, plain, std::min(end, plain.size()));
}

std::string EncodeSyncsafe(uint32_t value) {
    std::string out(4, '\0');
    id3v2::EncodeSyncsafe(value, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

size_t UnsyncInsertCount(std::string_view plain) {
    size_t count = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != 0xFF) continue;
        if (i + 1 == plain.size()) {
            ++count;
        } else {
            unsigned char next = static_cast<unsigned char>(plain[i + 1]);
            if (next == 0x00 || (next & 0xE0) == 0xE0) ++count;
        }
    }
    return count;
}

std::string UnsyncCopy(std::string_view plain) {
    std::string out;
    out.reserve(plain.size() + UnsyncInsertCount(plain));
    for (size_t i = 0; i < plain.size(); ++i) {
        out += plain[i];
        if (static_cast<unsigned char>(plain[i]) != 0xFF) continue;
        if (i + 1 == plain.size()) {
            out += '\0';
        } else {
            unsigned char next = static_cast<unsigned char>(plain[i + 1]);
            if (next == 0x00 || (next & 0xE0) == 0xE0) out += '\0';
        }
    }
    return out;
}

std::string NewTagSkeleton(Id3v2WriteMode mode, bool unsync) {
    const uint8_t version = (mode == Id3v2WriteMode::V23 || mode == Id3v2WriteMode::V23Utf16) ? 3 : 4;
    const uint8_t encoding = (mode == Id3v2WriteMode::V23Utf16 || mode == Id3v2WriteMode::V24Utf16) ? kEncUtf16
                             : mode == Id3v2WriteMode::V24Utf8                                      ? kEncUtf8
                                                                                                    : kEncCp932;
    std::string frames;
    for (const auto& k : tagfields::kFrames) {
        if (std::string_view(k.id) == (version >= 4 ? "TYER" : "TDRC")) continue;
        std::string body = EmptyPayload(k.kind, encoding);
        uint8_t format = 0;
        std::string stored = body;
        if (version >= 4 && unsync) {
            format = kFormatUnsync;
            stored = UnsyncCopy(body);
        }
        frames += k.id;
        frames += version >= 4 ? EncodeSyncsafe(static_cast<uint32_t>(stored.size()))
                               : EncodeBigEndian(static_cast<uint32_t>(body.size()));
        frames += '\0';
        frames += static_cast<char>(format);
        frames += stored;
    }
    if (version == 3 && unsync) frames = UnsyncCopy(frames);

    std::string tag = "ID3";
    tag += static_cast<char>(version);
    tag += '\0';
    tag += static_cast<char>(unsync ? id3v2::kFlagUnsync : 0);
    tag += EncodeSyncsafe(static_cast<uint32_t>(frames.size()));
    return tag + frames;
}

bool IsUnicodeMode(Id3v2WriteMode mode) {
    return mode == Id3v2WriteMode::V23Utf16 || mode == Id3v2WriteMode::V24Utf16 || mode == Id3v2WriteMode::V24Utf8;
}

std::optional<std::string> RenderId3v2(std::string_view oldTag, const CMp3Info& fields, bool allowInPlace,
                                       tagfields::FieldMask changed, Id3v2WriteMode mode,
                                       Id3v2WriteResult* refusal) {
    if (refusal) *refusal = Id3v2WriteResult::Failed;
    const auto refuse = [refusal](Id3v2WriteResult why) -> std::optional<std::string> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (oldTag.size() < id3v2::kHeaderSize) return std::nullopt;
    auto header = id3v2::ParseTagHeader(oldTag.substr(0, id3v2::kHeaderSize));
    const uint8_t rawVersion = static_cast<uint8_t>(oldTag[3]);
    if (!header || (rawVersion != 3 && rawVersion != 4)) return std::nullopt;

    const TagShape shape{rawVersion, header->unsync(), IsUnicodeMode(mode), text::LegacyText(fields.v2Legacy)};
    std::string_view stored = oldTag.substr(id3v2::kHeaderSize);
    if (stored.size() > header->bodySize) stored = stored.substr(0, header->bodySize);
    // A v2.3 tag unsynchronised as a whole is worked on in its plain form.
    const std::string plain = (shape.version == 3 && shape.tagUnsync) ? id3v2::UndoUnsync(stored)
                                                                        : std::string(stored);

    struct Frame {
        id3v2::FrameRef ref;
        const FrameSpec* spec;          // nullptr: a frame this writer does not show
        std::optional<std::string> payload;  // of shown frames
    };
    std::vector<Frame> frames;
    id3v2::MemorySource source(plain);
    id3v2::WalkFrames(source, *header, [&](const id3v2::FrameRef& ref) {
        frames.push_back({ref, tagfields::FindFrame(ref.header.id, shape.version), std::nullopt});
        return true;
    });

    // The frame an edit of the comment or the URL changes is the one the reader shows when
    // there is one with an empty description: the last such. Frames with other descriptions
    // (iTunNORM, iTunSMPB, other tools' data) are never changed; without an empty-description
    // frame, a new one is added.
    std::array<size_t, tagfields::kV2FieldCount> target;
    target.fill(SIZE_MAX);
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame& f = frames[i];
        if (id3v2::HasUnsupportedFlags(*header, f.ref.header)) return std::nullopt;
        if (!f.spec || !(changed & tagfields::Bit(f.spec->field))) continue;
        const size_t frameEnd = f.ref.bodyOffset + f.ref.header.size;
        f.payload = id3v2::FramePayload(*header, f.ref.header,
                                        std::string_view(plain).substr(f.ref.bodyOffset, frameEnd - f.ref.bodyOffset));
        if (!f.payload) return std::nullopt;
        if (f.spec->kind == FrameKind::Text || id3v2::HasEmptyDescription(*f.payload, f.spec->kind)) {
            target[size_t(f.spec->field)] = i;
        }
    }

    const size_t end = std::min(plain.size(), frames.empty() ? id3v2::FirstFrameOffset(source, *header)
                                                             : frames.back().ref.bodyOffset + frames.back().ref.header.size);
    const OldTagRoom room = RoomAfterFrames(*header, plain, end);
    if (room.status != Id3v2WriteResult::Ok) return refuse(room.status);
    // Bytes to keep in place need the tag to keep its size.
    if (room.keptAt != 0 && !allowInPlace) return refuse(Id3v2WriteResult::TailNotPadding);
    const std::string_view tail = std::string_view(plain).substr(end);

    std::string out;  // frames in plain form (v2.3) or as stored (v2.4)
    uint16_t pending = kAllFramesMask;
    // An edited text field is written as one frame of each identifier it had: the first is
    // rewritten (it shows the joined values of all of them), the others are left out.
    std::array<bool, tagfields::kFrames.size()> rewritten{};
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const id3v2::FrameRef& ref = f.ref;
        const size_t frameEnd = ref.bodyOffset + ref.header.size;
        std::string_view whole = std::string_view(plain).substr(ref.headerOffset, frameEnd - ref.headerOffset);
        const bool rewrite = f.spec && f.payload &&
                             (f.spec->kind == FrameKind::Text || target[size_t(f.spec->field)] == i);
        if (rewrite && f.spec->kind == FrameKind::Text) {
            bool& done = rewritten[size_t(f.spec - tagfields::kFrames.data())];
            if (done) continue;
            done = true;
        }
        if (!rewrite) {
            // Copied as it is, except that a size field in the other version's form (some
            // taggers wrote v2.3 sizes syncsafe, others v2.4 sizes plain) is written in this
            // version's standard form; a standard size field stays byte for byte the same.
            out += whole.substr(0, 4);
            out += shape.version >= 4 ? EncodeSyncsafe(ref.header.size) : EncodeBigEndian(ref.header.size);
            out += whole.substr(8);
            if (f.spec && f.spec->kind == FrameKind::Text) pending &= static_cast<uint16_t>(~PendingBit(*f.spec));
            continue;
        }
        out += RewriteFrame(shape, ref.header.id, ref.header.status, ref.header.format, *f.payload, f.spec->kind,
                            fields.*tagfields::Member(f.spec->field));
        pending &= static_cast<uint16_t>(~PendingBit(*f.spec));
    }

    // Edited fields without a frame of their own get one, unless the new text is empty.
    const uint8_t addedEncoding = EncodingForAddedFrames(fields, shape.version);
    for (const auto& k : tagfields::kFrames) {
        if (!(pending & PendingBit(k)) || !(changed & tagfields::Bit(k.field))) continue;
        if (k.field == V2Field::Year && std::string_view(k.id) != (shape.version >= 4 ? "TDRC" : "TYER")) continue;
        const std::string& text = fields.*tagfields::Member(k.field);
        if (text.empty()) continue;
        out += RewriteFrame(shape, k.id, 0, 0, EmptyPayload(k.kind, addedEncoding), k.kind, text);
        pending &= static_cast<uint16_t>(~PendingBit(k));
    }

    if (shape.version == 3 && shape.tagUnsync) out = UnsyncCopy(out);

    const size_t used = id3v2::kHeaderSize + out.size();
    if (room.keptAt != 0) {
        // Padding before the kept bytes that readers recognise as such (see
        // id3v2::kMinPaddingBeforeKept), or they would read as a frame.
        if (used + id3v2::kMinPaddingBeforeKept > room.keptAt) return refuse(Id3v2WriteResult::TailNotPadding);
        out.resize(room.keptAt - id3v2::kHeaderSize, '\0');
        out += std::string_view(plain).substr(room.keptAt - id3v2::kHeaderSize);
    }
    size_t total;
    if (allowInPlace && used <= oldTag.size()) {
        total = oldTag.size();
    } else {
        total = used + (tail.empty() ? 10 : tail.size());
    }
    if (total - id3v2::kHeaderSize > 0x0FFFFFFF) return std::nullopt;

    std::string tag = "ID3";
    tag += static_cast<char>(shape.version);
    tag += static_cast<char>(header->revision);
    tag += static_cast<char>(header->flags & ~(id3v2::kFlagExtended | id3v2::kFlagFooter));
    tag += EncodeSyncsafe(static_cast<uint32_t>(total - id3v2::kHeaderSize));
    tag += out;
    tag.resize(total, '\0');
    return tag;
}

Id3v2WriteResult WriteId3v2(CMp3Info& info, bool deleteTag, Id3v2WriteMode mode, bool unsync,
                            tagfields::FieldMask changed, bool replaceV22, safefile::Report* report) {
    const auto failed = deleteTag ? Id3v2WriteResult::DeleteFailed : Id3v2WriteResult::Failed;
    safefile::Report localReport;
    safefile::Report& written = report ? *report : localReport;
    written = safefile::Report();
    // A write that could not make its new file beside the target says so.
    const auto writeFailed = [&] {
        return written.failure == safefile::Failure::FolderNotWritable ? Id3v2WriteResult::FolderNotWritable : failed;
    };
    try {
        if (!deleteTag && ((info.v2Version == 2 && !replaceV22) || info.v2UnsupportedFlags)) return failed;
        const std::string target = safefile::ResolveTarget(info.path);
        if (target.empty()) return failed;
        safefile::Fd fd = safefile::OpenForUpdate(target);
        if (!fd.valid()) return failed;
        struct stat st;
        if (fstat(fd.get(), &st) != 0) return failed;
        const uint64_t length = static_cast<uint64_t>(st.st_size);

        std::optional<id3v2::TagHeader> header;
        std::string first;
        if (length >= id3v2::kHeaderSize) {
            if (!safefile::ReadAt(fd.get(), 0, id3v2::kHeaderSize, first)) return failed;
            header = id3v2::ParseTagHeader(first);
        }
        const uint64_t oldSize = header ? header->totalSize() : 0;
        if (oldSize > length) return failed;  // a tag that claims more than the file holds

        if (deleteTag) {
            if (header) {
                const int source = fd.get();
                bool ok = safefile::Replace(
                    target, [&](safefile::Sink& sink) { return sink.CopyFrom(source, oldSize, length - oldSize); },
                    &written);
                if (!ok) return writeFailed();
            }
            info.v2TagSize = 0;
            info.v2Version = 0;
            info.v2Unsync = 0;
            info.hasV2 = 0;
            info.fileSize = length - oldSize;
            return Id3v2WriteResult::Ok;
        }

        // A v2.2 tag is replaced whole by a new tag of the mode carrying every field.
        const bool keepOld = header && header->version != 2;
        if (header && !keepOld && !replaceV22) return failed;
        // An old tag's huge pictures stay in the file and are copied into the new one in
        // pieces (see TagRegion.h).
        tagregion::OldTagRegion old;
        if (keepOld) {
            if (!tagregion::ReadOldTag(fd.get(), *header, old)) return failed;
        } else {
            old.bytes = NewTagSkeleton(mode, unsync);
            changed = tagfields::kAllV2Fields;
        }
        const std::string& oldTag = old.bytes;
        Id3v2WriteResult refusal = Id3v2WriteResult::Failed;
        auto tag = RenderId3v2(oldTag, info, keepOld, changed, mode, &refusal);
        if (!tag) return refusal;

        // A tag of the old size changes only the bytes that differ, in place where that is
        // crash-safe (see SafeFile.h); any other tag means a new file.
        uint64_t newSize = tag->size();
        if (keepOld) {
            if (!tagregion::WriteTagRegion(target, fd.get(), length, old, *tag, written, &newSize)) return writeFailed();
        } else {
            const int source = fd.get();
            bool ok = safefile::Replace(
                target,
                [&](safefile::Sink& sink) { return sink.Write(*tag) && sink.CopyFrom(source, oldSize, length - oldSize); },
                &written);
            if (!ok) return writeFailed();
        }
        info.v2TagSize = static_cast<uint32_t>(newSize);
        info.v2Version = static_cast<uint8_t>((*tag)[3]);
        info.v2Unsync = (static_cast<uint8_t>((*tag)[5]) & id3v2::kFlagUnsync) ? 1 : 0;
        info.hasV2 = 1;
        info.fileSize = length - oldSize + newSize;
        return Id3v2WriteResult::Ok;
    } catch (const std::bad_alloc&) {
        return failed;
    }
}
