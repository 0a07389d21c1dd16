#pragma once
// Our media-control string-command interpreter. A caller drives a media device by
// sending command strings, each naming the device by its alias:
//
//   open "PATH" type mpegvideo alias NAME      open a file (quotes needed for spaces)
//   set NAME time format milliseconds          positions in milliseconds ("ms" too)
//   play NAME [from POSITION]                  play, from a position when given
//   pause NAME / resume NAME / stop NAME
//   status NAME position|length|mode|time format
//   close NAME / close all
//
// "status … mode" answers "playing", "paused" or "stopped" (also after the file has
// played to its end). Each device plays its file over a GStreamer playbin with the
// output REDOZ3UDURUV_AUDIO chooses.
//
// Quoting: a double-quoted word may hold spaces; inside it \" stands for a quote and
// \\ for a backslash, any other backslash is literal. QuoteForCommand produces it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mci {

enum Error : uint32_t {
    kOk = 0,
    kUnrecognizedCommand = 261,
    kInvalidDeviceName = 263,
    kMissingParameter = 265,
    kUnrecognizedKeyword = 266,
    kParameterOverflow = 267,
    kFileNotFound = 275,
    kOutOfRange = 278,
    kAliasInUse = 289,
    kBadTimeFormat = 293,
    kUnsupportedDeviceType = 295,
    kCannotLoadDriver = 302,
    kCannotPlayFile = 296,
    kStreamFailure = 346,
    kUnbalancedQuotes = 347,
};

// Interprets one command. When the command answers with text, it is stored in
// *returnText; returnCapacity counts a terminating zero as a fixed-size buffer would,
// so an answer longer than returnCapacity - 1 bytes gives kParameterOverflow.
uint32_t MciSendString(std::string_view command, std::string* returnText = nullptr,
                       size_t returnCapacity = 0);

// The path as one double-quoted word of a command.
std::string QuoteForCommand(std::string_view path);

// Splits a command into words (quotes removed, escapes resolved); nothing on
// unbalanced quotes.
std::optional<std::vector<std::string>> SplitCommand(std::string_view command);

}  // namespace mci
