/*
 * Builds the 128-byte ID3v1 tag from a record's texts and writes it to, or cuts it from, the end
 * of a file. WriteId3v1 opens the resolved file and looks for "TAG" in its last 128 bytes. It then
 * either truncates those bytes or hands RenderId3v1's bytes to safefile::ChangeBytes at the tag's
 * offset. RenderId3v1 starts from the old tag's bytes and replaces only the fields in the change
 * mask. ChooseV1Codepage picks one code page for the whole tag, and FieldsToEncode adds fields to
 * the mask when that page differs from the tag's.
 */
#include "mp3/Id3v1Writer.h"

#include <sys/stat.h>

#include "mp3/SafeFile.h"
#include "mp3/TextCodec.h"

namespace {

// A byte in these ranges begins a two-byte CP932 character.
bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string FormatV1Field(std::string_view bytes, size_t width, text::LegacyText kind) {
    size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    std::string field = text::CutLegacy(bytes, width, kind);
    field.resize(width, ' ');
    return field;
}

std::string FormatV1Field(std::string_view cp932, size_t width) {
    size_t zero = cp932.find('\0');
    if (zero != std::string_view::npos) cp932 = cp932.substr(0, zero);
    size_t take = 0;
    // Walk whole characters so that a trail byte is never mistaken for a lead byte.
    while (take < cp932.size()) {
        // Example: width 30 with 29 single bytes and then a lead byte. take reaches 29, the lead
        // needs 2 bytes (31 > 30), so the loop stops and the field is 29 bytes plus one space.
        size_t len = IsCp932Lead(static_cast<unsigned char>(cp932[take])) ? 2 : 1;
        if (take + len > width) break;
        take += len;
    }
    // Example: text "AB" followed by a lone lead byte, width 30. take goes 1, 2, then 4, which is
    // past the size of 3, so it is cut back to 3.
    if (take > cp932.size()) take = cp932.size();  // a lead byte at the very end of the text
    std::string field(cp932.substr(0, take));
    field.resize(width, ' ');
    return field;
}

std::string FormatV1Comment(std::string_view bytes, uint8_t track, text::LegacyText kind) {
    size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
    // Example: a 28-byte comment gets the ID3v1.1 form with the track. A 29-byte comment fills all
    // 30 bytes and the track number is lost.
    if (bytes.size() <= 28) {
        std::string field = FormatV1Field(bytes, 28, kind);
        field += '\0';
        field += static_cast<char>(track);
        return field;
    }
    return FormatV1Field(bytes, 30, kind);
}

std::string FormatV1Comment(std::string_view cp932, uint8_t track) {
    return FormatV1Comment(cp932, track, text::LegacyText::Cp932);
}

V1Text EncodeV1Text(std::string_view utf8, text::LegacyText kind) {
    V1Text out;
    // The returned kind is what FormatV1Field later cuts by, so ASCII text is cut as CP932.
    out.kind = kind == text::LegacyText::Ascii ? text::LegacyText::Cp932 : kind;
    text::EncodeLegacy(utf8, out.kind, out.bytes);
    return out;
}

namespace {

using tagfields::Bit;
using tagfields::V1Field;

// One entry per text field: the record member holding its UTF-8, and the field's byte offset and
// width in the tag. Track and genre are written separately.
struct TextField {
    V1Field field;
    const std::string CMp3Info::*member;
    size_t offset, width;
};
constexpr TextField kTexts[] = {
    {V1Field::Title, &CMp3Info::v1Title, 3, 30},
    {V1Field::Artist, &CMp3Info::v1Artist, 33, 30},
    {V1Field::Album, &CMp3Info::v1Album, 63, 30},
    {V1Field::Year, &CMp3Info::v1Year, 93, 4},
    {V1Field::Comment, &CMp3Info::v1Comment, 97, 30},
};

// How many of the tag's texts the code page cannot hold.
size_t FieldsWithoutForm(const CMp3Info& info, text::LegacyText kind) {
    std::string ignored;
    size_t count = 0;
    // EncodeLegacy gives false when some character has no form in kind; the encoded bytes are
    // thrown away.
    for (const TextField& t : kTexts) count += text::EncodeLegacy(info.*t.member, kind, ignored) ? 0 : 1;
    return count;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The fields whose bytes change: the edited ones, and every non-ASCII one when the tag's code
// page changes (their old bytes would read wrong in the new one).
tagfields::FieldMask FieldsToEncode(const CMp3Info& info, tagfields::FieldMask changed, text::LegacyText kind) {
    const auto tagKind = text::LegacyText(info.v1Legacy);
    // Bytes stay valid when the page is unchanged, or when an ASCII tag moves to a legacy page.
    // Moving to UTF-8 rewrites every non-ASCII field.
    const bool sameBytes = kind == tagKind || (tagKind == text::LegacyText::Ascii && kind != text::LegacyText::Utf8);
    if (sameBytes) return changed;
    for (const TextField& t : kTexts) {
        if (!IsAscii(info.*t.member)) changed |= Bit(t.field);
    }
    return changed;
}

}  // namespace

text::LegacyText ChooseV1Codepage(const CMp3Info& info) {
    using K = text::LegacyText;
    const auto tagKind = K(info.v1Legacy);
    // Values from kFirstNamedCodepage on, and UTF-8, are kept as the tag has them.
    if (tagKind == K::Utf8 || uint8_t(tagKind) >= text::kFirstNamedCodepage) return tagKind;
    // Windows-1252 unless the tag holds Japanese (then CP932, the code page of its old text);
    // the other one when only it holds every text; else the one that loses fewer fields.
    const K first = tagKind == K::Cp932 ? K::Cp932 : K::Windows1252;
    const K second = first == K::Cp932 ? K::Windows1252 : K::Cp932;
    // A tie keeps first. Example: a tag that is not CP932 with texts CP932 holds fully but
    // Windows-1252 loses 2 of: 0 < 2 picks CP932.
    return FieldsWithoutForm(info, second) < FieldsWithoutForm(info, first) ? second : first;
}

tagfields::FieldMask V1FieldsWithoutForm(const CMp3Info& info, tagfields::FieldMask changed) {
    const text::LegacyText kind = ChooseV1Codepage(info);
    changed = FieldsToEncode(info, changed, kind);
    tagfields::FieldMask lost = 0;
    std::string ignored;
    for (const TextField& t : kTexts) {
        if ((changed & Bit(t.field)) && !text::EncodeLegacy(info.*t.member, kind, ignored)) lost |= Bit(t.field);
    }
    return lost;
}

std::string RenderId3v1(const CMp3Info& info, std::string_view old128, tagfields::FieldMask changed) {
    const bool hasOld = old128.size() == kId3v1Size && old128.substr(0, 3) == "TAG";
    // Without a valid old tag, every field, genre and track included, comes from info.
    if (!hasOld) changed = tagfields::kAllV1Fields;
    const text::LegacyText kind = ChooseV1Codepage(info);
    changed = FieldsToEncode(info, changed, kind);
    // A new tag is "TAG" followed by 125 zero bytes, so unset fields are zero.
    std::string tag = hasOld ? std::string(old128) : std::string("TAG") + std::string(kId3v1Size - 3, '\0');

    for (const auto& t : kTexts) {
        // The comment is skipped here because it shares its 30 bytes with the track.
        if (t.field == V1Field::Comment || !(changed & Bit(t.field))) continue;
        const V1Text encoded = EncodeV1Text(info.*t.member, kind);
        tag.replace(t.offset, t.width, FormatV1Field(encoded.bytes, t.width, encoded.kind));
    }

    if (changed & (Bit(V1Field::Comment) | Bit(V1Field::Track))) {
        // The comment and the track share the last 30 bytes: an unchanged comment keeps its
        // bytes (without their padding), an unchanged track its number.
        V1Text comment;
        uint8_t track = info.v1Track;
        // A zero at byte 125 marks the ID3v1.1 form, with the track at byte 126.
        const bool oldV11 = hasOld && old128[125] == 0;
        if (changed & Bit(V1Field::Comment)) {
            comment = EncodeV1Text(info.v1Comment, kind);
        } else {
            std::string_view oldComment = old128.substr(97, oldV11 ? 28 : 30);
            // Trailing spaces and zeros are trimmed so FormatV1Comment pads the text again and
            // picks the form anew. For example, "hi" plus 28 spaces in a plain tag becomes "hi"
            // and gets the ID3v1.1 form with the track.
            const size_t end = oldComment.find_last_not_of(std::string_view(" \0", 2));
            comment.bytes.assign(oldComment.substr(0, end == std::string_view::npos ? 0 : end + 1));
            comment.kind = kind;
        }
        // An unchanged track is read from an ID3v1.1 tag; a plain tag has none, so it is 0.
        if (!(changed & Bit(V1Field::Track))) track = oldV11 ? static_cast<uint8_t>(old128[126]) : 0;
        tag.replace(97, 30, FormatV1Comment(comment.bytes, track, comment.kind));
    }
    if (changed & Bit(V1Field::Genre)) tag[127] = static_cast<char>(info.v1Genre);
    return tag;
}

Id3v1WriteResult WriteId3v1(CMp3Info& info, bool deleteTag, tagfields::FieldMask changed) {
    const std::string target = safefile::ResolveTarget(info.path);
    if (target.empty()) return Id3v1WriteResult::Failed;
    safefile::Fd fd = safefile::OpenForUpdate(target);
    if (!fd.valid()) return Id3v1WriteResult::Failed;
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return Id3v1WriteResult::Failed;
    const uint64_t length = static_cast<uint64_t>(st.st_size);

    bool hasTag = false;
    // A file shorter than 128 bytes cannot hold a tag; the new tag is appended at its end.
    if (length >= kId3v1Size) {
        std::string marker;
        if (!safefile::ReadAt(fd.get(), length - kId3v1Size, 3, marker)) return Id3v1WriteResult::Failed;
        hasTag = marker == "TAG";
    }

    if (deleteTag) {
        if (hasTag) {
            if (!safefile::Truncate(fd.get(), length - kId3v1Size) || !safefile::Sync(fd.get())) {
                return Id3v1WriteResult::Failed;
            }
        }
        info.hasV1 = 0;
        // fileSize comes from the measured length, not from the record's old value.
        info.fileSize = hasTag ? length - kId3v1Size : length;
        return Id3v1WriteResult::Ok;
    }

    const uint64_t offset = hasTag ? length - kId3v1Size : length;
    std::string old;
    // Without a tag, old stays empty, so RenderId3v1 builds every field from info.
    if (hasTag && !safefile::ReadAt(fd.get(), offset, kId3v1Size, old)) return Id3v1WriteResult::Failed;
    if (!safefile::ChangeBytes(target, fd.get(), offset, RenderId3v1(info, old, changed), nullptr, &old)) {
        return Id3v1WriteResult::Failed;
    }
    info.hasV1 = 1;
    // The file now ends with the tag, whether it was replaced or appended.
    info.fileSize = offset + kId3v1Size;
    return Id3v1WriteResult::Ok;
}
