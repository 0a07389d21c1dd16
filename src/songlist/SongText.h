#pragma once
// The song text: one display line per song, a time field "%3d:%02d  " followed by the
// tag text made from the format setting "musicinfo". Tokens (3 characters each), in the
// order they are replaced, with their flag bits:
//   %ti 1 title, %ar 2 artist, %al 4 album, %ye 8 year, %co 16 comment, %tr 32 track,
//   %fn 64 file name.
// The ID3v2 fields are used when one of the format's fields is set there, else the ID3v1
// fields when one is set there, else the file name alone (unless %fn is the only token).
// Each token is replaced once, at its first occurrence in the format; a second occurrence
// stays as it is, and text inserted for one token is never searched for another.

#include <cstdint>
#include <string>
#include <string_view>

#include "mp3/CMp3Info.h"

// The flag bits of the tokens that occur in `format`.
uint8_t ParseMusicinfo(std::string_view format);

// The song text of an analysed record.
std::string BuildSongText(const CMp3Info& record, std::string_view format, uint8_t flags);

// The 3 bytes of `text` from `position` replaced by `value` (positions past the end
// append; a token cut by the end is replaced as far as it goes).
std::string ReplaceAt(std::string_view text, std::string_view value, size_t position);

// The file name of a path: the part after its last '/', or the whole path when it has
// none. Only '/' separates: a backslash is a byte of the name like any other (a name made on
// Windows, or a CP932 character whose second byte is 0x5C). Every file name the program
// takes from a path comes from here.
std::string FileNameOf(std::string_view path);

// `bytes` as valid UTF-8 for display: valid sequences are kept, every byte that starts no
// character (a file name in CP932, say) becomes U+FFFD. For display only: a path is
// always kept as its bytes.
std::string DisplayText(std::string_view bytes);

// A song text without its time field ("  3:05  " for songs under 1000 minutes; longer
// minute counts are handled too).
std::string_view SongTextWithoutTime(std::string_view songText);
