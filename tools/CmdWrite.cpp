// redoz3uduruv-tag set-v1 / set-v2 / delete-v1 / delete-v2 / rename: the tag editor's writes
// from the command line, through the same tag update as the editor. Each set-* changes only
// the fields given (every other field of the tag keeps its bytes) and writes that one tag.
// Errors print the editor's message on stderr and exit with status 1 (2 for wrong
// arguments); the file is then unchanged.

#include <iostream>
#include <map>
#include <tuple>

#include "TagTool.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/NameFormat.h"
#include "mp3/TagFields.h"
#include "tagupdate/TagUpdate.h"

namespace {

using tagfields::Bit;
using tagfields::V1Field;
using tagfields::V2Field;
using tagupdate::TagAction;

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

// --legacy auto|cp932|latin1: how legacy text (ID3v1, encoding 0) is read.
bool ParseLegacy(const Arguments& a, text::LegacyCodepage& legacy) {
    legacy = text::LegacyCodepage::Auto;
    auto it = a.options.find("legacy");
    if (it == a.options.end() || it->second == "auto") return true;
    if (it->second == "cp932") {
        legacy = text::LegacyCodepage::Cp932;
        return true;
    }
    if (it->second == "latin1") {
        legacy = text::LegacyCodepage::Latin1;
        return true;
    }
    return false;
}
constexpr const char* kLegacyUsage = "--legacy には auto, cp932, latin1 のどれかを指定してください";

bool Analyze(CMp3Info& info, const std::string& file, text::LegacyCodepage legacy) {
    return AnalyzeFile(info, file, TagReadLevel::Full, legacy) == AnalyzeResult::Ok;
}

int RunSetV1(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {"title", "artist", "album", "year", "comment", "track", "genre", "legacy"}, {});
    if (!a.ok) return Usage(a.error);
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return Usage(kLegacyUsage);
    tagupdate::TagUpdateRequest request;
    request.path = a.file;
    request.legacy = legacy;
    CMp3Info& info = request.fields;
    if (!Analyze(info, a.file, legacy)) return Fail(kId3v1WriteFailedMessage);
    const std::tuple<const char*, std::string CMp3Info::*, V1Field> texts[] = {
        {"title", &CMp3Info::v1Title, V1Field::Title},   {"artist", &CMp3Info::v1Artist, V1Field::Artist},
        {"album", &CMp3Info::v1Album, V1Field::Album},   {"year", &CMp3Info::v1Year, V1Field::Year},
        {"comment", &CMp3Info::v1Comment, V1Field::Comment},
    };
    for (const auto& [name, member, field] : texts) {
        if (auto it = a.options.find(name); it != a.options.end()) {
            info.*member = it->second;
            request.v1Changed |= Bit(field);
        }
    }
    if (auto it = a.options.find("track"); it != a.options.end()) {
        if (!ParseByte(it->second, 255, info.v1Track)) return Usage("--track には 0 から 255 の数を指定してください");
        request.v1Changed |= Bit(V1Field::Track);
    }
    if (auto it = a.options.find("genre"); it != a.options.end()) {
        if (!ParseByte(it->second, 255, info.v1Genre)) return Usage("--genre には 0 から 255 の数を指定してください");
        request.v1Changed |= Bit(V1Field::Genre);
    }
    // Nothing given still writes: a file without a tag gets an empty one.
    request.v1 = TagAction::Write;
    const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
    if (result.v1 != Id3v1WriteResult::Ok) return Fail(kId3v1WriteFailedMessage);
    return 0;
}

int RunSetV2(const std::vector<std::string>& args) {
    Arguments a = Parse(args,
                        {"mode", "title", "artist", "album", "year", "comment", "track", "genre", "composer",
                         "orig-artist", "copyright", "url", "encoded-by", "legacy"},
                        {"unsync"});
    if (!a.ok) return Usage(a.error);
    // Without --mode a new tag is v2.3 in UTF-16, which every other program reads.
    uint8_t mode = uint8_t(Id3v2WriteMode::V23Utf16);
    if (auto it = a.options.find("mode"); it != a.options.end() && !ParseByte(it->second, 4, mode)) {
        return Usage("--mode には 0 から 4 の数を指定してください");
    }
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return Usage(kLegacyUsage);
    tagupdate::TagUpdateRequest request;
    request.path = a.file;
    request.legacy = legacy;
    request.mode = static_cast<Id3v2WriteMode>(mode);
    request.unsync = a.options.count("unsync") > 0;
    request.v2 = TagAction::Write;
    CMp3Info& info = request.fields;
    if (!Analyze(info, a.file, legacy)) return Fail(Id3v2WriteResultMessage(Id3v2WriteResult::Failed));
    const std::tuple<const char*, V2Field> texts[] = {
        {"title", V2Field::Title},         {"artist", V2Field::Artist},
        {"album", V2Field::Album},         {"year", V2Field::Year},
        {"comment", V2Field::Comment},     {"track", V2Field::Track},
        {"genre", V2Field::Genre},         {"composer", V2Field::Composer},
        {"orig-artist", V2Field::OrigArtist}, {"copyright", V2Field::Copyright},
        {"url", V2Field::Url},             {"encoded-by", V2Field::EncodedBy},
    };
    for (const auto& [name, field] : texts) {
        if (auto it = a.options.find(name); it != a.options.end()) {
            info.*tagfields::Member(field) = it->second;
            request.v2Changed |= Bit(field);
        }
    }
    const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
    if (result.v2Refusal != tagupdate::V2Refusal::None) {
        return Fail(tagupdate::V2RefusalMessage(result.v2Refusal));
    }
    if (result.v2 != Id3v2WriteResult::Ok) return Fail(Id3v2WriteResultMessage(result.v2));
    if (const std::string warning = tagupdate::V2WarningMessage(result); !warning.empty()) {
        std::cerr << a.file << ": " << warning << "\n";
    }
    return 0;
}

int RunDeleteV1(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {}, {});
    if (!a.ok) return Usage(a.error);
    tagupdate::TagUpdateRequest request;
    request.path = a.file;
    request.v1 = TagAction::Delete;
    if (tagupdate::RunTagUpdate(request).v1 != Id3v1WriteResult::Ok) return Fail(kId3v1DeleteFailedMessage);
    return 0;
}

int RunDeleteV2(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {}, {});
    if (!a.ok) return Usage(a.error);
    tagupdate::TagUpdateRequest request;
    request.path = a.file;
    request.v2 = TagAction::Delete;
    const Id3v2WriteResult result = tagupdate::RunTagUpdate(request).v2;
    if (result != Id3v2WriteResult::Ok) return Fail(Id3v2WriteResultMessage(result));
    return 0;
}

int RunRename(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--legacy" && i + 1 < args.size()) {
            a.options["legacy"] = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return Usage("rename にはファイルとパターンを指定してください");
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return Usage(kLegacyUsage);
    const std::string& file = positional[0];
    if (positional[1].empty()) return Fail(kRenameEmptyMessage);
    CMp3Info info;
    if (!Analyze(info, file, legacy)) return Fail(kRenameFailedMessage);
    const std::string name = ExpandNameFormat(positional[1], info);
    if (name.empty()) return Fail(kRenameEmptyMessage);
    if (HasForbiddenNameChar(name)) return Fail(kRenameForbiddenMessage);
    if (RenamedPath(file, name) == file) {
        std::cout << file << "\n";  // the name already is the pattern's: nothing to do
        return 0;
    }
    tagupdate::TagUpdateRequest request;
    request.path = file;
    request.legacy = legacy;
    request.rename = true;
    request.newName = name;
    const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
    if (result.rename != RenameResult::Ok) return Fail(RenameResultMessage(result.rename));
    std::cout << result.path << "\n";
    return 0;
}

const tagtool::Registrar kSetV1("set-v1",
                                "set-v1 FILE [--title T] [--artist A] [--album A] [--year Y] [--comment C] "
                                "[--track N] [--genre N] [--legacy auto|cp932|latin1]",
                                RunSetV1);
const tagtool::Registrar kSetV2("set-v2",
                                "set-v2 FILE [--mode 0-4] [--unsync] [--title T] [--artist A] [--album A] "
                                "[--year Y] [--comment C] [--track TEXT] [--genre TEXT] [--composer T] "
                                "[--orig-artist T] [--copyright T] [--url T] [--encoded-by T] "
                                "[--legacy auto|cp932|latin1]   (mode 1, v2.3 UTF-16, unless given)",
                                RunSetV2);
const tagtool::Registrar kDeleteV1("delete-v1", "delete-v1 FILE", RunDeleteV1);
const tagtool::Registrar kDeleteV2("delete-v2", "delete-v2 FILE", RunDeleteV2);
const tagtool::Registrar kRename("rename", "rename FILE PATTERN [--legacy auto|cp932|latin1]   (%1ti %1ar … %2tr2 … %2en; prints the new path)",
                                 RunRename);

}  // namespace
