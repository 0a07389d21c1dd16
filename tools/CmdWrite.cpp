// redoz3uduruv-tag set-v1 / set-v2 / delete-v1 / delete-v2 / rename: the tag editor's writes
// from the command line, through the same tag update as the editor, over one file or many
// (see Batch.h). Each set-* changes only the fields given (every other field of the tag keeps
// its bytes) and writes that one tag; a file whose fields already hold the values is not
// written. Errors are "PATH: reason" lines on stderr, the exit status 1 when some file failed
// (2 for wrong arguments); a failed file is unchanged.

#include <algorithm>
#include <iostream>
#include <map>
#include <tuple>

#include "Batch.h"
#include "TagTool.h"
#include "ToolMessages.h"
#include "ToolText.h"
#include <fstream>
#include <sstream>

#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Convert.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/NameFormat.h"
#include "mp3/TagFields.h"
#include "tagupdate/TagUpdate.h"
#include "texts/TagUpdateTexts.h"

namespace {

using tagfields::Bit;
using tagfields::V1Field;
using tagfields::V2Field;
using tagtool::Outcome;
using tagupdate::TagAction;

// Operands, "--option value" pairs, the flags in flagNames and the shared batch options.
struct Arguments {
    // Operands in command-line order, including everything after "--".
    std::vector<std::string> files;
    // Keys are option names without the leading "--". Flags get the value "1". A repeated option
    // keeps only its last value.
    std::map<std::string, std::string> options;
    // The options shared by all batch commands, filled by BatchOptions::Parse.
    tagtool::BatchOptions batch;
    // Set only after the whole argument list parsed with at least one file. When false, error
    // holds the message.
    bool ok = false;
    std::string error;
};

// Each argument is tried in this order: "--", the batch options, flagNames, valueNames, any other
// dash argument (an error), then a file. Parsing stops at the first error, so later arguments are
// not looked at. Having no files is itself an error.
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
        if (a == "--") {
            parsed.files.insert(parsed.files.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (parsed.batch.Parse(args, i)) {
        } else if (isIn(flagNames)) {
            // substr(2) strips "--", so "--unsync" is stored as "unsync".
            parsed.options[a.substr(2)] = "1";
        } else if (isIn(valueNames)) {
            if (i + 1 >= args.size()) {
                parsed.error = tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "%1 には値が必要です")), {a});
                return parsed;
            }
            // The value is taken as is, even when it begins with "-", so "--title -x" sets the
            // title to "-x".
            parsed.options[a.substr(2)] = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            parsed.error = tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "不明なオプションです: %1")), {a});
            return parsed;
        } else {
            parsed.files.push_back(a);
        }
    }
    if (parsed.files.empty()) {
        parsed.error = tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイルを指定してください"));
        return parsed;
    }
    parsed.ok = true;
    return parsed;
}

// Accepts 1 to 3 decimal digits with no sign or spaces, and a value up to max. For example "007"
// gives 7, while "256" with max 255, "1000" and "-1" are all rejected. out is left untouched on
// failure.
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

// --legacy: how legacy text (ID3v1, encoding 0) is read (see tagtool::ParseLegacyOption).
bool ParseLegacy(const Arguments& a, text::LegacyCodepage& legacy) {
    // The reset comes first, so a missing --legacy yields Auto and a true return.
    legacy = text::LegacyCodepage::Auto;
    auto it = a.options.find("legacy");
    return it == a.options.end() || tagtool::ParseLegacyOption(it->second, legacy);
}
// Builds the usage message for a rejected --legacy value, passing "" when the option was absent.
std::string LegacyUsage(const Arguments& a) {
    auto it = a.options.find("legacy");
    return tagtool::LegacyUsageText(it == a.options.end() ? "" : it->second);
}
constexpr const char* kNotMp3 = "not an MP3 file";

// Every command in this file reads the tags at TagReadLevel::Full and treats any result but Ok as
// not an MP3.
bool Analyze(CMp3Info& info, const std::string& file, text::LegacyCodepage legacy) {
    return AnalyzeFile(info, file, TagReadLevel::Full, legacy) == AnalyzeResult::Ok;
}

// The dry-run line is "PATH: field: "old" → "new"", with both values JSON-quoted so empty and
// multi-line values stay visible on one line.
void Show(const std::string& path, const std::string& field, const std::string& from, const std::string& to) {
    std::cout << path << ": " << field << ": " << tagtool::JsonString(from) << " → " << tagtool::JsonString(to)
              << "\n";
}

// Why a write that the tag update refused or failed did not happen, as one line.
std::string WriteReason(const std::string& path, const std::string& message) {
    // A file-access problem found by CheckFile is reported instead of the update's message. The
    // message's newlines are then flattened so the reason fits one "PATH: reason" line.
    const std::string access = tagtool::CheckFile(path, true);
    if (!access.empty()) return access;
    std::string line = message;
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return line;
}

// V22Tag and UnsupportedFlags have fixed texts, the second naming the tag's minor version, e.g.
// "ID3v2.3 frame flags we cannot keep". Every other refusal goes through WriteReason.
std::string V2RefusalReason(tagupdate::V2Refusal refusal, const CMp3Info& info) {
    switch (refusal) {
        case tagupdate::V2Refusal::V22Tag: return "ID3v2.2 tag: only deleting is possible (convert replaces it)";
        case tagupdate::V2Refusal::UnsupportedFlags:
            return "ID3v2." + std::to_string(info.v2Version) + " frame flags we cannot keep";
        default: return WriteReason(info.path, tagtool::V2RefusalText(refusal));
    }
}

// The options are checked once before any file is touched, so a bad --track or --genre ends with
// status 2 and no writes. Each file is then analysed, edited in memory and written through
// RunTagUpdate with only the v1 tag requested.
int RunSetV1(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {"title", "artist", "album", "year", "comment", "track", "genre", "legacy"}, {});
    if (!a.ok) return tagtool::UsageError(a.error);
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return tagtool::UsageError(LegacyUsage(a));
    uint8_t track = 0, genre = 0;
    if (auto it = a.options.find("track"); it != a.options.end() && !ParseByte(it->second, 255, track)) {
        return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--track には 0 から 255 の数を指定してください")));
    }
    if (auto it = a.options.find("genre"); it != a.options.end() && !ParseByte(it->second, 255, genre)) {
        return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--genre には 0 から 255 の数を指定してください")));
    }
    // Each row holds the option name, the CMp3Info member, the field bit and the byte width ID3v1
    // gives that field.
    const std::tuple<const char*, std::string CMp3Info::*, V1Field, size_t> texts[] = {
        {"title", &CMp3Info::v1Title, V1Field::Title, 30},   {"artist", &CMp3Info::v1Artist, V1Field::Artist, 30},
        {"album", &CMp3Info::v1Album, V1Field::Album, 30},   {"year", &CMp3Info::v1Year, V1Field::Year, 4},
        {"comment", &CMp3Info::v1Comment, V1Field::Comment, 30},
    };
    return tagtool::ForEachFile(a.files, a.batch, true, [&](const std::string& path, tagtool::Batch& batch) {
        tagupdate::TagUpdateRequest request;
        request.path = path;
        request.legacy = legacy;
        // request.fields is the record the analysis fills and the edits change in place, so the
        // update receives the whole existing tag with only the given fields replaced.
        CMp3Info& info = request.fields;
        if (!Analyze(info, path, legacy)) return Outcome::Fail(kNotMp3);
        for (const auto& [name, member, field, width] : texts) {
            auto it = a.options.find(name);
            // A value equal to the current one sets no bit, so rerunning the same command on a
            // file with an ID3v1 tag writes nothing.
            if (it == a.options.end() || info.*member == it->second) continue;
            // In a dry run the value is still assigned, so the width and loss checks below see the
            // new text.
            if (a.batch.dryRun) Show(path, std::string("v1 ") + name, info.*member, it->second);
            info.*member = it->second;
            request.v1Changed |= Bit(field);
        }
        // Widths count the bytes of the code page the whole tag is written in.
        const text::LegacyText kind = ChooseV1Codepage(info);
        for (const auto& [name, member, field, width] : texts) {
            // Only changed fields are measured, in bytes of the chosen code page. For example, a
            // 31-byte title warns "ID3v1 title cut to 30 bytes".
            if ((request.v1Changed & Bit(field)) && EncodeV1Text(info.*member, kind).bytes.size() > width) {
                batch.Warn(path, std::string("ID3v1 ") + name + " cut to " + std::to_string(width) + " bytes");
            }
        }
        // Each field in the returned mask gets one V1LossText warning naming the field and its
        // value.
        const tagfields::FieldMask lost = V1FieldsWithoutForm(info, request.v1Changed);
        for (const auto& [name, member, field, width] : texts) {
            if (lost & Bit(field)) batch.Warn(path, tagtool::V1LossText(name, info.*member));
        }
        if (a.options.count("track") && track != info.v1Track) {
            if (a.batch.dryRun) Show(path, "v1 track", std::to_string(info.v1Track), std::to_string(track));
            info.v1Track = track;
            request.v1Changed |= Bit(V1Field::Track);
        }
        // The check uses 28 bytes because a track number needs the last two comment bytes. It
        // warns whenever a track is set, even one not changed in this run.
        if (info.v1Track && EncodeV1Text(info.v1Comment, kind).bytes.size() > 28) {
            batch.Warn(path, "ID3v1 track dropped: the comment takes all 30 bytes");
        }
        if (a.options.count("genre") && genre != info.v1Genre) {
            if (a.batch.dryRun) Show(path, "v1 genre", std::to_string(info.v1Genre), std::to_string(genre));
            info.v1Genre = genre;
            request.v1Changed |= Bit(V1Field::Genre);
        }
        // Nothing to change still writes when there is no tag: the file gets an empty one.
        if (!request.v1Changed && info.hasV1) return Outcome{};
        // A dry run reports Changed without writing. "(new tag)" is shown when the file has no
        // ID3v1 tag.
        if (a.batch.dryRun) {
            if (!info.hasV1) Show(path, "v1", "", "(new tag)");
            return Outcome{Outcome::Changed, {}};
        }
        request.v1 = TagAction::Write;
        const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
        // Any v1 result but Ok fails the file, with WriteReason preferring an access problem.
        if (result.v1 != Id3v1WriteResult::Ok) return Outcome::Fail(WriteReason(path, tagtool::V1FailedText(false)));
        return Outcome{Outcome::Changed, {}};
    });
}

// Fields known to CMp3Info go through RunTagUpdate. TPE2, TPOS, USLT, APIC and --remove IDs go
// through id3v2convert::EditFile afterwards. Options, the cover file and the IDs are checked once
// up front, so a bad one gives status 2 before any file is touched.
int RunSetV2(const std::vector<std::string>& args) {
    Arguments a = Parse(args,
                        {"mode", "title", "artist", "album", "year", "comment", "track", "genre", "composer",
                         "orig-artist", "copyright", "url", "encoded-by", "legacy", "album-artist", "disc",
                         "lyrics", "cover", "remove"},
                        {"unsync", "remove-cover"});
    if (!a.ok) return tagtool::UsageError(a.error);
    // Without --mode a new tag is v2.3 in UTF-16, which every other program reads.
    uint8_t mode = uint8_t(Id3v2WriteMode::V23Utf16);
    // The mode is limited to 0 to 4 and later cast to Id3v2WriteMode.
    if (auto it = a.options.find("mode"); it != a.options.end() && !ParseByte(it->second, 4, mode)) {
        return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--mode には 0 から 4 の数を指定してください")));
    }
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return tagtool::UsageError(LegacyUsage(a));
    const std::tuple<const char*, V2Field> texts[] = {
        {"title", V2Field::Title},         {"artist", V2Field::Artist},
        {"album", V2Field::Album},         {"year", V2Field::Year},
        {"comment", V2Field::Comment},     {"track", V2Field::Track},
        {"genre", V2Field::Genre},         {"composer", V2Field::Composer},
        {"orig-artist", V2Field::OrigArtist}, {"copyright", V2Field::Copyright},
        {"url", V2Field::Url},             {"encoded-by", V2Field::EncodedBy},
    };
    // Frames the field writer does not know go through a frame edit after the fields.
    const uint8_t newVersion = mode >= 2 ? 4 : 3;
    std::string coverMime, coverData;
    if (auto it = a.options.find("cover"); it != a.options.end()) {
        // The cover file is read once, and the same bytes and MIME type are used for every file in
        // the batch.
        std::ifstream in(it->second, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        coverData = bytes.str();
        if (!in || coverData.empty()) return tagtool::UsageError(it->second + ": " + tagtool::CheckFile(it->second, false));
        // Only the JPEG and PNG signatures are accepted, and the MIME type is taken from the
        // leading bytes, not from the file name.
        if (coverData.compare(0, 3, "\xFF\xD8\xFF") == 0) {
            coverMime = "image/jpeg";
        } else if (coverData.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) {
            coverMime = "image/png";
        } else {
            return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--cover には JPEG か PNG の画像を指定してください")));
        }
    }
    std::vector<std::string> removeIds;
    if (auto it = a.options.find("remove"); it != a.options.end()) {
        std::istringstream ids(it->second);
        // The list is split at commas, e.g. "PRIV,TXXX" gives two IDs. An empty item such as in
        // "PRIV,,TXXX" fails the four-character check.
        for (std::string id; std::getline(ids, id, ',');) {
            if (id.size() != 4 || !id3v2::IsFrameId(id)) {
                return tagtool::UsageError(
                    tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--remove にはフレームID (例: PRIV) を指定してください: %1")), {id}));
            }
            removeIds.push_back(id);
        }
    }
    // The edit is built for a given tag version because text and lyrics payloads depend on it.
    // --remove-cover adds APIC to the removal list. A given cover is set after any removal names.
    auto frameEdit = [&](uint8_t version) {
        id3v2convert::FrameEdit edit;
        edit.newVersion = newVersion;
        edit.remove = removeIds;
        if (a.options.count("remove-cover")) edit.remove.push_back("APIC");
        if (auto it = a.options.find("album-artist"); it != a.options.end()) {
            edit.set.emplace_back("TPE2", id3v2convert::TextFramePayload(version, it->second));
        }
        if (auto it = a.options.find("disc"); it != a.options.end()) {
            edit.set.emplace_back("TPOS", id3v2convert::TextFramePayload(version, it->second));
        }
        if (auto it = a.options.find("lyrics"); it != a.options.end()) {
            edit.set.emplace_back("USLT", id3v2convert::LyricsPayload(version, it->second));
        }
        if (!coverData.empty()) edit.set.emplace_back("APIC", id3v2convert::PicturePayload(coverMime, coverData));
        return edit;
    };
    // Any frame option means EditFile must run, even for a file whose fields need no change.
    const bool framesGiven = !removeIds.empty() || a.options.count("remove-cover") || a.options.count("album-artist") ||
                             a.options.count("disc") || a.options.count("lyrics") || !coverData.empty();
    return tagtool::ForEachFile(a.files, a.batch, true, [&](const std::string& path, tagtool::Batch& batch) {
        tagupdate::TagUpdateRequest request;
        request.path = path;
        request.legacy = legacy;
        request.mode = static_cast<Id3v2WriteMode>(mode);
        request.unsync = a.options.count("unsync") > 0;
        CMp3Info& info = request.fields;
        if (!Analyze(info, path, legacy)) return Outcome::Fail(kNotMp3);
        for (const auto& [name, field] : texts) {
            auto it = a.options.find(name);
            if (it == a.options.end()) continue;
            // tagfields::Member maps the field to its string in CMp3Info, so the comparison and
            // the assignment act on the record the update will write.
            std::string& value = info.*tagfields::Member(field);
            if (value == it->second) continue;
            if (a.batch.dryRun) Show(path, name, value, it->second);
            value = it->second;
            request.v2Changed |= Bit(field);
        }
        // A file without a v2 tag and with no frame options still counts as a write, which creates
        // a tag. With frame options, the frame edit is what supplies the tag instead.
        const bool fieldsToWrite = request.v2Changed || (!info.hasV2 && !framesGiven);
        if (!fieldsToWrite && !framesGiven) return Outcome{};
        // Both refusals come before any write, so a v2.2 tag or a tag with unsupported flags
        // leaves the file unchanged.
        if (info.hasV2 && info.v2Version == 2) return Outcome::Fail(V2RefusalReason(tagupdate::V2Refusal::V22Tag, info));
        if (info.v2UnsupportedFlags) return Outcome::Fail(V2RefusalReason(tagupdate::V2Refusal::UnsupportedFlags, info));
        // The frame edit: done after the fields (so that a new tag has the mode's shape).
        auto editFrames = [&](bool dry) -> Outcome {
            if (!framesGiven) return Outcome{fieldsToWrite ? Outcome::Changed : Outcome::Unchanged, {}};
            CMp3Info now;
            // The file is analysed again after the field write, since that write may have created
            // the tag. The payload version follows the tag now on disk, or newVersion when there
            // is none or the analysis fails.
            const uint8_t version = Analyze(now, path, legacy) && now.hasV2 ? now.v2Version : newVersion;
            safefile::Report report;
            // With dry set, EditFile only works out what would change. conv.frames lists the
            // frames that would go, and conv.changed says whether anything would.
            const auto conv = id3v2convert::EditFile(path, frameEdit(version), dry, &report);
            if (conv.status == id3v2convert::Status::UnsupportedFlags) {
                return Outcome::Fail(V2RefusalReason(tagupdate::V2Refusal::UnsupportedFlags, info));
            }
            if (conv.status != id3v2convert::Status::Ok) {
                return Outcome::Fail(WriteReason(path, tagtool::V2WriteText(id3v2convert::WriteResultOf(conv.status))));
            }
            // A dry run lists each removed or replaced frame with its old text, then each frame to
            // be set with its summary.
            if (dry && conv.changed) {
                for (const auto& f : conv.frames) Show(path, f.id, f.oldText, "(removed or replaced)");
                for (const auto& [id, payload] : frameEdit(version).set) {
                    Show(path, id, "", id3v2convert::FrameSummary(id, payload));
                }
            }
            // Changed when the frame edit changed the file or the fields were written before it.
            return Outcome{conv.changed || fieldsToWrite ? Outcome::Changed : Outcome::Unchanged, {}};
        };
        // In a dry run the fields are not written, so the frame edit works out its changes against
        // the file as it is now.
        if (a.batch.dryRun) {
            if (!info.hasV2 && fieldsToWrite) Show(path, "v2", "", "(new tag)");
            return editFrames(true);
        }
        // Only frame options changed, so RunTagUpdate is skipped and the frame edit runs alone.
        if (!fieldsToWrite) return editFrames(false);
        request.v2 = TagAction::Write;
        const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
        // A refusal found by the update itself is checked before the write result, so its specific
        // reason is the one reported.
        if (result.v2Refusal != tagupdate::V2Refusal::None) return Outcome::Fail(V2RefusalReason(result.v2Refusal, info));
        if (result.v2 != Id3v2WriteResult::Ok) return Outcome::Fail(WriteReason(path, tagtool::V2WriteText(result.v2)));
        if (const std::string warning = tagtool::V2WarningText(result); !warning.empty()) {
            // A warning does not fail the file: it is reported and the frame edit still runs.
            batch.Warn(path, WriteReason(path, warning));
        }
        return editFrames(false);
    });
}

// Deletes one tag kind: v1 when v2 is false, v2 when it is true. Files without that tag are left
// as they are. No legacy option is parsed because only the tag's presence matters.
int RunDelete(const std::vector<std::string>& args, bool v2) {
    Arguments a = Parse(args, {}, {});
    if (!a.ok) return tagtool::UsageError(a.error);
    return tagtool::ForEachFile(a.files, a.batch, true, [&](const std::string& path, tagtool::Batch&) {
        CMp3Info info;
        if (!Analyze(info, path, text::LegacyCodepage::Auto)) return Outcome::Fail(kNotMp3);
        if (!(v2 ? info.hasV2 : info.hasV1)) return Outcome{};
        if (a.batch.dryRun) {
            Show(path, v2 ? "v2" : "v1", v2 ? "ID3v2." + std::to_string(info.v2Version) : "ID3v1", "(deleted)");
            return Outcome{Outcome::Changed, {}};
        }
        tagupdate::TagUpdateRequest request;
        request.path = path;
        (v2 ? request.v2 : request.v1) = TagAction::Delete;
        const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
        if (v2 && result.v2 != Id3v2WriteResult::Ok) {
            return Outcome::Fail(WriteReason(path, tagtool::V2WriteText(result.v2)));
        }
        if (!v2 && result.v1 != Id3v1WriteResult::Ok) return Outcome::Fail(WriteReason(path, tagtool::V1FailedText(true)));
        return Outcome{Outcome::Changed, {}};
    });
}

int RunDeleteV1(const std::vector<std::string>& args) { return RunDelete(args, false); }
int RunDeleteV2(const std::vector<std::string>& args) { return RunDelete(args, true); }

// rename FILE PATTERN, or rename --pattern PATTERN PATH... for many files. Prints each new path.
int RunRename(const std::vector<std::string>& args) {
    Arguments a = Parse(args, {"legacy", "pattern"}, {});
    if (!a.ok) return tagtool::UsageError(a.error);
    text::LegacyCodepage legacy;
    if (!ParseLegacy(a, legacy)) return tagtool::UsageError(LegacyUsage(a));
    std::string pattern;
    if (auto it = a.options.find("pattern"); it != a.options.end()) {
        pattern = it->second;
    } else if (a.files.size() == 2) {
        pattern = a.files.back();
        a.files.pop_back();
    } else {
        return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "rename にはファイルとパターンを指定してください")));
    }
    return tagtool::ForEachFile(a.files, a.batch, true, [&](const std::string& path, tagtool::Batch&) {
        // An empty --pattern is caught per file, so each file fails with the empty-name text.
        if (pattern.empty()) return Outcome::Fail(tagtool::RenameText(RenameResult::EmptyName));
        CMp3Info info;
        if (!Analyze(info, path, legacy)) return Outcome::Fail(kNotMp3);
        // For file names the track "3/12" is track 3: the part after the slash could not be
        // in a name anyway.
        if (const size_t slash = info.v2Track.find('/'); slash != std::string::npos) info.v2Track.resize(slash);
        // A field the pattern names but the file lacks would leave its mark in the name
        // ("000 - .mp3"): refused, naming the fields.
        if (const auto empty = tagupdate::EmptyNameFields(pattern, info); !empty.empty()) {
            return Outcome::Fail(tagtool::Format(
                tagtool::Tr(texts::kTagUpdateContext, texts::EmptyNameFieldsSource()),
                {texts::DescribeNameTokens(empty, [](const char* source) { return tagtool::Tr(texts::kTagUpdateContext, source); })}));
        }
        // The name is built only after the empty-field check, from the record whose v2Track was
        // cut at the slash.
        const std::string name = ExpandNameFormat(pattern, info);
        if (name.empty()) return Outcome::Fail(tagtool::RenameText(RenameResult::EmptyName));
        // Any byte below 0x20 or equal to 0x7F refuses the name. The name is JSON-quoted in the
        // message so the control character can be seen.
        const bool control = std::any_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
        if (control) {
            return Outcome::Fail(tagtool::Format(
                tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイル名に制御文字 (タブ、改行など) は使えません: %1")), {tagtool::JsonString(name)}));
        }
        if (HasForbiddenNameChar(name)) {
            return Outcome::Fail(tagtool::Format(
                tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイル名に使えない文字があります (\\ / : * ? \" < > |): %1")), {name}));
        }
        // The target is compared before anything else is done: a name that already matches prints
        // the path and counts as unchanged.
        const std::string target = RenamedPath(path, name);
        if (target == path) {
            std::cout << path << "\n";  // the name already is the pattern's: nothing to do
            return Outcome{};
        }
        if (a.batch.dryRun) {
            Show(path, "name", path, target);
            return Outcome{Outcome::Changed, {}};
        }
        // The times are saved before the rename. They are restored only with keepMtime, and onto
        // result.path, the path after the rename.
        tagtool::KeptTimes times;
        times.Save(path);
        tagupdate::TagUpdateRequest request;
        request.path = path;
        request.legacy = legacy;
        request.rename = true;
        request.newName = name;
        const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
        if (result.rename != RenameResult::Ok) {
            std::string reason = tagtool::RenameText(result.rename);
            // For a failed rename the intended target is added to the reason.
            if (result.rename == RenameResult::Failed) reason += " (" + target + ")";
            return Outcome::Fail(reason);
        }
        if (a.batch.keepMtime) times.Restore(result.path);
        // The path printed is the one the update reports, which is where the file now is.
        std::cout << result.path << "\n";
        return Outcome{Outcome::Changed, {}};
    });
}

// Each Registrar names a command, its usage line, its handler and its help text, and is
// constructed when the program starts.
const tagtool::Registrar kSetV1(
    "set-v1",
    "set-v1 [--title T] [--artist A] [--album A] [--year Y] [--comment C] [--track N] [--genre N] "
    "[--legacy auto|cp932|latin1|CODEPAGE] PATH...",
    RunSetV1,
    QT_TRANSLATE_NOOP("TagTool",
    "指定した ID3v1 フィールドを書き込みます。ほかのフィールドはバイトのまま保ちます。ID3v1 タグのないファイルには\n"
    "作ります。ID3v1 はテキスト1つにつき30バイト（年は4バイト。28バイトを超えるコメントではトラック番号が入りません）\n"
    "です。長い値は切り詰め、警告を1行出します。テキストはタグ全体で1つの文字コードで書きます: 日本語のないタグで\n"
    "Windows-1252 に書ける値は Windows-1252、日本語は CP932、--legacy で指定した文字コードがあればそれ。\n"
    "どの文字コードにも書けない文字は ? になり、ファイルとフィールドを示す警告を1行出します。"));
const tagtool::Registrar kSetV2(
    "set-v2",
    "set-v2 [--mode 0-4] [--unsync] [--title T] [--artist A] [--album A] [--year Y] [--comment C] "
    "[--track TEXT] [--genre TEXT] [--composer T] [--orig-artist T] [--copyright T] [--url T] "
    "[--encoded-by T] [--album-artist T] [--disc TEXT] [--lyrics TEXT] [--cover FILE.jpg|png] "
    "[--remove-cover] [--remove FRAMEID[,FRAMEID...]] [--legacy auto|cp932|latin1|CODEPAGE] PATH...",
    RunSetV2,
    QT_TRANSLATE_NOOP("TagTool",
    "指定した ID3v2 フィールドを書き込みます。ほかのフレームはバイトのまま保ちます。--mode は新しいタグの形式です:\n"
    "0 v2.3、1 v2.3 UTF-16（既定）、2 v2.4、3 v2.4 UTF-16、4 v2.4 UTF-8。ID3v2.2 のタグには書き込みません\n"
    "（convert で置き換えられます）。\n"
    "  --album-artist T   アルバムアーティスト (TPE2)    --disc TEXT   ディスク番号、例 1/2 (TPOS)\n"
    "  --lyrics TEXT      歌詞 (USLT、既存のものを置き換える)\n"
    "  --cover FILE       JPEG か PNG のファイルを表紙にする (APIC、既存の画像をすべて置き換える)\n"
    "  --remove-cover     画像をすべて削除する    --remove ID,...   これらの ID のフレームをすべて削除する"));
const tagtool::Registrar kDeleteV1("delete-v1", "delete-v1 PATH...", RunDeleteV1, QT_TRANSLATE_NOOP("TagTool", "ID3v1 タグを削除します。"));
const tagtool::Registrar kDeleteV2("delete-v2", "delete-v2 PATH...", RunDeleteV2, QT_TRANSLATE_NOOP("TagTool", "ID3v2 タグを削除します。"));
const tagtool::Registrar kRename(
    "rename", "rename FILE PATTERN | rename --pattern PATTERN PATH...  [--legacy auto|cp932|latin1|CODEPAGE]", RunRename,
    QT_TRANSLATE_NOOP("TagTool",
    "各ファイルの名前をタグから付け直します（フォルダと拡張子は含みません）: ID3v1 からは\n"
    "%1ti %1ar %1al %1yr %1tr2 ...、ID3v2 からは %2ti ... %2en。新しいパスを1行ずつ出力します。"));

}  // namespace
