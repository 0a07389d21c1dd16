#include "TagTool.h"

#include "songlist/SongText.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace tagtool {

std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

std::string JsonString(const std::string& bytes) {
    // JSON text is Unicode: bytes that are not UTF-8 (a CP932 file name) become U+FFFD.
    const std::string s = DisplayText(bytes);
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string HexBytes(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace tagtool

// Options and behaviour every command shares (see Batch.h).
static constexpr const char* kCommonHelp =
    "Every command takes several paths; \"-\" reads paths from standard input, one a line.\n"
    "  -r, --recursive  walk folders (sorted; a folder reached again through a link is skipped)\n"
    "  -0, --null       paths on standard input end with NUL instead of a newline\n"
    "  --dry-run        (writing commands) print per file and field old → new; write nothing\n"
    "  --keep-mtime     (writing commands) a changed file keeps its modification time\n"
    "  --               the arguments after it are paths\n"
    "  --help           this text\n"
    "Errors are one line each on stderr (\"PATH: reason\"); writing commands end with\n"
    "\"N changed, M unchanged, K failed\". Exit status: 0 all went well, 1 some file failed, 2 bad usage.\n";

static void PrintUsage(std::ostream& out) {
    out << "使い方: redoz3uduruv-tag コマンド [引数...]\n"
        << "       redoz3uduruv-tag --version | --help\n";
    auto commands = tagtool::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands) out << "  " << c.usage << "\n";
    out << "\n" << kCommonHelp;
}

static void PrintCommandHelp(const tagtool::Command& c) {
    std::cout << "使い方: redoz3uduruv-tag " << c.usage << "\n";
    if (!c.help.empty()) std::cout << "\n" << c.help << "\n";
    std::cout << "\n" << kCommonHelp;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::cout << "redoz3uduruv-tag " REDOZ_VERSION "\n";
        return 0;
    }
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    for (const auto& c : tagtool::Commands()) {
        if (c.name != name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        for (const std::string& a : args) {
            if (a == "--") break;
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return 0;
            }
        }
        return c.run(args);
    }
    std::cerr << "不明なコマンドです: " << name << "\n";
    PrintUsage(std::cerr);
    return 2;
}
