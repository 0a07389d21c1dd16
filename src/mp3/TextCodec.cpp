#include "mp3/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>

namespace text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]. Returns its length (at least 1) and stores the
// code point, or U+FFFD with length 1 for a byte that does not start a well-formed
// sequence (overlong forms, surrogates and values above U+10FFFF are ill-formed).
size_t DecodeUtf8At(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        cp = kReplacement;
        return 1;
    }
    if (i + len > s.size()) {
        cp = kReplacement;
        return 1;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = kReplacement;
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
        return 1;
    }
    return len;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One iconv descriptor per direction and thread, opened on first use: opening one per
// call would dominate the cost of short tag fields.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as possible. Returns the number of input bytes consumed;
    // stops at the first byte sequence iconv rejects (or at the end).
    size_t Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) break;
        }
        return in.size() - srcLeft;
    }

private:
    iconv_t cd_;
};

Converter& FromCp932() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& ToCp932() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    if (IsAscii(cp932)) return std::string(cp932);
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    Converter& conv = FromCp932();
    size_t i = 0;
    while (i < cp932.size()) {
        if (conv.ok()) i += conv.Convert(cp932.substr(i), out);
        if (i >= cp932.size()) break;
        // A byte CP932 does not define, or a lead byte without a valid trail byte:
        // replace the lead byte alone so that the next character still decodes.
        AppendUtf8(out, kReplacement);
        ++i;
    }
    return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
    cp932.clear();
    if (IsAscii(utf8)) {
        cp932.assign(utf8);
        return true;
    }
    Converter& conv = ToCp932();
    bool exact = conv.ok();
    size_t i = 0;
    while (i < utf8.size()) {
        if (conv.ok()) i += conv.Convert(utf8.substr(i), cp932);
        if (i >= utf8.size()) break;
        char32_t cp;
        i += DecodeUtf8At(utf8, i, cp);
        cp932 += '?';
        exact = false;
    }
    return exact;
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
    std::string out;
    Utf8ToCp932(utf8, out);
    return out;
}

bool FitsCp932(std::string_view utf8) {
    std::string ignored;
    return Utf8ToCp932(utf8, ignored);
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    const size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    // Most tag text is ASCII: one byte per unit, written straight into place.
    size_t ascii = 0;
    while (ascii < units && unitAt(ascii) < 0x80) ++ascii;
    out.resize(ascii);
    for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char>(unitAt(k));
    if (ascii == units && bytes.size() % 2 == 0) return out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (size_t k = ascii; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
    }
    if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out += hi, out += lo;
        } else {
            out += lo, out += hi;
        }
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += DecodeUtf8At(utf8, i, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) AppendUtf8(out, c);
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const size_t len = DecodeUtf8At(bytes, i, cp);
        if (cp == kReplacement && len == 1) return false;
        i += len;
    }
    return true;
}

std::string DecodeLegacyText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp932ToUtf8(bytes);
}

std::string CutUtf8(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return std::string(utf8);
    size_t end = maxBytes;
    // Back off over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    return std::string(utf8.substr(0, end));
}

std::string CutCp932(std::string_view cp932, size_t maxBytes) {
    size_t i = 0;
    while (i < cp932.size()) {
        const size_t len = IsCp932Lead(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
        if (i + len > maxBytes) break;
        i += len;
    }
    return std::string(cp932.substr(0, std::min(i, cp932.size())));
}

}  // namespace text

namespace text {
namespace {

// Windows-1252 0x80..0x9F. The five bytes the code page leaves undefined (81 8D 8F 90 9D)
// map to the C1 control of the same value, as web browsers decode them: every byte then
// has a character and a tag read and written back keeps its bytes.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

std::string Windows1252ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char c : bytes) {
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? char32_t(kWindows1252High[c - 0x80]) : char32_t(c));
    }
    return out;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int Windows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == cp) return 0x80 + i;
    }
    return -1;
}

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsHalfWidthKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// Tally of one tag's non-ASCII CP932 characters: those a Latin-1 or Windows-1252 text would
// produce by chance, and the others, which only Japanese text produces.
struct Cp932Evidence {
    size_t japanese = 0;
    size_t latinLike = 0;
};

// Walks one text as CP932. False when some byte sequence is not an assigned CP932
// character, or is a user-defined one (lead bytes F0..F9, which decode to private use
// code points): such text is not CP932 from any Japanese tagger.
bool WeighCp932(std::string_view s, Cp932Evidence& evidence) {
    if (IsAscii(s)) return true;
    std::string decoded;
    Converter& conv = FromCp932();
    if (!conv.ok() || conv.Convert(s, decoded) != s.size()) return false;
    // Private use U+E000..U+F8FF starts with byte EE, or EF and a byte below A4, in UTF-8;
    // those bytes occur nowhere else in it.
    for (size_t i = 0; i < decoded.size(); ++i) {
        const auto b = static_cast<unsigned char>(decoded[i]);
        if (b == 0xEE || (b == 0xEF && i + 1 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) < 0xA4)) {
            return false;
        }
    }
    auto at = [&](size_t k) -> unsigned char { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
    bool letterBefore = false;  // the previous character is an ASCII letter
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            letterBefore = IsAsciiLetter(c);
            ++i;
            continue;
        }
        if (IsHalfWidthKana(c)) {
            // Latin-1 signs (¡..¿: © ° « ») and accented capitals (À..ß) read as half-width
            // kana: "©2001" is ｩ2001, "Ça" is ﾇa, "GRÖßE" is GRﾖﾟE. Half-width kana words
            // are runs of kana; a lone one, or a run with Latin letters on both sides, is chance.
            size_t end = i;
            while (IsHalfWidthKana(at(end))) ++end;
            const bool chance = end - i == 1 || (letterBefore && IsAsciiLetter(at(end)));
            (chance ? evidence.latinLike : evidence.japanese) += end - i;
            letterBefore = false;
            i = end;
            continue;
        }
        // A double-byte character. Its second byte is a Latin letter when Latin text put an
        // accented small letter (E0..FC) or a Windows-1252 quote or letter (85..9F: ’ “ Š Œ ...)
        // before a letter: "Amélie", "Don’t", "Œuvre". Japanese text has such pairs too
        // (katakana ア is 83 41, 春 is 8F 74); they count against Japanese only inside a
        // Latin word, with a letter right before or right after them.
        const bool letterTrail = IsAsciiLetter(at(i + 1));
        const bool inWord = letterBefore || IsAsciiLetter(at(i + 2));
        const bool kanaOrSymbol = c <= 0x84;  // full-width symbols, digits, kana: 81..84
        ++(letterTrail && inWord && !kanaOrSymbol ? evidence.latinLike : evidence.japanese);
        letterBefore = false;
        i += 2;
    }
    return true;
}

}  // namespace

LegacyText DetectLegacyText(std::span<const std::string_view> texts) {
    bool ascii = true, utf8 = true;
    for (std::string_view t : texts) {
        if (IsAscii(t)) continue;  // valid UTF-8 as well
        ascii = false;
        if (utf8 && !IsValidUtf8(t)) utf8 = false;
    }
    if (ascii) return LegacyText::Ascii;
    if (utf8) return LegacyText::Utf8;
    Cp932Evidence evidence;
    for (std::string_view t : texts) {
        if (!WeighCp932(t, evidence)) return LegacyText::Windows1252;
    }
    return evidence.japanese > evidence.latinLike ? LegacyText::Cp932 : LegacyText::Windows1252;
}

LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const std::string_view> texts) {
    const LegacyText detected = DetectLegacyText(texts);
    if (detected == LegacyText::Ascii || setting == LegacyCodepage::Auto) return detected;
    return setting == LegacyCodepage::Cp932 ? LegacyText::Cp932 : LegacyText::Windows1252;
}

std::string DecodeLegacy(std::string_view bytes, LegacyText kind) {
    switch (kind) {
        case LegacyText::Utf8: return std::string(bytes);
        case LegacyText::Cp932: return Cp932ToUtf8(bytes);
        default: return Windows1252ToUtf8(bytes);
    }
}

bool EncodeLegacy(std::string_view utf8, LegacyText kind, std::string& out) {
    if (kind == LegacyText::Utf8) {
        out.assign(utf8);
        return true;
    }
    if (kind == LegacyText::Windows1252) {
        out.clear();
        out.reserve(utf8.size());
        bool exact = true;
        for (size_t i = 0; i < utf8.size();) {
            char32_t cp;
            const size_t len = DecodeUtf8At(utf8, i, cp);
            const int b = (cp == kReplacement && len == 1) ? -1 : Windows1252Byte(cp);
            exact = exact && b >= 0;
            out += b >= 0 ? static_cast<char>(b) : '?';
            i += len;
        }
        return exact;
    }
    return Utf8ToCp932(utf8, out);
}

}  // namespace text
