#pragma once
// Text conversion at the file boundary. Strings inside the program are UTF-8; CP932
// (Shift-JIS as written by Japanese Windows) occurs in ID3v1 tags, ID3v2 frames with
// encoding byte 0, and text files brought over from Windows. Decoding never fails:
// bytes that do not form a character become U+FFFD.

#include <string>
#include <string_view>

namespace text {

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
