// redoz3uduruv-tag convert: rewrites existing tags into Unicode, keeping every frame. The
// legacy (encoding 0) text frames of an ID3v2.3/2.4 tag are re-encoded (see Id3v2Convert.h);
// a v2.2 tag is replaced by a tag of the chosen version; --from-v1 fills empty ID3v2 fields
// from the ID3v1 tag (making an ID3v2 tag when there is none); --v1 update writes the ID3v1
// tag again from the ID3v2 texts, --v1 delete removes it. A file that needs none of this is
// not opened for writing.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "Batch.h"
#include "TagTool.h"
#include "ToolMessages.h"
#include "ToolText.h"
#include "mp3/Id3v2Convert.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/TagFields.h"
#include "tagupdate/TagUpdate.h"

namespace {

using id3v2convert::Target;
using tagfields::Bit;
using tagfields::V1Field;
using tagfields::V2Field;
using tagupdate::TagAction;

enum class V1Mode { Keep, Update, Delete };

struct Options {
    Target target = Target::V23Utf16;
    bool targetGiven = false;
    text::LegacyCodepage legacy = text::LegacyCodepage::Auto;
    V1Mode v1 = V1Mode::Keep;
    bool fromV1 = false;
    int jobs = 8;  // files converted at once: most of the time is spent waiting for the disk to sync
    tagtool::BatchOptions batch;
};

// What converting one file printed, kept until the file's turn comes: files are converted
// on several threads (the time goes into waiting for the disk) and reported in order.
struct FileLog {
    std::string out;                                  // standard output (--dry-run lines)
    std::vector<std::pair<bool, std::string>> lines;  // (failure, text) for standard error

    void Show(const std::string& path, const std::string& field, const std::string& from, const std::string& to) {
        out += path + ": " + field + ": " + tagtool::JsonString(from) + " → " + tagtool::JsonString(to) + "\n";
    }
    void Warn(const std::string&, const std::string& warning) { lines.emplace_back(false, warning); }
    void Failed(const std::string&, const std::string& reason) { lines.emplace_back(true, reason); }
};

std::string V1GenreText(uint8_t genre) { return "(" + std::to_string(genre) + ")"; }

// The leading number of a track text ("3/12" is 3); -1 when there is none.
int TrackNumber(const std::string& track) {
    int n = 0;
    size_t i = 0;
    while (i < track.size() && track[i] == ' ') ++i;
    const size_t start = i;
    for (; i < track.size() && track[i] >= '0' && track[i] <= '9' && n < 100000; ++i) n = n * 10 + (track[i] - '0');
    return i == start ? -1 : n;
}

// The genre number of "(13)", "13" or "(13)Pop"; -1 otherwise.
int GenreNumber(const std::string& genre) {
    std::string s = genre;
    if (!s.empty() && s[0] == '(') {
        const size_t close = s.find(')');
        if (close == std::string::npos) return -1;
        s = s.substr(1, close - 1);
    }
    const int n = TrackNumber(s);
    return (n >= 0 && n <= 254 && std::to_string(n) == s) ? n : -1;
}

// Fills the request's empty ID3v2 fields from ID3v1; returns the mask of filled fields.
tagfields::FieldMask FillFromV1(const std::string& path, CMp3Info& info, bool dryRun, FileLog& log) {
    tagfields::FieldMask mask = 0;
    if (!info.hasV1) return mask;
    auto fill = [&](V2Field field, const std::string& value, const char* name) {
        std::string& target = info.*tagfields::Member(field);
        if (!target.empty() || value.empty()) return;
        if (dryRun) log.Show(path, name, target, value);
        target = value;
        mask |= Bit(field);
    };
    fill(V2Field::Title, info.v1Title, "title");
    fill(V2Field::Artist, info.v1Artist, "artist");
    fill(V2Field::Album, info.v1Album, "album");
    fill(V2Field::Year, info.v1Year, "year");
    fill(V2Field::Comment, info.v1Comment, "comment");
    if (info.v1Track) fill(V2Field::Track, std::to_string(info.v1Track), "track");
    if (info.v1Genre != CMp3Info::kV1GenreNone) fill(V2Field::Genre, V1GenreText(info.v1Genre), "genre");
    return mask;
}

// Sets the ID3v1 fields from the ID3v2 ones; warns about values ID3v1 cannot hold whole.
tagfields::FieldMask FillV1FromV2(const std::string& path, CMp3Info& info, FileLog& log, bool dryRun) {
    tagfields::FieldMask mask = 0;
    const auto kind = static_cast<text::LegacyText>(info.v1Legacy);
    auto width = [&](const std::string& utf8) { return EncodeV1Text(utf8, kind).bytes.size(); };
    const std::tuple<const char*, std::string CMp3Info::*, std::string CMp3Info::*, V1Field, size_t> texts[] = {
        {"title", &CMp3Info::v1Title, &CMp3Info::v2Title, V1Field::Title, 30},
        {"artist", &CMp3Info::v1Artist, &CMp3Info::v2Artist, V1Field::Artist, 30},
        {"album", &CMp3Info::v1Album, &CMp3Info::v2Album, V1Field::Album, 30},
        {"year", &CMp3Info::v1Year, &CMp3Info::v2Year, V1Field::Year, 4},
        {"comment", &CMp3Info::v1Comment, &CMp3Info::v2Comment, V1Field::Comment, 30},
    };
    for (const auto& [name, v1, v2, field, max] : texts) {
        const std::string& value = info.*v2;
        if (width(value) > max) {
            log.Warn(path, std::string("ID3v1 ") + name + " cut to " + std::to_string(max) + " bytes");
        }
        if (info.*v1 == value) continue;
        if (dryRun) log.Show(path, std::string("v1 ") + name, info.*v1, value);
        info.*v1 = value;
        mask |= Bit(field);
    }
    const int track = TrackNumber(info.v2Track);
    if (track > 255) log.Warn(path, "ID3v1 track " + std::to_string(track) + " dropped (over 255)");
    const uint8_t v1Track = track > 0 && track <= 255 ? uint8_t(track) : 0;
    if (v1Track && width(info.v2Comment) > 28) {
        log.Warn(path, "ID3v1 track dropped: the comment takes all 30 bytes");
    }
    if (v1Track != info.v1Track) {
        if (dryRun) log.Show(path, "v1 track", std::to_string(info.v1Track), std::to_string(v1Track));
        info.v1Track = v1Track;
        mask |= Bit(V1Field::Track);
    }
    const int genre = GenreNumber(info.v2Genre);
    if (genre >= 0 && uint8_t(genre) != info.v1Genre) {
        if (dryRun) log.Show(path, "v1 genre", std::to_string(info.v1Genre), std::to_string(genre));
        info.v1Genre = uint8_t(genre);
        mask |= Bit(V1Field::Genre);
    }
    return mask;
}

std::string FlagsReason(uint8_t version) {
    return "ID3v2." + std::to_string(version) + " frame flags we cannot keep";
}

// Converts one file; true when it changed (or, with --dry-run, would change).
bool ConvertOne(const std::string& path, const Options& o, FileLog& log, bool& failed) {
    failed = false;
    auto fail = [&](const std::string& reason) {
        log.Failed(path, reason);
        failed = true;
        return false;
    };
    const bool dry = o.batch.dryRun;
    if (const std::string reason = tagtool::CheckFile(path, !dry); !reason.empty()) return fail(reason);
    CMp3Info info;
    if (AnalyzeFile(info, path, TagReadLevel::Full, o.legacy) != AnalyzeResult::Ok) return fail("not an MP3 file");
    tagtool::KeptTimes times;
    times.Save(path);
    // Without --to a v2.4 tag stays v2.4 (in UTF-8); everything else becomes v2.3 in UTF-16.
    const Target target = o.targetGiven ? o.target : (info.v2Version == 4 ? Target::V24Utf8 : Target::V23Utf16);
    const Id3v2WriteMode mode = target == Target::V24Utf8 ? Id3v2WriteMode::V24Utf8 : Id3v2WriteMode::V23Utf16;
    bool changed = false;

    if (info.hasV2 && info.v2Version != 2) {
        if (info.v2UnsupportedFlags) return fail(FlagsReason(info.v2Version));
        safefile::Report report;
        const auto conv = id3v2convert::ConvertFile(path, target, o.legacy, dry, &report);
        switch (conv.status) {
            case id3v2convert::Status::Ok: break;
            case id3v2convert::Status::UnsupportedFlags: return fail(FlagsReason(info.v2Version));
            case id3v2convert::Status::NotConvertible: return fail("not an MP3 file");
            case id3v2convert::Status::FolderNotWritable: return fail("permission denied (folder)");
            case id3v2convert::Status::Failed: return fail(report.error ? tagtool::Reason(report.error) : "write failed");
        }
        if (conv.changed) {
            changed = true;
            if (dry) {
                const uint8_t toVersion = target == Target::V24Utf8 ? 4 : 3;
                if (toVersion != info.v2Version) {
                    log.Show(path, "version", "ID3v2." + std::to_string(info.v2Version), "ID3v2." + std::to_string(toVersion));
                }
                for (const auto& f : conv.frames) {
                    log.Show(path, f.newId.empty() ? f.id : f.id + "→" + f.newId, f.oldText, f.newText);
                }
            }
            tagupdate::TagUpdateResult written;
            written.splitHardLink = report.splitHardLink;
            written.ownerNotKept = report.ownerNotKept;
            written.attributesNotKept = report.attributesNotKept;
            if (const std::string warning = tagtool::V2WarningText(written); !warning.empty()) {
                log.Warn(path, warning);
            }
            if (!dry && AnalyzeFile(info, path, TagReadLevel::Full, o.legacy) != AnalyzeResult::Ok) {
                return fail("not an MP3 file");
            }
        }
    }

    // Writes through the tag update: a v2.2 tag replaced, fields from ID3v1, the ID3v1 tag.
    tagupdate::TagUpdateRequest request;
    request.path = path;
    request.legacy = o.legacy;
    request.mode = mode;
    request.fields = info;
    if (info.hasV2 && info.v2Version == 2) {
        request.v2 = TagAction::Write;
        request.replaceV22 = true;
        request.v2Changed = tagfields::kAllV2Fields;
        if (dry) log.Show(path, "version", "ID3v2.2", mode == Id3v2WriteMode::V24Utf8 ? "ID3v2.4" : "ID3v2.3");
    }
    if (o.fromV1) {
        const tagfields::FieldMask filled = FillFromV1(path, request.fields, dry, log);
        if (filled) {
            request.v2 = TagAction::Write;
            request.v2Changed |= filled;
        }
    }
    if (o.v1 == V1Mode::Update) {
        const tagfields::FieldMask v1 = FillV1FromV2(path, request.fields, log, dry);
        if (v1 || !info.hasV1) {
            request.v1 = TagAction::Write;
            request.v1Changed = v1;
        }
    } else if (o.v1 == V1Mode::Delete && info.hasV1) {
        request.v1 = TagAction::Delete;
        if (dry) log.Show(path, "v1", "ID3v1", "(deleted)");
    }
    if (request.v2 != TagAction::Keep || request.v1 != TagAction::Keep) {
        changed = true;
        if (!dry) {
            const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
            if (result.v2Refusal != tagupdate::V2Refusal::None) return fail(FlagsReason(info.v2Version));
            if (result.v2 != Id3v2WriteResult::Ok) {
                const std::string reason = tagtool::CheckFile(path, true);
                return fail(reason.empty() ? tagtool::V2WriteText(result.v2) : reason);
            }
            if (result.v1 != Id3v1WriteResult::Ok) return fail(tagtool::V1FailedText(false));
            if (const std::string warning = tagtool::V2WarningText(result); !warning.empty()) {
                log.Warn(path, warning);
            }
        }
    }
    if (changed && !dry && o.batch.keepMtime) times.Restore(path);
    return changed;
}

int RunConvert(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--") {
            operands.insert(operands.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (o.batch.Parse(args, i)) {
        } else if (a == "--to") {
            const std::string* v = value();
            if (v && *v == "v2.3-utf16") {
                o.target = Target::V23Utf16;
            } else if (v && *v == "v2.4-utf8") {
                o.target = Target::V24Utf8;
            } else {
                return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--to には v2.3-utf16 か v2.4-utf8 を指定してください")));
            }
            o.targetGiven = true;
        } else if (a == "--legacy") {
            const std::string* v = value();
            if (v && *v == "auto") {
                o.legacy = text::LegacyCodepage::Auto;
            } else if (v && *v == "cp932") {
                o.legacy = text::LegacyCodepage::Cp932;
            } else if (v && *v == "latin1") {
                o.legacy = text::LegacyCodepage::Latin1;
            } else {
                return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--legacy には auto, cp932, latin1 のどれかを指定してください")));
            }
        } else if (a == "--v1") {
            const std::string* v = value();
            if (v && *v == "keep") {
                o.v1 = V1Mode::Keep;
            } else if (v && *v == "update") {
                o.v1 = V1Mode::Update;
            } else if (v && *v == "delete") {
                o.v1 = V1Mode::Delete;
            } else {
                return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "--v1 には keep, update, delete のどれかを指定してください")));
            }
        } else if (a == "-j" || a == "--jobs") {
            const std::string* v = value();
            o.jobs = v ? std::atoi(v->c_str()) : 0;
            if (o.jobs < 1 || o.jobs > 64) return tagtool::UsageError(
                tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "-j には 1 から 64 の数を指定してください")));
        } else if (a == "--from-v1") {
            o.fromV1 = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return tagtool::UsageError(tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "不明なオプションです: %1")), {a}));
        } else {
            operands.push_back(a);
        }
    }
    if (operands.empty()) return tagtool::UsageError(tagtool::Tr(QT_TRANSLATE_NOOP("TagTool", "ファイルを指定してください")));
    std::vector<std::string> errors;
    const std::vector<std::string> files = tagtool::ExpandOperands(operands, o.batch, errors);
    tagtool::Batch batch(files.size());
    for (const std::string& e : errors) batch.Failed(e.substr(0, e.rfind(": ")), e.substr(e.rfind(": ") + 2));
    struct Slot {
        FileLog log;
        bool changed = false;
        bool failed = false;
        bool done = false;
    };
    std::vector<Slot> slots(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < files.size();) {
            Slot slot;
            slot.changed = ConvertOne(files[i], o, slot.log, slot.failed);
            slot.done = true;
            std::lock_guard<std::mutex> lock(mutex);
            slots[i] = std::move(slot);
            finished.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const size_t count = std::min<size_t>(files.size(), size_t(o.jobs));
    for (size_t w = 0; count > 1 && w < count; ++w) workers.emplace_back(work);
    // This thread converts too when it is the only one; otherwise it reports in order.
    if (count <= 1) work();
    for (size_t i = 0; i < files.size(); ++i) {
        Slot slot;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return slots[i].done; });
            slot = std::move(slots[i]);
        }
        batch.Start(files[i]);
        std::cout << slot.log.out;
        for (const auto& [failure, text] : slot.log.lines) {
            if (failure) {
                batch.Failed(files[i], text);
            } else {
                batch.Warn(files[i], text);
            }
        }
        if (slot.failed) continue;
        if (slot.changed) {
            batch.Changed();
        } else {
            batch.Unchanged();
        }
    }
    for (auto& t : workers) t.join();
    return batch.Finish(true, o.batch.dryRun);
}

const tagtool::Registrar kConvert(
    "convert",
    "convert [--to v2.3-utf16|v2.4-utf8] [--legacy auto|cp932|latin1] [--v1 keep|update|delete] [--from-v1] "
    "[-j N] [-r] [-0] [--dry-run] [--keep-mtime] PATH...",
    RunConvert,
    QT_TRANSLATE_NOOP("TagTool",
    "既存のタグを、すべてのフレーム（カバー画像、歌詞、TXXX、PRIV など）を保ったまま Unicode に書き換えます。\n"
    "旧形式（エンコーディング0）のテキストフレームは、タグごとに判定した文字コード（または --legacy で指定した\n"
    "もの）で読み、ID3v2.3 では UTF-16、ID3v2.4 では UTF-8 で書きます。--to がなければ v2.4 のタグは v2.4 のまま、\n"
    "ほかのタグは v2.3 になります。ID3v2.2 のタグは選んだ版になります。\n"
    "  --to v2.3-utf16|v2.4-utf8   書き込むタグの版（と Unicode のエンコーディング）\n"
    "  --legacy auto|cp932|latin1  旧形式のテキストの読み方（auto: タグごとに判定）\n"
    "  --v1 keep|update|delete     ID3v1 タグをそのままにする、ID3v2 のテキストから書き直す、または削除する\n"
    "  --from-v1                   空の ID3v2 フィールドを ID3v1 から埋める（ID3v2 タグがなければ作る）\n"
    "  -j N                        同時に変換するファイル数（既定 8）\n"
    "変更の要らないファイルには触れません（更新日時も変えません）。"));

}  // namespace
