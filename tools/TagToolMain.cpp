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

static void PrintUsage() {
    std::cerr << "使い方: redoz3uduruv-tag コマンド [引数...]\n";
    auto commands = tagtool::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands) std::cerr << "  " << c.usage << "\n";
}

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string name = argv[1];
    for (const auto& c : tagtool::Commands()) {
        if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::cerr << "不明なコマンドです: " << name << "\n";
    PrintUsage();
    return 2;
}
