#include "mp3/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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
    // Eight bytes at a time: tag texts are checked on every file read.
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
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
    // stops at the first byte sequence iconv rejects (or at the end). incompleteEnd() then
    // tells whether it stopped at a character that the input ends inside of.
    size_t Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        incompleteEnd_ = false;
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                incompleteEnd_ = errno == EINVAL;
                break;
            }
        }
        // A code page with shift states ends in its initial state.
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return in.size() - srcLeft;
    }
    bool incompleteEnd() const { return incompleteEnd_; }

private:
    iconv_t cd_;
    bool incompleteEnd_ = false;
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

char32_t Windows1252Char(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? char32_t(kWindows1252High[c - 0x80]) : char32_t(c);
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char c : bytes) AppendUtf8(out, Windows1252Char(c));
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

// ---- Named code pages -------------------------------------------------------------------

// Marks a label for the translation catalogue; the settings page translates it (the core
// itself links no Qt).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

constexpr SettingCodepage kSettingCodepages[] = {
    {"", ""},  // automatic: the label is the settings page's own, translated text
    {"CP932", "CP932"},
    {"WINDOWS-1252", "Latin-1"},
    {"GBK", QT_TRANSLATE_NOOP("Codepages", "GBK (簡体字中国語)")},
    {"BIG5", QT_TRANSLATE_NOOP("Codepages", "Big5 (繁体字中国語)")},
    {"CP949", QT_TRANSLATE_NOOP("Codepages", "CP949 (韓国語)")},
    {"CP1251", QT_TRANSLATE_NOOP("Codepages", "CP1251 (キリル文字)")},
    {"KOI8-R", QT_TRANSLATE_NOOP("Codepages", "KOI8-R (ロシア語)")},
    {"CP1250", QT_TRANSLATE_NOOP("Codepages", "CP1250 (中欧)")},
    {"CP1253", QT_TRANSLATE_NOOP("Codepages", "CP1253 (ギリシャ語)")},
    {"CP1254", QT_TRANSLATE_NOOP("Codepages", "CP1254 (トルコ語)")},
    {"CP1257", QT_TRANSLATE_NOOP("Codepages", "CP1257 (バルト諸語)")},
    {"CP1255", QT_TRANSLATE_NOOP("Codepages", "CP1255 (ヘブライ語)")},
    {"CP1256", QT_TRANSLATE_NOOP("Codepages", "CP1256 (アラビア語)")},
    {"CP874", QT_TRANSLATE_NOOP("Codepages", "CP874 (タイ語)")},
    {"CP1258", QT_TRANSLATE_NOOP("Codepages", "CP1258 (ベトナム語)")},
};
constexpr size_t kFirstNamedSetting = 3;

// The named code pages met so far, by value − kFirstNamedCodepage. The settings' code pages
// come first so that their values never change within a run; names given on a command line
// are added as they come. One list for the process: values travel in records across threads.
class NamedCodepages {
public:
    NamedCodepages() {
        for (size_t i = kFirstNamedSetting; i < std::size(kSettingCodepages); ++i) names_.push_back(kSettingCodepages[i].name);
    }
    std::optional<uint8_t> Find(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return uint8_t(kFirstNamedCodepage + i);
        }
        if (kFirstNamedCodepage + names_.size() > 255) return std::nullopt;
        names_.push_back(name);
        return uint8_t(kFirstNamedCodepage + names_.size() - 1);
    }
    std::string Name(uint8_t value) {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t i = value - kFirstNamedCodepage;
        return value >= kFirstNamedCodepage && i < names_.size() ? names_[i] : std::string();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

NamedCodepages& Named() {
    static NamedCodepages named;
    return named;
}

// The converters of one named code page, per thread (see Converter).
struct NamedConverters {
    std::unique_ptr<Converter> from, to;
};

NamedConverters& ConvertersOf(uint8_t value) {
    thread_local std::map<uint8_t, NamedConverters> converters;
    NamedConverters& c = converters[value];
    if (!c.from) {
        const std::string name = Named().Name(value);
        c.from = std::make_unique<Converter>("UTF-8", name.c_str());
        c.to = std::make_unique<Converter>(name.c_str(), "UTF-8");
    }
    return c;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A code page fit for legacy tag text: iconv converts both ways, and printable ASCII stays
// the same bytes in both directions.
bool UsableCodepage(const std::string& name) {
    Converter to(name.c_str(), "UTF-8"), from("UTF-8", name.c_str());
    if (!to.ok() || !from.ok()) return false;
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += c;
    std::string encoded, decoded;
    return to.Convert(ascii, encoded) == ascii.size() && encoded == ascii &&
           from.Convert(ascii, decoded) == ascii.size() && decoded == ascii;
}

// Decodes with conv, replacing each byte it rejects by U+FFFD; an incomplete character at the
// very end is dropped.
std::string DecodeWith(Converter& conv, std::string_view bytes) {
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        if (conv.ok()) i += conv.Convert(bytes.substr(i), out);
        if (i >= bytes.size() || (conv.ok() && conv.incompleteEnd())) break;
        AppendUtf8(out, kReplacement);
        ++i;
    }
    return out;
}

// Encodes UTF-8 with conv, writing '?' for each character it has no form for.
bool EncodeWith(Converter& conv, std::string_view utf8, std::string& out) {
    out.clear();
    bool exact = conv.ok();
    size_t i = 0;
    while (i < utf8.size()) {
        if (conv.ok()) i += conv.Convert(utf8.substr(i), out);
        if (i >= utf8.size()) break;
        char32_t cp;
        i += DecodeUtf8At(utf8, i, cp);
        out += '?';
        exact = false;
    }
    return exact;
}

// ---- Detection --------------------------------------------------------------------------

// Length of an incomplete UTF-8 sequence at the end of s (0 when s ends on a whole character).
size_t IncompleteUtf8Tail(std::string_view s) {
    for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto b = static_cast<unsigned char>(s[s.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}


// Length of a CP932 lead byte left alone at the end of s by a cut (0 when there is none).
size_t IncompleteCp932Tail(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const bool lead = IsCp932Lead(static_cast<unsigned char>(s[i]));
        if (lead && i + 1 == s.size()) return 1;
        i += lead ? 2 : 1;
    }
    return 0;
}

bool IsAsciiLetter(char32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Latin letters of Windows-1252 beyond ASCII.
bool IsLatinUpper(char32_t c) {
    return (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x160 || c == 0x152 || c == 0x17D || c == 0x178;
}
bool IsLatinLower(char32_t c) {
    return (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x161 || c == 0x153 || c == 0x17E;
}
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || IsLatinUpper(c) || IsLatinLower(c); }
bool IsLower(char32_t c) { return (c >= 'a' && c <= 'z') || IsLatinLower(c); }
bool IsSpaceOrEdge(char32_t c) { return c == 0 || c == ' ' || c == '(' || c == '[' || c == '/' || c == '-'; }

// How much one non-ASCII Windows-1252 character looks like what Western writers type, from
// its neighbours (0 at the text's edges).
int Weigh1252(char32_t prev, char32_t c, char32_t next) {
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return -8;  // undefined
    if (IsLatinUpper(c) || IsLatinLower(c)) {
        // Capitals inside a word of small letters only come from misread bytes ("aÃ").
        if (IsLatinUpper(c) && IsLower(prev)) return -3;
        // Š š Ž ž Ÿ are rare in the languages Windows-1252 is written in.
        const bool rare = c == 0x160 || c == 0x161 || c == 0x17D || c == 0x17E || c == 0x178;
        if (IsLetter(prev) || IsLetter(next)) return rare ? 1 : 2;  // "Amélie", "Jää"
        // A one-letter word: "à la", "É o amor", "Tú" ... but not a letter glued to signs.
        return next == 0 || next == ' ' || next == ',' || next == '.' ? 1 : 0;
    }
    const bool letterBefore = IsLetter(prev), letterAfter = IsLetter(next);
    const bool wordBefore = letterBefore || IsAsciiDigit(prev);
    const bool wordAfter = letterAfter || IsAsciiDigit(next);
    switch (c) {
        case 0x2019:  // ’
            if (letterBefore) return 2;  // "Don’t", "Rollin’"
            return IsSpaceOrEdge(prev) && letterAfter ? 1 : -2;  // "’Til"
        case 0xB4:  // ´ typed for an apostrophe
            return letterBefore ? 1 : -2;
        case 0x2018: case 0x201C: case 0x201E: case 0x201A: case 0xAB: case 0x2039: case 0xA1: case 0xBF:
            // ‘ “ „ ‚ « ‹ ¡ ¿ open a word, after a space or at the start
            return IsSpaceOrEdge(prev) && (wordAfter || next == ' ' || next == 0x2019) ? 2 : -2;
        case 0x201D: case 0xBB: case 0x203A:  // ” » › close one
            return !letterAfter && (wordBefore || prev == '.' || prev == '!' || prev == '?' || prev == ' ') ? 2 : -2;
        case 0x2013: case 0x2014:  // – —
            if (prev == ' ' || next == ' ' || prev == 0 || next == 0) return 2;
            return IsAsciiDigit(prev) && IsAsciiDigit(next) ? 1 : -1;
        case 0x2026:  // …
            return !letterAfter || next == 0 ? 2 : -1;
        case 0x2022: case 0xB7:  // • ·
            return (prev == ' ' && next == ' ') || (letterBefore && letterAfter && c == 0xB7) ? 1 : -1;
        case 0xB0: case 0xBA: case 0xAA:  // ° º ª
            return IsAsciiDigit(prev) ? 2 : -1;
        case 0xA9:  // ©
            return !letterBefore ? 2 : -1;
        case 0xAE: case 0x2122:  // ® ™
            return wordBefore || prev == ' ' ? 2 : -1;
        case 0x20AC: case 0xA3: case 0xA5:  // € £ ¥
            return IsAsciiDigit(prev) || IsAsciiDigit(next) || next == ' ' ? 2 : -1;
        case 0xB2: case 0xB3: case 0xB9: case 0xBD: case 0xBC: case 0xBE:  // ² ³ ¹ ½ ¼ ¾
            return wordBefore || prev == ' ' ? 1 : -1;
        case 0xA0:  // no-break space
            return 0;
        default:
            return -2;  // ¤ ¦ ¨ ¬ ¯ ± µ ¶ ¸ × ÷ † ‡ ‰ ˆ ˜ ƒ § ¢ soft hyphen
    }
}

int Score1252(std::string_view s) {
    int score = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) continue;
        const char32_t prev = i > 0 ? Windows1252Char(static_cast<unsigned char>(s[i - 1])) : 0;
        const char32_t next = i + 1 < s.size() ? Windows1252Char(static_cast<unsigned char>(s[i + 1])) : 0;
        score += Weigh1252(prev, Windows1252Char(b), next);
    }
    return score;
}

bool IsHalfWidthKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// How much one double-byte CP932 character (lead, trail) looks like Japanese text.
int WeighCp932Pair(unsigned char lead, unsigned char trail) {
    const unsigned code = (unsigned(lead) << 8) | trail;
    if (code >= 0x829F && code <= 0x82F1) return 3;  // hiragana
    if (code >= 0x8340 && code <= 0x8396) return 3;  // katakana
    if (code >= 0x889F && code <= 0x9872) return 3;  // JIS level 1 kanji: the everyday ones
    if (code >= 0x8140 && code <= 0x817E) {
        // 　、。，．・：；？！゛゜´｀¨＾￣＿ヽヾゝゞ〃仝々〆〇ー―‐／＼～∥｜…‥‘’“”（）〔〕［］｛｝〈〉《》「」『』【】＋－±×
        return 3;
    }
    if (code >= 0x824F && code <= 0x829A) return 2;  // full-width digits and letters
    if (code >= 0x989F && code <= 0xEAA4) return 1;  // JIS level 2 kanji: rare ones
    return 1;  // other symbols, Greek, Cyrillic, box drawing, NEC and IBM rows
}

// The CP932 reading of one text: false when some bytes are no CP932 character or a
// user-defined one; else adds its score.
bool ScoreCp932(std::string_view s, bool mayBeCut, int& score) {
    if (mayBeCut) s.remove_suffix(IncompleteCp932Tail(s));
    std::string decoded;
    Converter& conv = FromCp932();
    if (!conv.ok() || conv.Convert(s, decoded) != s.size()) return false;
    // Private use U+E000..U+F8FF (the user-defined rows F0..F9) starts with byte EE, or EF and
    // a byte below A4, in UTF-8; those bytes occur nowhere else in it.
    for (size_t i = 0; i < decoded.size(); ++i) {
        const auto b = static_cast<unsigned char>(decoded[i]);
        if (b == 0xEE || (b == 0xEF && i + 1 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) < 0xA4)) {
            return false;
        }
    }
    auto at = [&](size_t k) -> unsigned char { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
    // One double-byte character in a text of Latin words is how an apostrophe or an accent
    // before a letter reads ("’O sole mio" is 丹 sole mio); Japanese titles with Latin words
    // have more ("Mr.Children 名もなき詩").
    size_t pairs = 0, letters = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsCp932Lead(at(i)) && !IsHalfWidthKana(at(i))) {
            ++pairs;
            ++i;
        } else if (IsAsciiLetter(at(i))) {
            ++letters;
        }
    }
    const bool lonePairAmongWords = pairs == 1 && letters >= 3;
    bool letterBefore = false;  // the previous character is an ASCII letter
    bool afterPair = false;     // the previous character is a double-byte one
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            letterBefore = IsAsciiLetter(c);
            afterPair = false;
            ++i;
            continue;
        }
        if (IsHalfWidthKana(c)) {
            afterPair = false;
            // Latin-1 signs (¡..¿: © ° « ») and accented capitals (À..ß) read as half-width
            // kana: "©2001" is ｩ2001, "Ça" is ﾇa, "GRÖßE" is GRﾖﾟE. Half-width kana words are
            // runs of kana; a lone one, or a run with Latin letters on both sides, is chance.
            size_t end = i;
            while (IsHalfWidthKana(at(end))) ++end;
            const bool chance = end - i == 1 || (letterBefore && IsAsciiLetter(at(end)));
            if (!chance) score += 2 * int(end - i);
            letterBefore = false;
            i = end;
            continue;
        }
        // A lone double-byte character whose second byte is a Latin letter, glued to a Latin
        // letter, is what Latin text gives by chance: an accented small letter or a Windows-1252
        // quote between letters ("Am|él|ie", "Don|’t|", "|Œu|vre"). Two or more in a row are
        // Japanese ("Official|髭|男|dism").
        int weight = lonePairAmongWords && IsAsciiLetter(at(i + 1)) ? 1 : WeighCp932Pair(c, at(i + 1));
        const bool inRun = afterPair || (at(i + 2) >= 0x80 && !IsHalfWidthKana(at(i + 2)));
        if (IsAsciiLetter(at(i + 1)) && !inRun) {
            if (letterBefore) weight -= 4;
            else if (IsAsciiLetter(at(i + 2))) weight -= 2;
        }
        score += weight;
        letterBefore = false;
        afterPair = true;
        i += 2;
    }
    return true;
}

bool IsUtf8Text(std::string_view s, bool mayBeCut, bool& evidence) {
    const size_t tail = mayBeCut ? IncompleteUtf8Tail(s) : 0;
    if (!IsValidUtf8(s.substr(0, s.size() - tail))) return false;
    // A cut that left a lead byte and a continuation byte shows UTF-8; a lead byte alone
    // could as well be a Windows-1252 letter.
    evidence = evidence || !IsAscii(s.substr(0, s.size() - tail)) || tail >= 2;
    return true;
}

}  // namespace

std::optional<LegacyCodepage> ParseLegacyCodepage(std::string_view name) {
    const std::string upper = Upper(name);
    if (upper == "AUTO") return LegacyCodepage::Auto;
    if (upper == "CP932" || upper == "WINDOWS-31J" || upper == "MS932" || upper == "SJIS-WIN") return LegacyCodepage::Cp932;
    if (upper == "LATIN1" || upper == "CP1252" || upper == "WINDOWS-1252" || upper == "MS-ANSI") return LegacyCodepage::Latin1;
    if (upper.empty() || upper.size() > 40 || !UsableCodepage(upper)) return std::nullopt;
    const auto value = Named().Find(upper);
    if (!value) return std::nullopt;
    return LegacyCodepage(*value);
}

std::string LegacyCodepageName(LegacyCodepage codepage) {
    switch (codepage) {
        case LegacyCodepage::Auto: return "auto";
        case LegacyCodepage::Cp932: return "cp932";
        case LegacyCodepage::Latin1: return "latin1";
        default: return Named().Name(uint8_t(codepage));
    }
}

std::string LegacyTextName(LegacyText kind) {
    switch (kind) {
        case LegacyText::Ascii: return "ASCII";
        case LegacyText::Utf8: return "UTF-8";
        case LegacyText::Cp932: return "CP932";
        case LegacyText::Windows1252: return "Windows-1252";
        default: return Named().Name(uint8_t(kind));
    }
}

std::span<const SettingCodepage> SettingCodepages() { return kSettingCodepages; }

LegacyCodepage LegacyCodepageOfSetting(uint8_t value) {
    if (value < kFirstNamedSetting) return LegacyCodepage(value);
    if (value >= std::size(kSettingCodepages)) return LegacyCodepage::Auto;
    return ParseLegacyCodepage(kSettingCodepages[value].name).value_or(LegacyCodepage::Auto);
}

LegacyText DetectLegacyText(std::span<const LegacyString> texts) {
    bool ascii = true, utf8 = true, utf8Evidence = false;
    for (const LegacyString& t : texts) {
        if (IsAscii(t.bytes)) continue;  // valid UTF-8 as well
        ascii = false;
        if (utf8) utf8 = IsUtf8Text(t.bytes, t.mayBeCut, utf8Evidence);
    }
    if (ascii) return LegacyText::Ascii;
    if (utf8 && utf8Evidence) return LegacyText::Utf8;
    int cp932 = 0, w1252 = 0;
    for (const LegacyString& t : texts) {
        if (IsAscii(t.bytes)) continue;
        if (!ScoreCp932(t.bytes, t.mayBeCut, cp932)) return LegacyText::Windows1252;
        w1252 += Score1252(t.bytes);
    }
    return cp932 > w1252 ? LegacyText::Cp932 : LegacyText::Windows1252;
}

LegacyText DetectLegacyText(std::span<const std::string_view> texts) {
    std::vector<LegacyString> strings;
    strings.reserve(texts.size());
    for (std::string_view t : texts) strings.push_back({t, false});
    return DetectLegacyText(strings);
}

namespace {
LegacyText Forced(LegacyCodepage setting) {
    switch (setting) {
        case LegacyCodepage::Cp932: return LegacyText::Cp932;
        case LegacyCodepage::Latin1: return LegacyText::Windows1252;
        default: return LegacyText(uint8_t(setting));
    }
}
}  // namespace

LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const LegacyString> texts) {
    const LegacyText detected = DetectLegacyText(texts);
    if (detected == LegacyText::Ascii || setting == LegacyCodepage::Auto) return detected;
    return Forced(setting);
}

LegacyText ResolveLegacyText(LegacyCodepage setting, std::span<const std::string_view> texts) {
    const LegacyText detected = DetectLegacyText(texts);
    if (detected == LegacyText::Ascii || setting == LegacyCodepage::Auto) return detected;
    return Forced(setting);
}

LegacyText LegacyTextForTag(LegacyCodepage setting, std::span<const LegacyString> texts) {
    return setting == LegacyCodepage::Auto ? DetectLegacyText(texts) : Forced(setting);
}

std::string DecodeLegacy(std::string_view bytes, LegacyText kind) {
    switch (kind) {
        case LegacyText::Utf8: {
            bytes.remove_suffix(IncompleteUtf8Tail(bytes));
            if (IsValidUtf8(bytes)) return std::string(bytes);
            return Utf16ToUtf8(Utf8ToUtf16(bytes, false), false);  // replaces bad bytes
        }
        case LegacyText::Cp932:
            if (IsAscii(bytes)) return std::string(bytes);
            return DecodeWith(FromCp932(), bytes);
        case LegacyText::Ascii:
        case LegacyText::Windows1252: return Windows1252ToUtf8(bytes);
        default:
            if (IsAscii(bytes)) return std::string(bytes);
            return DecodeWith(*ConvertersOf(uint8_t(kind)).from, bytes);
    }
}

bool EncodeLegacy(std::string_view utf8, LegacyText kind, std::string& out) {
    switch (kind) {
        case LegacyText::Utf8: out.assign(utf8); return true;
        case LegacyText::Windows1252: {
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
        case LegacyText::Ascii:
        case LegacyText::Cp932: return Utf8ToCp932(utf8, out);
        default:
            if (IsAscii(utf8)) {
                out.assign(utf8);
                return true;
            }
            return EncodeWith(*ConvertersOf(uint8_t(kind)).to, utf8, out);
    }
}

std::string CutLegacy(std::string_view bytes, size_t maxBytes, LegacyText kind) {
    if (bytes.size() <= maxBytes) return std::string(bytes);
    switch (kind) {
        case LegacyText::Utf8: return CutUtf8(bytes, maxBytes);
        case LegacyText::Ascii:
        case LegacyText::Cp932: return CutCp932(bytes, maxBytes);
        case LegacyText::Windows1252: return std::string(bytes.substr(0, maxBytes));
        default: break;
    }
    // Any other code page: the longest prefix that decodes to whole characters (a character
    // is at most 4 bytes in every code page iconv has).
    Converter& conv = *ConvertersOf(uint8_t(kind)).from;
    for (size_t end = maxBytes; end + 4 > maxBytes && end > 0; --end) {
        std::string ignored;
        if (conv.Convert(bytes.substr(0, end), ignored) == end) return std::string(bytes.substr(0, end));
    }
    return std::string();
}

}  // namespace text
