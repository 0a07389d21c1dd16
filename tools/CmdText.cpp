// redoz3uduruv-tag text: prints the song text of each file, as the list window shows it.
#include <iostream>

#include "Batch.h"
#include "TagTool.h"
#include "ToolText.h"
#include "mp3/Mp3Analyzer.h"
#include "songlist/SongList.h"
#include "songlist/SongText.h"

namespace {

// Prints one line per file built from the --format text, default SongList::kDefaultMusicinfo.
// Files are read at TagReadLevel::Basic. Exit status is 2 for bad arguments or no operands, 1 when
// any file failed or operand expansion reported errors, and 0 otherwise.
int RunText(const std::vector<std::string>& args) {
    std::string format = SongList::kDefaultMusicinfo;
    text::LegacyCodepage legacy = text::LegacyCodepage::Auto;
    std::vector<std::string> files;
    tagtool::BatchOptions batch;
    batch.writing = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (batch.Parse(args, i)) continue;
        if (a == "--format") {
            // Unlike --legacy, a missing --format value is its own error and is not read as "".
            if (i + 1 >= args.size()) {
                std::cerr << tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--format の後に書式を指定してください")) << "\n";
                return 2;
            }
            format = args[++i];
        } else if (a == "--legacy") {
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            if (!tagtool::ParseLegacyOption(value, legacy)) return tagtool::UsageError(tagtool::LegacyUsageText(value));
        } else if (a == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            std::cerr << tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "不明なオプションです: %1")), {a}) << "\n";
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::cerr << tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイルを指定してください")) << "\n";
        return 2;
    }
    std::vector<std::string> errors;
    files = tagtool::ExpandOperands(files, batch, errors);
    for (const std::string& e : errors) std::cerr << e << "\n";
    // The format is parsed once into flags and passed with the format text to BuildSongText for
    // every file.
    const uint8_t flags = ParseMusicinfo(format);
    AnalysisBatch analysisBatch;  // one look at the undo journals for all the files
    bool allOk = true;
    for (const std::string& path : files) {
        CMp3Info info;
        // A file that does not analyse as Ok prints nothing on stdout. Its stderr line names the
        // CheckFile reason, or "not an MP3 file" when CheckFile finds none, and the loop goes on.
        if (AnalyzeFile(info, path, TagReadLevel::Basic, legacy) != AnalyzeResult::Ok) {
            const std::string reason = tagtool::CheckFile(path, false);
            std::cerr << path << ": " << (reason.empty() ? "not an MP3 file" : reason) << "\n";
            allOk = false;
            continue;
        }
        std::cout << BuildSongText(info, format, flags) << "\n";
    }
    return allOk && errors.empty() ? 0 : 1;
}

const tagtool::Registrar kText("text", QT_TRANSLATE_NOOP("TagTool", "text [--format 書式] [--legacy auto|cp932|latin1|文字コード名] [-r] [-0] PATH..."), RunText,
                               QT_TRANSLATE_NOOP("TagTool",
    "各ファイルの曲テキストをリストウインドウと同じ形で出力します（%ar %ti %al ...）。\n"
    "--legacy は旧形式（ID3v1、エンコーディング0）のテキストの文字コードです（convert --help を参照）。"));

}  // namespace
