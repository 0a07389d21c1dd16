#pragma once
// Text conversion at the file boundary. Strings inside the program are UTF-8; CP932
// (Shift-JIS as written by Japanese Windows) occurs in ID3v1 tags, ID3v2 frames with
// encoding byte 0, and text files brought over from Windows. Decoding never fails:
// bytes that do not form a character become U+FFFD.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace text {

// What the user may force for legacy text (ID3v1 fields, ID3v2 frames with encoding byte
// 0). Auto, Cp932 and Latin1 (read as Windows-1252) are the values the "legacy" setting has
// always stored; values from kFirstNamedCodepage on name any other code page iconv knows
// (see ParseLegacyCodepage), numbered in the order the process first met them.
enum class LegacyCodepage : uint8_t { Auto = 0, Cp932 = 1, Latin1 = 2 };

// What the legacy texts of one tag turned out to be. Automatic detection gives only the
// first four; values from kFirstNamedCodepage on are a forced named code page, with the same
// number as its LegacyCodepage.
enum class LegacyText : uint8_t { Ascii = 0, Utf8 = 1, Cp932 = 2, Windows1252 = 3 };

inline constexpr uint8_t kFirstNamedCodepage = 16;

// "auto", "cp932", "latin1", or any code page name iconv knows (case-insensitive: "gbk",
// "big5", "cp949", "cp1251", "koi8-r", "iso-8859-2", ...). A legacy code page must keep ASCII
// as it is, so UTF-16, UTF-32 and EBCDIC are refused. The usual other names of the two built-in
// code pages (windows-31j, ms932, cp1252, windows-1252) give those. nullopt for anything else.
std::optional<LegacyCodepage> ParseLegacyCodepage(std::string_view name);
// The name ParseLegacyCodepage takes back: "auto", "cp932", "latin1", or the iconv name.
std::string LegacyCodepageName(LegacyCodepage codepage);
// The code page a legacy text kind is decoded from, for messages: "ASCII", "UTF-8",
// "CP932", "Windows-1252" or the named code page.
std::string LegacyTextName(LegacyText kind);

// The code pages the player's settings offer, in the order of the "legacy" setting's values:
// 0 automatic, 1 CP932, 2 Latin-1 (the values older versions stored), then the other common
// code pages of tags written on Windows in other countries.
struct SettingCodepage {
    const char* name;   // iconv name; "" for automatic
    const char* label;  // what the settings list shows, Japanese; the settings page translates it
};
std::span<const SettingCodepage> SettingCodepages();
// The "legacy" setting's value as a code page (values the list does not have read as Auto).
LegacyCodepage LegacyCodepageOfSetting(uint8_t value);

// One legacy text of a tag. mayBeCut: the text fills its ID3v1 field or its frame to the
// last byte, so another program may have cut it there, inside a character; an incomplete
// character at its very end then still counts for the code page.
struct LegacyString {
    std::string_view bytes;
    bool mayBeCut = false;
};

// Decides the code page of one tag's legacy texts, all of them together: pure ASCII is
// Ascii; valid UTF-8 with non-ASCII bytes is Utf8; otherwise CP932 or Windows-1252, whichever
// reading looks more like real text. Each non-ASCII character scores in both readings:
// in Windows-1252, accented letters that form Latin words with their neighbours and
// punctuation where writers put it (’ inside a word, “ before one, – between spaces) score for
// it, while capitals after small letters, stray signs and the five undefined bytes score
// against it; in CP932, kana, Japanese punctuation and common kanji score high, rare kanji and
// special rows low, and a double-byte character whose second byte is a Latin letter glued to
// Latin letters ("Am|él|ie", "Don|’t|") scores against it. Bytes that are no CP932 (or a
// user-defined character) rule CP932 out. Ties go to Windows-1252.
LegacyText DetectLegacyText(std::span<const LegacyString> texts);
LegacyText DetectLegacyText(std::span<const std::string_view> texts);

// The forced code page, or the detection when the setting is Auto. A forced code page
// still reads pure ASCII as Ascii and leaves nothing undecoded.
LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const std::string_view> texts);
LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const LegacyString> texts);
// The same, except that a forced code page is kept for a pure-ASCII tag too: a record's code
// page also decides how new non-ASCII text is written into that tag.
LegacyText LegacyTextForTag(LegacyCodepage setting, std::span<const LegacyString> texts);

// Legacy bytes to UTF-8 (Ascii decodes like Windows1252; bad CP932 bytes become U+FFFD).
// Windows1252 gives every byte a character: the five bytes the code page leaves undefined
// (81 8D 8F 90 9D) become the C1 controls U+0081 etc., so that they encode back unchanged.
// An incomplete character at the very end (a CP932 lead byte without its second byte, a
// UTF-8 sequence cut short) is dropped: another program cut the text there.
std::string DecodeLegacy(std::string_view bytes, LegacyText kind);

// UTF-8 to legacy bytes in the given code page: Utf8 copies, Windows1252, Cp932 and named
// code pages encode, and Ascii (a tag whose old texts did not show a code page) encodes as
// CP932, the code page of the program's own legacy writes. False when some character has no
// form in that code page (it is written as '?'); the writer then falls back to a Unicode
// encoding, or the caller says so.
bool EncodeLegacy(std::string_view utf8, LegacyText kind, std::string& out);

// The longest prefix of at most maxBytes bytes of legacy text that does not split a character
// of its code page.
std::string CutLegacy(std::string_view bytes, size_t maxBytes, LegacyText kind);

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
