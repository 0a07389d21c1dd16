#pragma once
// redoz3uduruv-tag: each sub-command lives in its own file and registers itself here.

#include <functional>
#include <string>
#include <vector>

namespace tagtool {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string name;
    std::string usage;
    CommandFn run;
};

std::vector<Command>& Commands();

struct Registrar {
    Registrar(std::string name, std::string usage, CommandFn fn) {
        Commands().push_back({std::move(name), std::move(usage), std::move(fn)});
    }
};

// Writes s as a JSON string literal (UTF-8 passes through; control characters escaped).
std::string JsonString(const std::string& s);

}  // namespace tagtool
