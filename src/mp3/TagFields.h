#pragma once
// The tag fields this program shows and edits, and the one table that ties each ID3v2
// field to its frames: identifier (v2.3/v2.4 and v2.2), the kind of body, and the least
// read level that reads it. The reader, the writers and the tag-update transaction all
// work from this table; a field set is a bit mask over the field enums.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "mp3/CMp3Info.h"
#include "mp3/Id3v2Frames.h"

namespace tagfields {

using FrameKind = id3v2::FrameKind;

// ID3v2 fields, in the order the writer adds missing frames.
enum class V2Field : uint8_t {
    Title, Artist, Album, Year, Genre, Comment, Track, Composer, OrigArtist, Copyright, Url, EncodedBy,
};
inline constexpr size_t kV2FieldCount = 12;

// ID3v1 fields.
enum class V1Field : uint8_t { Title, Artist, Album, Year, Comment, Track, Genre };
inline constexpr size_t kV1FieldCount = 7;

using FieldMask = uint32_t;
constexpr FieldMask Bit(V2Field f) { return FieldMask(1) << unsigned(f); }
constexpr FieldMask Bit(V1Field f) { return FieldMask(1) << unsigned(f); }
inline constexpr FieldMask kAllV2Fields = (FieldMask(1) << kV2FieldCount) - 1;
inline constexpr FieldMask kAllV1Fields = (FieldMask(1) << kV1FieldCount) - 1;

struct FrameSpec {
    const char* id;     // v2.3/v2.4 identifier
    const char* v22Id;  // v2.2 identifier ("" when the frame is read only from v2.3/v2.4)
    V2Field field;
    FrameKind kind;
    TagReadLevel level;  // least AnalyzeFile level that reads it
};

// TYER (v2.3) and TDRC (v2.4) both hold the year; a missing year frame is added as the
// one of the tag's version.
inline constexpr std::array<FrameSpec, 13> kFrames{{
    {"TIT2", "TT2", V2Field::Title, FrameKind::Text, TagReadLevel::Basic},
    {"TPE1", "TP1", V2Field::Artist, FrameKind::Text, TagReadLevel::Basic},
    {"TALB", "TAL", V2Field::Album, FrameKind::Text, TagReadLevel::Basic},
    {"TYER", "TYE", V2Field::Year, FrameKind::Text, TagReadLevel::Basic},
    {"TDRC", "", V2Field::Year, FrameKind::Text, TagReadLevel::Basic},
    {"TCON", "TCO", V2Field::Genre, FrameKind::Text, TagReadLevel::Full},
    {"COMM", "COM", V2Field::Comment, FrameKind::Comment, TagReadLevel::Basic},
    {"TRCK", "TRK", V2Field::Track, FrameKind::Text, TagReadLevel::Basic},
    {"TCOM", "TCM", V2Field::Composer, FrameKind::Text, TagReadLevel::Full},
    {"TOPE", "TOA", V2Field::OrigArtist, FrameKind::Text, TagReadLevel::Full},
    {"TCOP", "TCR", V2Field::Copyright, FrameKind::Text, TagReadLevel::Full},
    {"WXXX", "WXX", V2Field::Url, FrameKind::Url, TagReadLevel::Full},
    {"TENC", "TEN", V2Field::EncodedBy, FrameKind::Text, TagReadLevel::Full},
}};

// The table row of a frame identifier of the given tag version (2, 3 or 4); nullptr for
// frames this program does not show.
const FrameSpec* FindFrame(std::string_view id, uint8_t version);

// The record member that holds an ID3v2 field.
std::string CMp3Info::*Member(V2Field field);

// The fields of `after` whose ID3v2 (or ID3v1) values differ from `before`.
FieldMask ChangedV2Fields(const CMp3Info& before, const CMp3Info& after);
FieldMask ChangedV1Fields(const CMp3Info& before, const CMp3Info& after);

}  // namespace tagfields
