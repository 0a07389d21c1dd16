#pragma once
// Splitting one fuzzer input into the pieces a target needs. Pieces are separated by a
// NUL byte, so the seed files stay readable text and every mutation of a piece keeps the
// others in place.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> SplitPieces(const uint8_t* data, size_t size, size_t maxPieces) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && pieces.size() < maxPieces) {
            pieces.emplace_back();
        } else {
            pieces.back() += static_cast<char>(data[i]);
        }
    }
    return pieces;
}

// An ID3v2 tag around a fuzzed body: header of the version (3 or 4) and flags, the body's
// syncsafe size, and a footer when a v2.4 tag's flags ask for one.
inline std::string TagAround(uint8_t version, uint8_t flags, const std::string& body, std::string sizeBytes) {
    std::string tag = "ID3";
    tag += char(version);
    tag += '\0';
    tag += char(flags);
    tag += sizeBytes;
    tag += body;
    if (version == 4 && (flags & 0x10)) tag += std::string("3DI") + tag.substr(3, 7);  // footer
    return tag;
}

// Stops the run with a message naming the broken property; libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* property, std::string_view detail = {}) {
    std::fprintf(stderr, "property broken: %s\n", property);
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

}  // namespace fuzz
