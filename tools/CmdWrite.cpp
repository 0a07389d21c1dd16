// redoz3uduruv-tag set-v1 / set-v2 / delete-v1 / delete-v2 / rename: the tag editor's writes
// from the command line. Each set-* starts from the file's current fields, changes only the
// fields given and writes that one tag. Errors print the editor's message on stderr and exit
// with status 1 (2 for wrong arguments); the file is then unchanged.

#include <iostream>
#include <map>

#include "TagTool.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/NameFormat.h"

namespace {

constexpr const char* kV22Message = "v2.2タグを読み込みました\nv2.2タグは編集できません（削除はできます）";
constexpr const char* kUnsupportedFlagsMessage = "未対応のフラグが設定されています\nID3v2タグの編集は行えません";

int Usage(const std::string& message) {
    std::cerr << message << "\n";
    return 2;
}

int Fail(const std::string& message) {
    std::cerr << message << "\n";
    return 1;
}

// FILE followed by "--option value" pairs and the flags in flagNames.
struct Arguments {
    std::string file;
    std::map<std::string, std::string> options;
    bool ok = false;
    std::string error;
};

Arguments Parse(const std::vector<std::string>& args, const std::vector<std::string>& valueNames,
                const std::vector<std::string>& flagNames) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto isIn = [&](const std::vector<std::string>& names) {
            for (const auto& n : names) {
                if (a == "--" + n) return true;
            }
            return false;
        };
        if (isIn(flagNames)) {
            parsed.options[a.substr(2)] = "1";
        } else if (isIn(valueNames)) {
            if (i + 1 >= args.size()) {
                parsed.error = a + " には値が必要です";
                return parsed;
            }
            parsed.options[a.substr(2)] = args[++i];
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            parsed.error = "不明なオプションです: " + a;
            return parsed;
        } else if (parsed.file.empty()) {
            parsed.file = a;
        } else {
            parsed.error = "ファイルは一つだけ指定してください";
            return parsed;
        }
    }
    if (parsed.file.empty()) {
        parsed.error = "ファイルを指定してください";
        return parsed;
    }
    parsed.ok = true;
    return parsed;
}

bool ParseByte(const std::string& text, int max, uint8_t& out) {
    if (text.empty() || text.size() > 3) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > max) return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool Analyze(CMp3Info& info, const std::string& file) {
    return AnalyzeFile(info, file, TagReadLevel::Full) == AnalyzeResult::Ok;
}

int RunSetV1(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {"title", "artist", "album", "year", "comment", "track", "genre"}, {});
    if (!a.ok) return Usage(a.error);
    CMp3Info info;
    if (!Analyze(info, a.file)) return Fail(kId3v1WriteFailedMessage);
    const std::pair<const char*, std::string CMp3Info::*> texts[] = {
        {"title", &CMp3Info::v1Title}, {"artist", &CMp3Info::v1Artist}, {"album", &CMp3Info::v1Album},
        {"year", &CMp3Info::v1Year},   {"comment", &CMp3Info::v1Comment},
    };
    for (const auto& [name, field] : texts) {
        if (auto it = a.options.find(name); it != a.options.end()) info.*field = it->second;
    }
    if (auto it = a.options.find("track"); it != a.options.end() && !ParseByte(it->second, 255, info.v1Track)) {
        return Usage("--track には 0 から 255 の数を指定してください");
    }
    if (auto it = a.options.find("genre"); it != a.options.end() && !ParseByte(it->second, 255, info.v1Genre)) {
        return Usage("--genre には 0 から 255 の数を指定してください");
    }
    if (WriteId3v1(info, false) != Id3v1WriteResult::Ok) return Fail(kId3v1WriteFailedMessage);
    return 0;
}

int RunSetV2(const std::vector<std::string>& args) {
    Arguments a = Parse(args,
                        {"mode", "title", "artist", "album", "year", "comment", "track", "genre", "composer",
                         "orig-artist", "copyright", "url", "encoded-by"},
                        {"unsync"});
    if (!a.ok) return Usage(a.error);
    uint8_t mode = 0;
    if (auto it = a.options.find("mode"); it != a.options.end() && !ParseByte(it->second, 4, mode)) {
        return Usage("--mode には 0 から 4 の数を指定してください");
    }
    CMp3Info info;
    if (!Analyze(info, a.file)) return Fail(Id3v2WriteResultMessage(Id3v2WriteResult::Failed));
    if (info.v2Version == 2) return Fail(kV22Message);
    if (info.v2UnsupportedFlags) return Fail(kUnsupportedFlagsMessage);
    const std::pair<const char*, std::string CMp3Info::*> texts[] = {
        {"title", &CMp3Info::v2Title},         {"artist", &CMp3Info::v2Artist},
        {"album", &CMp3Info::v2Album},         {"year", &CMp3Info::v2Year},
        {"comment", &CMp3Info::v2Comment},     {"track", &CMp3Info::v2Track},
        {"genre", &CMp3Info::v2Genre},         {"composer", &CMp3Info::v2Composer},
        {"orig-artist", &CMp3Info::v2OrigArtist}, {"copyright", &CMp3Info::v2Copyright},
        {"url", &CMp3Info::v2Url},             {"encoded-by", &CMp3Info::v2EncodedBy},
    };
    for (const auto& [name, field] : texts) {
        if (auto it = a.options.find(name); it != a.options.end()) info.*field = it->second;
    }
    const Id3v2WriteResult result =
        WriteId3v2(info, false, static_cast<Id3v2WriteMode>(mode), a.options.count("unsync") > 0);
    if (result != Id3v2WriteResult::Ok) return Fail(Id3v2WriteResultMessage(result));
    return 0;
}

int RunDeleteV1(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {}, {});
    if (!a.ok) return Usage(a.error);
    CMp3Info info;
    info.path = a.file;
    if (WriteId3v1(info, true) != Id3v1WriteResult::Ok) return Fail(kId3v1DeleteFailedMessage);
    return 0;
}

int RunDeleteV2(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {}, {});
    if (!a.ok) return Usage(a.error);
    CMp3Info info;
    info.path = a.file;
    const Id3v2WriteResult result = WriteId3v2(info, true, Id3v2WriteMode::V23, false);
    if (result != Id3v2WriteResult::Ok) return Fail(Id3v2WriteResultMessage(result));
    return 0;
}

int RunRename(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("rename にはファイルとパターンを指定してください");
    const std::string& file = args[0];
    if (args[1].empty()) return Fail(kRenameEmptyMessage);
    CMp3Info info;
    if (!Analyze(info, file)) return Fail(kRenameFailedMessage);
    const std::string name = ExpandNameFormat(args[1], info);
    if (!name.empty() && !HasForbiddenNameChar(name) && RenamedPath(file, name) == file) {
        std::cout << file << "\n";  // the name already is the pattern's: nothing to do
        return 0;
    }
    std::string newPath;
    const RenameResult result = RenameSongFile(file, name, newPath);
    if (result != RenameResult::Ok) return Fail(RenameResultMessage(result));
    std::cout << newPath << "\n";
    return 0;
}

const tagtool::Registrar kSetV1("set-v1",
                                "set-v1 FILE [--title T] [--artist A] [--album A] [--year Y] [--comment C] "
                                "[--track N] [--genre N]",
                                RunSetV1);
const tagtool::Registrar kSetV2("set-v2",
                                "set-v2 FILE [--mode 0-4] [--unsync] [--title T] [--artist A] [--album A] "
                                "[--year Y] [--comment C] [--track TEXT] [--genre TEXT] [--composer T] "
                                "[--orig-artist T] [--copyright T] [--url T] [--encoded-by T]",
                                RunSetV2);
const tagtool::Registrar kDeleteV1("delete-v1", "delete-v1 FILE", RunDeleteV1);
const tagtool::Registrar kDeleteV2("delete-v2", "delete-v2 FILE", RunDeleteV2);
const tagtool::Registrar kRename("rename", "rename FILE PATTERN   (%1ti %1ar … %2tr2 … %2en; prints the new path)",
                                 RunRename);

}  // namespace
