#pragma once
// Writing and deleting the 128-byte ID3v1/ID3v1.1 tag at the end of an MP3 file.
//
//   offset  0  "TAG"
//           3  title   30     33 artist 30     63 album 30     93 year 4
//          97  comment 30  (ID3v1.1: 28 bytes of comment, 0x00, track number)
//         127  genre byte
//
// Texts are UTF-8 in the record and legacy bytes in the file: edited text is written in one
// code page for the whole tag (see ChooseV1Codepage). The widths count bytes and a character
// is never split. Fields are padded with spaces. Only edited fields
// are written: every other field keeps its bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "mp3/CMp3Info.h"
#include "mp3/TagFields.h"
#include "mp3/TextCodec.h"

inline constexpr size_t kId3v1Size = 128;

// Result of WriteId3v1: 0 written (or deleted), 1 the file was left unchanged.
enum class Id3v1WriteResult : uint8_t { Ok = 0, Failed = 1 };

// Formats CP932 bytes into a field of width bytes: at most width bytes of the text, one
// fewer when the last would be the lead byte of a double-byte character, then spaces.
// The text ends at its first zero byte.
std::string FormatV1Field(std::string_view cp932, size_t width);

// The 30-byte comment field: the ID3v1.1 form (28 bytes, 0x00, track) whenever the comment
// fits 28 bytes, else a plain 30-byte field without track number.
std::string FormatV1Comment(std::string_view cp932, uint8_t track);

// The same for bytes of the given code page, never cut inside a character (Windows-1252
// bytes are cut anywhere).
std::string FormatV1Field(std::string_view bytes, size_t width, text::LegacyText kind);
std::string FormatV1Comment(std::string_view bytes, uint8_t track, text::LegacyText kind);

// A field's text as the tag stores it, and the code page its bytes are in.
struct V1Text {
    std::string bytes;
    text::LegacyText kind = text::LegacyText::Cp932;
};
// The text in the given code page (Ascii: CP932); a character without a form there is '?'.
V1Text EncodeV1Text(std::string_view utf8, text::LegacyText kind);

// The code page the tag of info is written in, for all of its texts together (info holds
// every field's text, edited or not): UTF-8 or a forced code page when the tag is in one;
// otherwise Windows-1252 when it holds every text and the tag has no Japanese, CP932 when that
// holds every text, and else the one of the two that cannot hold fewer of the texts. When the
// code page changes, the tag's other non-ASCII fields are written again in it.
text::LegacyText ChooseV1Codepage(const CMp3Info& info);

// The fields among changed (and those rewritten because the code page changes) whose text the
// chosen code page cannot hold: they would be written with '?'. Callers say so before writing.
tagfields::FieldMask V1FieldsWithoutForm(const CMp3Info& info, tagfields::FieldMask changed);

// The 128-byte tag: old128 (the file's current tag, or empty) with the fields in changed
// taken from info; without an old tag every field is taken from info.
std::string RenderId3v1(const CMp3Info& info, std::string_view old128 = {},
                        tagfields::FieldMask changed = tagfields::kAllV1Fields);

// Writes the ID3v1 fields in changed from info into the file at info.path (an existing
// tag's other fields keep their bytes), replacing the tag the file ends
// with or appending one, or deletes that tag (a file without one is left as it is). Whether
// a tag is present is decided by the file's last 128 bytes, not by info.hasV1. Every change
// is one write or one truncation followed by a sync, so a crash leaves the old or the new
// file; on any failure the file is unchanged. Updates info.hasV1 and info.fileSize.
Id3v1WriteResult WriteId3v1(CMp3Info& info, bool deleteTag,
                            tagfields::FieldMask changed = tagfields::kAllV1Fields);
