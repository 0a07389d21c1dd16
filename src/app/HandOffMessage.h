#pragma once
// The hand-off message a second start sends to the running instance: its command-line
// paths as raw bytes, so that every byte a Linux file name may hold ("|", a line end,
// bytes that are not UTF-8) arrives unchanged, and the player commands it was given
// (--next, …). Both ends are this program.
//
// Layout (all numbers 32-bit big-endian):
//   "RZH1"                paths only
//   payload length        bytes that follow
//   payload               per path: its length, then its bytes
// or
//   "RZH2"                commands and paths
//   payload length        bytes that follow
//   payload               command count (at least 1); per command its length and its
//                         ASCII name; then per path its length and its bytes
// A message without commands is always sent as RZH1, so every message has exactly one
// form. A message with no paths and no commands is valid: the second start only raises
// the running instance. A command name the receiver does not know is ignored there.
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

// Command names as they travel and as the command line spells them without "--".
inline constexpr std::string_view kPlayPause = "play-pause";
inline constexpr std::string_view kNext = "next";
inline constexpr std::string_view kPrevious = "previous";
inline constexpr std::string_view kStop = "stop";

struct Message {
    std::vector<std::string> paths;
    std::vector<std::string> commands;  // in the order given
    bool operator==(const Message&) const = default;
};

std::string Build(const Message& message);
std::string Build(const std::vector<std::string>& paths);

// Splits a command line (without the program name) into the player commands it names
// ("--play-pause", "--next", "--previous", "--stop") and everything else, in order.
// After "--" nothing is a command (a file may be called "--next"); the first "--" itself
// is dropped.
Message SplitCommandLine(const std::vector<std::string>& args);

enum class ParseStatus {
    Incomplete,  // more bytes are needed
    Complete,    // `paths` holds the message's paths; `used` bytes belong to it
    Bad,         // not a hand-off message, or a length that does not fit
};

// Reads one message from the start of `bytes`. On Complete, `message` holds the paths and
// commands in order and `used` the message's length; otherwise both are left as they were.
ParseStatus Parse(std::string_view bytes, Message& message, size_t& used);
// The same, for callers that want the paths only (the commands are dropped).
ParseStatus Parse(std::string_view bytes, std::vector<std::string>& paths, size_t& used);

// `path` made absolute against the working folder `cwd` and cleaned lexically ("." and
// ".." steps, doubled slashes), byte for byte: nothing is decoded. An empty path stays
// empty.
std::string MakeAbsolute(const std::string& path, const std::string& cwd);

// The process's working folder as raw bytes ("/" when it cannot be read).
std::string CurrentFolder();

}  // namespace handoff
