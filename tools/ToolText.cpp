#include "ToolText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The English catalogue built into the tool (generated from the .qm at build time; empty in
// a build without the translation tools).
extern const unsigned char kTagToolCatalogue[];
extern const size_t kTagToolCatalogueSize;

namespace tagtool {

namespace {

bool gJapanese = true;

// The layout of a .qm file: a 16-byte magic number, then blocks of (tag byte, 32-bit
// big-endian length, data). The hash block maps the hash of source text + comment to the
// offset of a message record in the message block; a record is a list of (tag, data)
// ending with kEnd, where context and source text are present only where needed to tell
// messages of the same hash apart.
constexpr unsigned char kQmMagic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                        0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
enum Block : uint8_t { kContexts = 0x2f, kHashes = 0x42, kMessages = 0x69 };
enum Tag : uint8_t { kEnd = 1, kTranslation = 3, kObsolete1 = 5, kSourceText = 6, kContext = 7, kComment = 8 };

uint32_t Read32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The ELF hash the catalogue's hash block is sorted by (never 0).
uint32_t ElfHash(std::string_view s) {
    uint32_t h = 0;
    for (unsigned char c : s) {
        h = (h << 4) + c;
        const uint32_t g = h & 0xf0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h ? h : 1;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Utf16BeToUtf8(const unsigned char* p, size_t bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        uint32_t u = uint32_t(p[i]) << 8 | p[i + 1];
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes) {
            const uint32_t low = uint32_t(p[i + 2]) << 8 | p[i + 3];
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

// The translation in the message record at m, or nullopt when the record belongs to another
// context or source text (or is malformed).
std::optional<std::string> RecordTranslation(const unsigned char* m, const unsigned char* end,
                                             std::string_view context, std::string_view source) {
    std::optional<std::string> translation;
    const auto field = [&](std::string_view& out) {
        if (end - m < 4) return false;
        const uint32_t len = Read32(m);
        m += 4;
        if (uint64_t(end - m) < len) return false;
        out = std::string_view(reinterpret_cast<const char*>(m), len);
        m += len;
        return true;
    };
    while (m < end) {
        std::string_view value;
        switch (*m++) {
            case kEnd: return translation;
            case kTranslation: {
                if (end - m < 4) return std::nullopt;
                const uint32_t len = Read32(m);
                m += 4;
                if (len & 1 || uint64_t(end - m) < len) return std::nullopt;  // odd: a null translation
                if (!translation) translation = Utf16BeToUtf8(m, len);
                m += len;
                break;
            }
            case kObsolete1:
                if (end - m < 4) return std::nullopt;
                m += 4;
                break;
            case kSourceText:
                if (!field(value) || value != source) return std::nullopt;
                break;
            case kContext:
                if (!field(value) || value != context) return std::nullopt;
                break;
            case kComment:
                if (!field(value) || !value.empty()) return std::nullopt;
                break;
            default: return std::nullopt;
        }
    }
    return translation;
}

}  // namespace

std::optional<std::string> QmTranslation(std::string_view qm, std::string_view context, std::string_view source) {
    const auto* data = reinterpret_cast<const unsigned char*>(qm.data());
    if (qm.size() < sizeof kQmMagic || std::memcmp(data, kQmMagic, sizeof kQmMagic) != 0) return std::nullopt;
    const unsigned char *hashes = nullptr, *messages = nullptr;
    size_t hashBytes = 0, messageBytes = 0;
    for (size_t at = sizeof kQmMagic; at + 5 <= qm.size();) {
        const uint8_t block = data[at];
        const uint32_t len = Read32(data + at + 1);
        at += 5;
        if (len > qm.size() - at) return std::nullopt;
        if (block == kHashes) hashes = data + at, hashBytes = len;
        if (block == kMessages) messages = data + at, messageBytes = len;
        at += len;
    }
    if (!hashes || !messages) return std::nullopt;
    // The hash block is sorted by hash; messages of equal hash lie next to each other.
    const uint32_t h = ElfHash(source);
    size_t lo = 0, hi = hashBytes / 8;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Read32(hashes + mid * 8) < h) lo = mid + 1;
        else hi = mid;
    }
    for (size_t i = lo; i < hashBytes / 8 && Read32(hashes + i * 8) == h; ++i) {
        const uint32_t offset = Read32(hashes + i * 8 + 4);
        if (offset >= messageBytes) continue;
        if (auto t = RecordTranslation(messages + offset, messages + messageBytes, context, source)) return t;
    }
    return std::nullopt;
}

bool WantsJapanese(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v && *v) return std::strncmp(v, "ja", 2) == 0;
    }
    return false;
}

void ChooseLanguage() {
    gJapanese = WantsJapanese(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string Tr(const char* context, const char* source) {
    if (gJapanese) return source;
    const std::string_view qm(reinterpret_cast<const char*>(kTagToolCatalogue), kTagToolCatalogueSize);
    if (auto english = QmTranslation(qm, context, source); english && !english->empty()) return *english;
    return source;
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            size_t(text[i + 1] - '1') < args.size()) {
            out += args.begin()[text[i + 1] - '1'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace tagtool
