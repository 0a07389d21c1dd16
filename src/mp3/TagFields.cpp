/*
 * Looks up the table row for a frame identifier and compares two CMp3Info records, turning the
 * ID3v2 or ID3v1 fields whose values differ into a FieldMask; Member lets the ID3v2 comparison
 * loop over every field instead of naming each one.
 */
#include "mp3/TagFields.h"

namespace tagfields {

// The first matching row wins; in v2.2 the TDRC row is skipped because it has no v2.2 identifier,
// so "TYE" finds the TYER row.
const FrameSpec* FindFrame(std::string_view id, uint8_t version) {
    // Identifiers are 4 characters (3 in v2.2); compared as bytes, without measuring the
    // table's strings for every frame of every file.
    const size_t length = version == 2 ? 3 : 4;
    if (id.size() != length) return nullptr;
    for (const auto& f : kFrames) {
        const char* known = version == 2 ? f.v22Id : f.id;
        if (known[0] == '\0') continue;  // no id in this version
        if (known[0] == id[0] && known[1] == id[1] && known[2] == id[2] && (length == 3 || known[3] == id[3])) return &f;
    }
    return nullptr;
}

std::string CMp3Info::*Member(V2Field field) {
    // Indexed by the enum's value, so the order must follow V2Field: V2Field::Track (6) picks
    // v2Track.
    static constexpr std::array<std::string CMp3Info::*, kV2FieldCount> kMembers{
        &CMp3Info::v2Title,     &CMp3Info::v2Artist,    &CMp3Info::v2Album,     &CMp3Info::v2Year,
        &CMp3Info::v2Genre,     &CMp3Info::v2Comment,   &CMp3Info::v2Track,     &CMp3Info::v2Composer,
        &CMp3Info::v2OrigArtist, &CMp3Info::v2Copyright, &CMp3Info::v2Url,       &CMp3Info::v2EncodedBy,
    };
    return kMembers[size_t(field)];
}

FieldMask ChangedV2Fields(const CMp3Info& before, const CMp3Info& after) {
    FieldMask changed = 0;
    for (size_t i = 0; i < kV2FieldCount; ++i) {
        const auto member = Member(V2Field(i));
        // If only the genre differs, the result is Bit(Genre) = 1 << 4 = 16.
        if (before.*member != after.*member) changed |= Bit(V2Field(i));
    }
    return changed;
}

FieldMask ChangedV1Fields(const CMp3Info& before, const CMp3Info& after) {
    FieldMask changed = 0;
    // Bits follow V1Field, so a differing year and genre give 8 | 64 = 72.
    if (before.v1Title != after.v1Title) changed |= Bit(V1Field::Title);
    if (before.v1Artist != after.v1Artist) changed |= Bit(V1Field::Artist);
    if (before.v1Album != after.v1Album) changed |= Bit(V1Field::Album);
    if (before.v1Year != after.v1Year) changed |= Bit(V1Field::Year);
    if (before.v1Comment != after.v1Comment) changed |= Bit(V1Field::Comment);
    if (before.v1Track != after.v1Track) changed |= Bit(V1Field::Track);
    if (before.v1Genre != after.v1Genre) changed |= Bit(V1Field::Genre);
    return changed;
}

}  // namespace tagfields
