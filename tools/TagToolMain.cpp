/*
 * Dispatches the tool's command line to the sub-commands that registered themselves in the shared
 * registry, and supplies the JSON and hex encoders those commands use for output. main first picks
 * the language and installs the journal notice hook, then handles --version and --help itself. It
 * finds the command named by the first argument and passes it the remaining arguments, unless a
 * --help or -h before any "--" asks for that command's help instead. Usage errors exit with 2,
 * after printing the usage list sorted by command name.
 */
#include "TagTool.h"
#include "ToolMessages.h"
#include "ToolText.h"

#include "mp3/SafeFile.h"

#include "songlist/SongText.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace tagtool {

// A function-local static, so Registrar objects in other files can push into it during static
// initialization whatever order those files are initialized in.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

std::string JsonString(const std::string& bytes) {
    // JSON text is Unicode: bytes that are not UTF-8 (a CP932 file name) become U+FFFD.
    const std::string s = DisplayText(bytes);
    std::string out = "\"";
    // Walks the already cleaned text byte by byte; bytes of 0x80 and above belong to UTF-8
    // characters and are copied unchanged.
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
        // High nibble first: byte 0xA5 gives kHex[10] then kHex[5], that is "a5".
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

}  // namespace tagtool

// Options and behaviour every command shares (see Batch.h).
static constexpr const char* kCommonHelp =
    QT_TRANSLATE_NOOP(
    "TagTool",
    "どのコマンドもパスを複数取れます。\"-\" は標準入力からパスを1行に1つずつ読みます。\n"
    "  -r, --recursive  フォルダをたどる（名前順。リンクで再びたどり着いたフォルダは飛ばす）\n"
    "  -0, --null       標準入力のパスを改行ではなく NUL で区切る\n"
    "  --dry-run        （書き込むコマンド）ファイルとフィールドごとに 旧 → 新 を表示し、何も書き込まない\n"
    "  --keep-mtime     （書き込むコマンド）変更したファイルの更新日時を保つ\n"
    "  --               これより後の引数はすべてパス\n"
    "  --help           この説明\n"
    "エラーは1件1行で標準エラー出力に出ます（\"パス: 理由\"）。書き込むコマンドの最後には\n"
    "\"N changed, M unchanged, K failed\" を出力します。終了状態: 0 すべて成功、1 失敗したファイルあり、2 使い方の誤り。\n");

static void PrintUsage(std::ostream& out) {
    out << tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "使い方: redoz3uduruv-tag コマンド [引数...]\n"
                                                    "       redoz3uduruv-tag --version | --help"))
        << "\n";
    // A copy, so sorting by name for display leaves the registry in registration order.
    auto commands = tagtool::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands) out << "  " << tagtool::Tr(c.usage.c_str()) << "\n";
    out << "\n" << tagtool::Tr(kCommonHelp);
}

static void PrintCommandHelp(const tagtool::Command& c) {
    std::cout << tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "使い方: redoz3uduruv-tag %1")),
                                 {tagtool::Tr(c.usage.c_str())})
              << "\n";
    if (!c.help.empty()) std::cout << "\n" << tagtool::Tr(c.help.c_str()) << "\n";
    std::cout << "\n" << tagtool::Tr(kCommonHelp);
}

int main(int argc, char** argv) {
    tagtool::ChooseLanguage();
    // What the undo journals' replay leaves alone is told once, as it is found.
    safefile::SetJournalNoticeHook(tagtool::PrintJournalNotices);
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
        // Only arguments before "--" are checked, so a path literally named --help after "--"
        // still reaches the command.
        for (const std::string& a : args) {
            if (a == "--") break;
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return 0;
            }
        }
        // The command's return value becomes the process exit status.
        return c.run(args);
    }
    std::cerr << tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "不明なコマンドです: %1")), {name}) << "\n";
    PrintUsage(std::cerr);
    return 2;
}
