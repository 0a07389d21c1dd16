#pragma once
// redoz3uduruv-tag: each sub-command lives in its own file and registers itself here.

#include <functional>
#include <string>
#include <vector>

namespace tagtool {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string name;
    std::string usage;  // Japanese source texts (QT_TRANSLATE_NOOP, context "TagTool"), shown through Tr
    CommandFn run;
    std::string help;  // what --help prints after the usage line
};

std::vector<Command>& Commands();

struct Registrar {
    Registrar(std::string name, std::string usage, CommandFn fn, std::string help = {}) {
        Commands().push_back({std::move(name), std::move(usage), std::move(fn), std::move(help)});
    }
};

// Writes `bytes` as a JSON string literal: valid UTF-8 passes through, control characters
// are escaped, and every byte that is not part of a UTF-8 character becomes U+FFFD, so the
// output is always valid JSON (see HexBytes for getting such bytes back).
std::string JsonString(const std::string& bytes);

// The bytes as lowercase hexadecimal digits, two per byte.
std::string HexBytes(const std::string& bytes);

}  // namespace tagtool
