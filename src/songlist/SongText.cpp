#include "songlist/SongText.h"

#include <array>
#include <cstdio>

namespace {

struct Token {
    std::string_view text;
    uint8_t flag;
};

// In replacement order.
constexpr std::array<Token, 7> kTokens{{
    {"%ti", 1}, {"%ar", 2}, {"%al", 4}, {"%ye", 8}, {"%co", 16}, {"%tr", 32}, {"%fn", 64},
}};
constexpr uint8_t kFileNameFlag = 64;

std::string TimeField(uint32_t lengthSeconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3u:%02u  ", lengthSeconds / 60, lengthSeconds % 60);
    return buf;
}

// Field values per token, in kTokens order.
using Values = std::array<std::string, 7>;

Values V2Values(const CMp3Info& r, const std::string& fileName) {
    return {r.v2Title, r.v2Artist, r.v2Album, r.v2Year, r.v2Comment, r.v2Track, fileName};
}

Values V1Values(const CMp3Info& r, const std::string& fileName) {
    return {r.v1Title, r.v1Artist, r.v1Album, r.v1Year, r.v1Comment,
            std::to_string(static_cast<unsigned>(r.v1Track)), fileName};
}

// Replaces the first occurrence of each token in the format. Positions are taken in the
// format itself, so a field value that happens to contain a token (a title "50%arms")
// is never replaced again.
std::string FillFormat(std::string_view format, const Values& values) {
    std::array<size_t, kTokens.size()> at{};
    for (size_t t = 0; t < kTokens.size(); ++t) at[t] = format.find(kTokens[t].text);
    std::string text;
    size_t copied = 0;
    for (;;) {
        size_t next = kTokens.size();
        for (size_t t = 0; t < kTokens.size(); ++t) {
            if (at[t] != std::string_view::npos && (next == kTokens.size() || at[t] < at[next])) next = t;
        }
        if (next == kTokens.size()) break;
        text += format.substr(copied, at[next] - copied);
        text += values[next];
        copied = at[next] + 3;
        at[next] = std::string_view::npos;
    }
    text += format.substr(copied);
    return text;
}

}  // namespace

uint8_t ParseMusicinfo(std::string_view format) {
    uint8_t flags = 0;
    for (const Token& token : kTokens) {
        if (format.find(token.text) != std::string_view::npos) flags |= token.flag;
    }
    return flags;
}

std::string ReplaceAt(std::string_view text, std::string_view value, size_t position) {
    if (position > text.size()) position = text.size();
    std::string out(text.substr(0, position));
    out += value;
    if (position + 3 < text.size()) out += text.substr(position + 3);
    return out;
}

std::string FileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DisplayText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = at(i);
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;   // no overlong forms
            if (c == 0xED) hi = 0x9F;   // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
        }
        bool valid = len > 0 && i + len <= bytes.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const unsigned char b = at(i + k);
            valid = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        }
        if (valid) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for the one byte that starts no character
            ++i;
        }
    }
    return out;
}

std::string BuildSongText(const CMp3Info& record, std::string_view format, uint8_t flags) {
    // The file name is bytes and need not be UTF-8; the song text is shown, so it is.
    const std::string fileName = DisplayText(FileNameOf(record.path));
    const Values v2 = V2Values(record, fileName);
    const Values v1 = V1Values(record, fileName);

    bool v2Present = false;
    bool v1Present = false;
    for (size_t t = 0; t < 6; ++t) {
        if (!(flags & kTokens[t].flag)) continue;
        if (!v2[t].empty()) v2Present = true;
        // The ID3v1 track is a number; 0 means none.
        if (t == 5 ? record.v1Track != 0 : !v1[t].empty()) v1Present = true;
    }

    std::string tagText;
    if (v2Present) {
        tagText = FillFormat(format, v2);
    } else if (!v1Present && flags != kFileNameFlag) {
        tagText = fileName;
    } else {
        tagText = FillFormat(format, v1);
    }
    return TimeField(record.lengthSeconds) + tagText;
}

std::string_view SongTextWithoutTime(std::string_view songText) {
    // "%3u:%02u  ": minutes (at least 3 characters), colon, 2 digits, 2 spaces.
    size_t colon = songText.find(':');
    if (colon == std::string_view::npos || colon + 5 > songText.size()) {
        return songText.size() >= 8 ? songText.substr(8) : std::string_view{};
    }
    return songText.substr(colon + 5);
}
