#pragma once
// Text conversion at the file boundary. Strings inside the program are UTF-8; CP932
// (Shift-JIS as written by Japanese Windows) occurs in ID3v1 tags, ID3v2 frames with
// encoding byte 0, and text files brought over from Windows. Decoding never fails:
// bytes that do not form a character become U+FFFD.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace text {

// What the user may force for legacy text (ID3v1 fields, ID3v2 frames with encoding byte
// 0): the "legacy" setting, stored as its number.
enum class LegacyCodepage : uint8_t { Auto = 0, Cp932 = 1, Latin1 = 2 };

// What the legacy texts of one tag turned out to be.
enum class LegacyText : uint8_t { Ascii = 0, Utf8 = 1, Cp932 = 2, Windows1252 = 3 };

// Decides the code page of one tag's legacy texts, all of them together: pure ASCII is
// Ascii; valid UTF-8 with non-ASCII bytes is Utf8; bytes that decode as CP932 without
// unassigned or user-defined characters and look like Japanese text are Cp932; anything
// else is Windows1252 (a superset of ISO-8859-1). "Look like Japanese" weighs each non-ASCII
// CP932 character: a lone half-width kana beside a Latin letter, or a double-byte character
// whose second byte is a Latin letter inside a Latin word, is what Latin-1 text gives by
// chance ("Ça", "Amélie", "Don’t"); every other one counts for Japanese, and Japanese must
// outweigh the chance ones. Ties go to Windows1252.
LegacyText DetectLegacyText(std::span<const std::string_view> texts);

// The forced code page, or the detection when the setting is Auto. A forced code page
// still reads pure ASCII as Ascii and leaves nothing undecoded.
LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const std::string_view> texts);

// Legacy bytes to UTF-8 (Ascii decodes like Windows1252; bad CP932 bytes become U+FFFD).
// Windows1252 gives every byte a character: the five bytes the code page leaves undefined
// (81 8D 8F 90 9D) become the C1 controls U+0081 etc., so that they encode back unchanged.
std::string DecodeLegacy(std::string_view bytes, LegacyText kind);

// UTF-8 to legacy bytes in the given code page: Utf8 copies, Windows1252 and Cp932 encode,
// and Ascii (a tag whose old texts did not show a code page) encodes as CP932, the code
// page of the program's own legacy writes. False when some character has no form in that
// code page (it is written as '?'); the writer then falls back to a Unicode encoding.
bool EncodeLegacy(std::string_view utf8, LegacyText kind, std::string& out);

std::string Cp932ToUtf8(std::string_view cp932);

// Encodes UTF-8 as CP932. Returns false when some character has no CP932 form (it is
// written as '?'); callers that must not lose text then choose a Unicode encoding.
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);
std::string Utf8ToCp932Lossy(std::string_view utf8);
bool FitsCp932(std::string_view utf8);

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian);  // no byte-order mark
std::string Latin1ToUtf8(std::string_view latin1);

bool IsValidUtf8(std::string_view bytes);
// UTF-8 when the bytes are valid UTF-8, else decoded from CP932 (ini, M3U and list
// files brought over from Windows).
std::string DecodeLegacyText(std::string_view bytes);

// Longest prefix of at most maxBytes bytes that does not split a character.
std::string CutUtf8(std::string_view utf8, size_t maxBytes);
std::string CutCp932(std::string_view cp932, size_t maxBytes);

}  // namespace text
