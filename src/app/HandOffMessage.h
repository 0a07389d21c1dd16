#pragma once
// The hand-off message a second start sends to the running instance: its command-line
// paths as raw bytes, so that every byte a Linux file name may hold ("|", a line end,
// bytes that are not UTF-8) arrives unchanged. Both ends are this program.
//
// Layout (all numbers 32-bit big-endian):
//   "RZH1"                magic and version
//   payload length        bytes that follow
//   payload               per path: its length, then its bytes
// A message with no paths is valid: the second start only raises the running instance.
//
// Free of Qt so that the parser can be table-tested and fuzzed alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace handoff {

// Largest payload accepted; a sender that claims more is cut off.
inline constexpr size_t kMaxPayloadBytes = 64u << 20;
inline constexpr size_t kHeaderBytes = 8;

std::string Build(const std::vector<std::string>& paths);

enum class ParseStatus {
    Incomplete,  // more bytes are needed
    Complete,    // `paths` holds the message's paths; `used` bytes belong to it
    Bad,         // not a hand-off message, or a length that does not fit
};

// Reads one message from the start of `bytes`. On Complete, `paths` holds the paths in
// order and `used` the message's length; otherwise both are left as they were.
ParseStatus Parse(std::string_view bytes, std::vector<std::string>& paths, size_t& used);

// `path` made absolute against the working folder `cwd` and cleaned lexically ("." and
// ".." steps, doubled slashes), byte for byte: nothing is decoded. An empty path stays
// empty.
std::string MakeAbsolute(const std::string& path, const std::string& cwd);

// The process's working folder as raw bytes ("/" when it cannot be read).
std::string CurrentFolder();

}  // namespace handoff
