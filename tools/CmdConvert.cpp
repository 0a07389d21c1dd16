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
#include "mp3/Id3v1Writer.h"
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

// Keep leaves ID3v1 as it is. Update rewrites it from the ID3v2 texts. Delete removes an existing
// ID3v1 tag.
enum class V1Mode { Keep, Update, Delete };

// target is used only when targetGiven is set; otherwise ConvertOne picks the target from each
// file's tag version. batch.writing stays true, so --dry-run and --keep-mtime are accepted.
struct Options {
    Target target = Target::V23Utf16;
    bool targetGiven = false;
    text::LegacyCodepage legacy = text::LegacyCodepage::Auto;
    V1Mode v1 = V1Mode::Keep;
    bool fromV1 = false;
    bool dropUnconvertible = false;  // a v2.2 frame without a v2.3 form is left out
    // RunConvert accepts only values from 1 to 64.
    int jobs = 8;  // files converted at once: most of the time is spent waiting for the disk to sync
    tagtool::BatchOptions batch;
};

// What converting one file printed, kept until the file's turn comes: files are converted
// on several threads (the time goes into waiting for the disk) and reported in order.
struct FileLog {
    std::string out;                                  // standard output (--dry-run lines)
    std::vector<std::pair<bool, std::string>> lines;  // (failure, text) for standard error

    // Builds one dry-run line, "a.mp3: title: FROM → TO", with both values passed through
    // tagtool::JsonString.
    void Show(const std::string& path, const std::string& field, const std::string& from, const std::string& to) {
        out += path + ": " + field + ": " + tagtool::JsonString(from) + " → " + tagtool::JsonString(to) + "\n";
    }
    // Warn and Failed ignore the path, because the reporting thread adds it when it prints the
    // lines in file order.
    void Warn(const std::string&, const std::string& warning) { lines.emplace_back(false, warning); }
    void Failed(const std::string&, const std::string& reason) { lines.emplace_back(true, reason); }
};

// Genre number 13 becomes "(13)", a form GenreNumber reads back as 13.
std::string V1GenreText(uint8_t genre) { return "(" + std::to_string(genre) + ")"; }

// {"CRM", "CRA"} becomes "CRM, CRA".
std::string Joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
    return out;
}

// The leading number of a track text ("3/12" is 3); -1 when there is none.
int TrackNumber(const std::string& track) {
    // Leading spaces are skipped. Digits are added only while n is below 100000, which keeps n
    // from overflowing: "1234567" stops at 123456, " 3/12" gives 3, and "abc" gives -1.
    int n = 0;
    size_t i = 0;
    while (i < track.size() && track[i] == ' ') ++i;
    const size_t start = i;
    for (; i < track.size() && track[i] >= '0' && track[i] <= '9' && n < 100000; ++i) n = n * 10 + (track[i] - '0');
    return i == start ? -1 : n;
}

// The genre number of "(13)", "13" or "(13)Pop"; -1 otherwise.
int GenreNumber(const std::string& genre) {
    // For a text starting with "(", only the part before the first ")" is read, and anything after
    // it is ignored: "(13)Pop" gives "13". A "(" without a ")" gives -1.
    std::string s = genre;
    if (!s.empty() && s[0] == '(') {
        const size_t close = s.find(')');
        if (close == std::string::npos) return -1;
        s = s.substr(1, close - 1);
    }
    const int n = TrackNumber(s);
    // The digits must be exactly the decimal form of n, from 0 to 254. "013", " 13" and "13a" give
    // -1, and so does "255".
    return (n >= 0 && n <= 254 && std::to_string(n) == s) ? n : -1;
}

// Fills the request's empty ID3v2 fields from ID3v1; returns the mask of filled fields.
tagfields::FieldMask FillFromV1(const std::string& path, CMp3Info& info, bool dryRun, FileLog& log) {
    // Fills the copy passed in as info, which is request.fields, not the analysed original. A
    // field is filled only when its ID3v2 value is empty and its ID3v1 value is not. Track 0 and
    // kV1GenreNone count as absent. Each filled field adds its bit to the mask.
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

// Track and Genre get "" here because FillV1FromV2 shows them under their own labels.
const char* V1FieldName(V1Field field) {
    switch (field) {
        case V1Field::Title: return "title";
        case V1Field::Artist: return "artist";
        case V1Field::Album: return "album";
        case V1Field::Year: return "year";
        case V1Field::Comment: return "comment";
        default: return "";
    }
}

// Sets the ID3v1 fields from the ID3v2 ones; warns about values ID3v1 cannot hold whole. An
// empty ID3v2 field never blanks a filled ID3v1 one.
tagfields::FieldMask FillV1FromV2(const std::string& path, CMp3Info& info, FileLog& log, bool dryRun) {
    // Each row gives the ID3v1 member, the ID3v2 member, the field and its width in bytes (30, and
    // 4 for the year).
    tagfields::FieldMask mask = 0;
    const std::tuple<std::string CMp3Info::*, std::string CMp3Info::*, V1Field, size_t> texts[] = {
        {&CMp3Info::v1Title, &CMp3Info::v2Title, V1Field::Title, 30},
        {&CMp3Info::v1Artist, &CMp3Info::v2Artist, V1Field::Artist, 30},
        {&CMp3Info::v1Album, &CMp3Info::v2Album, V1Field::Album, 30},
        {&CMp3Info::v1Year, &CMp3Info::v2Year, V1Field::Year, 4},
        {&CMp3Info::v1Comment, &CMp3Info::v2Comment, V1Field::Comment, 30},
    };
    std::vector<std::tuple<V1Field, std::string, std::string>> shown;  // field, old, new
    // A field is copied only when its ID3v2 text is non-empty and differs from ID3v1. The old
    // value is saved in shown before it is overwritten, so the dry-run lines can show both values.
    for (const auto& [v1, v2, field, max] : texts) {
        const std::string& value = info.*v2;
        if (value.empty() || info.*v1 == value) continue;
        shown.emplace_back(field, info.*v1, value);
        info.*v1 = value;
        mask |= Bit(field);
    }
    // Widths count the bytes of the code page the tag will be written in.
    const text::LegacyText kind = ChooseV1Codepage(info);
    auto width = [&](const std::string& utf8) { return EncodeV1Text(utf8, kind).bytes.size(); };
    for (const auto& [v1, v2, field, max] : texts) {
        if ((mask & Bit(field)) && width(info.*v1) > max) {
            log.Warn(path, std::string("ID3v1 ") + V1FieldName(field) + " cut to " + std::to_string(max) + " bytes");
        }
    }
    // Changed fields that V1FieldsWithoutForm reports as having no form in the chosen code page
    // get a loss warning with their text.
    const tagfields::FieldMask lost = V1FieldsWithoutForm(info, mask);
    for (const auto& [v1, v2, field, max] : texts) {
        if (lost & Bit(field)) log.Warn(path, tagtool::V1LossText(V1FieldName(field), info.*v1));
    }
    if (dryRun) {
        for (const auto& [field, from, to] : shown) log.Show(path, std::string("v1 ") + V1FieldName(field), from, to);
    }
    // "3/12" gives 3. Values above 255 get a warning and are not written, and 0 or a missing
    // number is skipped.
    const int track = TrackNumber(info.v2Track);
    if (track > 255) log.Warn(path, "ID3v1 track " + std::to_string(track) + " dropped (over 255)");
    if (track > 0 && track <= 255 && uint8_t(track) != info.v1Track) {
        // ID3v1 stores the track in the last two of the comment's 30 bytes, so a comment wider
        // than 28 bytes gets a warning. The track is still set.
        if (width(info.v1Comment) > 28) log.Warn(path, "ID3v1 track dropped: the comment takes all 30 bytes");
        if (dryRun) log.Show(path, "v1 track", std::to_string(info.v1Track), std::to_string(track));
        info.v1Track = uint8_t(track);
        mask |= Bit(V1Field::Track);
    }
    // "(17)Rock" gives 17 and is written when it differs. A genre given only as a name leaves the
    // ID3v1 genre unchanged.
    const int genre = GenreNumber(info.v2Genre);
    if (genre >= 0 && uint8_t(genre) != info.v1Genre) {
        if (dryRun) log.Show(path, "v1 genre", std::to_string(info.v1Genre), std::to_string(genre));
        info.v1Genre = uint8_t(genre);
        mask |= Bit(V1Field::Genre);
    }
    return mask;
}

// The frames --from-v1 gives a file without an ID3v2 tag: only the filled fields, so that no
// empty frame is made.
id3v2convert::FrameEdit FramesFromV1(const CMp3Info& info, tagfields::FieldMask filled, uint8_t version) {
    // Only the fields set in filled become frames. The year frame is TDRC for version 4 and TYER
    // otherwise. The comment goes through CommentPayload and the other fields through
    // TextFramePayload.
    id3v2convert::FrameEdit edit;
    edit.newVersion = version;
    const std::tuple<V2Field, const char*, std::string CMp3Info::*> fields[] = {
        {V2Field::Title, "TIT2", &CMp3Info::v2Title},   {V2Field::Artist, "TPE1", &CMp3Info::v2Artist},
        {V2Field::Album, "TALB", &CMp3Info::v2Album},   {V2Field::Year, version >= 4 ? "TDRC" : "TYER", &CMp3Info::v2Year},
        {V2Field::Track, "TRCK", &CMp3Info::v2Track},   {V2Field::Genre, "TCON", &CMp3Info::v2Genre},
    };
    for (const auto& [field, id, member] : fields) {
        if (filled & Bit(field)) edit.set.emplace_back(id, id3v2convert::TextFramePayload(version, info.*member));
    }
    if (filled & Bit(V2Field::Comment)) edit.set.emplace_back("COMM", id3v2convert::CommentPayload(version, info.v2Comment));
    return edit;
}

// Version 3 gives "ID3v2.3 frame flags we cannot keep".
std::string FlagsReason(uint8_t version) {
    return "ID3v2." + std::to_string(version) + " frame flags we cannot keep";
}

// Converts one file; true when it changed (or, with --dry-run, would change).
bool ConvertOne(const std::string& path, const Options& o, FileLog& log, bool& failed) {
    // Runs on a worker thread. It touches only its own info and log and reads the shared Options.
    // The steps run in order: check the file, analyse it, save its times, convert the ID3v2 frames
    // (which may write), analyse it again, then run one tag update for --from-v1 and --v1.
    failed = false;
    // Flattens the reason, records the failure and returns false, so each caller can write "return
    // fail(...)".
    auto fail = [&](std::string reason) {
        for (char& c : reason) {
            if (c == '\n') c = ' ';  // one line per failure
        }
        log.Failed(path, reason);
        failed = true;
        return false;
    };
    const bool dry = o.batch.dryRun;
    // The file is checked for writing unless this is a dry run.
    if (const std::string reason = tagtool::CheckFile(path, !dry); !reason.empty()) return fail(reason);
    CMp3Info info;
    if (AnalyzeFile(info, path, TagReadLevel::Full, o.legacy) != AnalyzeResult::Ok) return fail("not an MP3 file");
    tagtool::KeptTimes times;
    // The times are saved before the first write, so Restore brings back the times from before
    // both writes.
    times.Save(path);
    // Without --to a v2.4 tag stays v2.4 (in UTF-8); everything else becomes v2.3 in UTF-16.
    const Target target = o.targetGiven ? o.target : (info.v2Version == 4 ? Target::V24Utf8 : Target::V23Utf16);
    const Id3v2WriteMode mode = target == Target::V24Utf8 ? Id3v2WriteMode::V24Utf8 : Id3v2WriteMode::V23Utf16;
    bool changed = false;

    if (info.hasV2) {
        // A tag with frame flags that cannot be kept is refused before anything is written.
        if (info.v2UnsupportedFlags) return fail(FlagsReason(info.v2Version));
        safefile::Report report;
        const auto conv = id3v2convert::ConvertFile(path, target, o.legacy, dry, &report, o.dropUnconvertible);
        switch (conv.status) {
            case id3v2convert::Status::Ok: break;
            case id3v2convert::Status::FramesWithoutForm:
                // Converting would lose these frames: the file stays as it is unless asked.
                log.Warn(path, tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP(
                                   "TagTool", "ID3v2.2 のフレーム %1 は ID3v2.3 に対応する形がないため、変換しませんでした"
                                              "（--drop-unconvertible で捨てて変換します）")),
                                               {Joined(conv.framesWithoutForm)}));
                // Returns false without setting failed, so the file is counted as unchanged and
                // has only the warning.
                return false;
            case id3v2convert::Status::UnsupportedFlags: return fail(FlagsReason(info.v2Version));
            case id3v2convert::Status::NotConvertible: return fail("not an MP3 file");
            case id3v2convert::Status::FolderNotWritable: return fail("permission denied (folder)");
            case id3v2convert::Status::UnreadableTag:
            case id3v2convert::Status::TailNotPadding:
                // Rewriting would lose frames or move the audio the tag's size reaches into.
                return fail(tagtool::V2WriteText(id3v2convert::WriteResultOf(conv.status)));
            case id3v2convert::Status::Failed: return fail(report.error ? tagtool::Reason(report.error) : "write failed");
        }
        // This list is non-empty only when dropping was allowed; the warning names the frames that
        // were dropped.
        if (!conv.framesWithoutForm.empty()) {
            log.Warn(path, tagtool::Format(tagtool::Tr(QT_TRANSLATE_NOOP(
                               "TagTool", "ID3v2.3 に対応する形のない ID3v2.2 のフレームを捨てました: %1")),
                                           {Joined(conv.framesWithoutForm)}));
        }
        if (conv.changed) {
            changed = true;
            // The version line appears only when the version changes. A renamed frame is shown as
            // "COM→COMM", for example.
            if (dry) {
                const uint8_t toVersion = target == Target::V24Utf8 ? 4 : 3;
                if (toVersion != info.v2Version) {
                    log.Show(path, "version", "ID3v2." + std::to_string(info.v2Version), "ID3v2." + std::to_string(toVersion));
                }
                for (const auto& f : conv.frames) {
                    log.Show(path, f.newId.empty() ? f.id : f.id + "→" + f.newId, f.oldText, f.newText);
                }
            }
            // The report flags are copied into a TagUpdateResult only so that V2WarningText can
            // word them.
            tagupdate::TagUpdateResult written;
            written.splitHardLink = report.splitHardLink;
            written.ownerNotKept = report.ownerNotKept;
            written.attributesNotKept = report.attributesNotKept;
            if (const std::string warning = tagtool::V2WarningText(written); !warning.empty()) {
                log.Warn(path, warning);
            }
            // After a real write, the file is analysed again so that the tag update starts from
            // the converted texts. In a dry run, info still holds the first analysis.
            if (!dry && AnalyzeFile(info, path, TagReadLevel::Full, o.legacy) != AnalyzeResult::Ok) {
                return fail("not an MP3 file");
            }
        }
    }

    // Writes through the tag update: fields from ID3v1, the ID3v1 tag.
    tagupdate::TagUpdateRequest request;
    request.path = path;
    request.legacy = o.legacy;
    request.mode = mode;
    // request.fields is a copy, so info.hasV1 and info.hasV2 still describe the tags as found on
    // disk.
    request.fields = info;
    if (o.fromV1) {
        const tagfields::FieldMask filled = FillFromV1(path, request.fields, dry, log);
        // An existing ID3v2 tag is rewritten by the tag update with the filled fields marked as
        // changed. With no ID3v2 tag, EditFile creates one directly.
        if (filled && info.hasV2) {
            request.v2 = TagAction::Write;
            request.v2Changed |= filled;
        } else if (filled) {
            // A new tag holds only the filled fields (the writer's new tag has all twelve).
            changed = true;
            if (!dry) {
                safefile::Report report;
                const uint8_t version = target == Target::V24Utf8 ? 4 : 3;
                const auto made = id3v2convert::EditFile(path, FramesFromV1(request.fields, filled, version), false, &report);
                if (made.status == id3v2convert::Status::FolderNotWritable) return fail("permission denied (folder)");
                if (made.status != id3v2convert::Status::Ok) {
                    return fail(report.error ? tagtool::Reason(report.error) : "write failed");
                }
            }
        }
    }
    // request.v1 becomes Write only when some ID3v1 field would change, so a file with empty ID3v2
    // texts gets no new ID3v1 tag.
    if (o.v1 == V1Mode::Update) {
        // A file without ID3v1 gets one only when there is something to put in it.
        const tagfields::FieldMask v1 = FillV1FromV2(path, request.fields, log, dry);
        if (v1) {
            request.v1 = TagAction::Write;
            request.v1Changed = v1;
            if (dry && !info.hasV1) log.Show(path, "v1", "", "(new tag)");
        }
    } else if (o.v1 == V1Mode::Delete && info.hasV1) {
        request.v1 = TagAction::Delete;
        if (dry) log.Show(path, "v1", "ID3v1", "(deleted)");
    }
    // changed is set in a dry run too, so the summary counts files that would change.
    if (request.v2 != TagAction::Keep || request.v1 != TagAction::Keep) {
        changed = true;
        if (!dry) {
            const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request);
            if (result.v2Refusal != tagupdate::V2Refusal::None) return fail(FlagsReason(info.v2Version));
            if (result.v2 != Id3v2WriteResult::Ok) {
                // When the ID3v2 write fails, the file is checked again so that a concrete reason
                // such as "permission denied" is reported before the writer's own text.
                const std::string reason = tagtool::CheckFile(path, true);
                return fail(reason.empty() ? tagtool::V2WriteText(result.v2) : reason);
            }
            if (result.v1 != Id3v1WriteResult::Ok) return fail(tagtool::V1FailedText(false));
            if (const std::string warning = tagtool::V2WarningText(result); !warning.empty()) {
                log.Warn(path, warning);
            }
        }
    }
    // The times are put back once, after the last write, and only when something was written.
    if (changed && !dry && o.batch.keepMtime) times.Restore(path);
    return changed;
}

// "--" makes every later argument an operand. value() moves i past the option's argument and
// returns null when there is none. Batch options are tried before this command's own options. A
// lone "-" is an operand, because only arguments longer than one byte that start with "-" count as
// options.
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
            if (!v || !tagtool::ParseLegacyOption(*v, o.legacy)) return tagtool::UsageError(tagtool::LegacyUsageText(v ? *v : ""));
        } else if (a == "--drop-unconvertible") {
            o.dropUnconvertible = true;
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
            // atoi gives 0 for text that is not a number and for a missing value, so both get the
            // usage error.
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
    // Expansion errors are printed before any file is reported. Each is split at its last ": ", as
    // in ForEachFile.
    for (const std::string& e : errors) batch.Failed(e.substr(0, e.rfind(": ")), e.substr(e.rfind(": ") + 2));
    // done is set by the worker and read by the reporter while the mutex is held, so the reporter
    // can tell a finished slot from an empty one.
    struct Slot {
        FileLog log;
        bool changed = false;
        bool failed = false;
        bool done = false;
    };
    // All slots exist before any thread starts, so a worker stores its result by index and the
    // vector is never resized.
    std::vector<Slot> slots(files.size());
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    // The atomic counter gives each index to exactly one thread. Converting happens without the
    // lock, which is held only to store the slot and wake the reporter.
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
    // 3 files with -j 8 start 3 threads. A single file, or -j 1, starts none, and this thread
    // converts every file before it reports any. With no files, nothing runs.
    const size_t count = std::min<size_t>(files.size(), size_t(o.jobs));
    for (size_t w = 0; count > 1 && w < count; ++w) workers.emplace_back(work);
    // This thread converts too when it is the only one; otherwise it reports in order.
    if (count <= 1) work();
    // Results are reported strictly in file order: slot i is waited for even when later slots are
    // already done. Start is called here, so the progress line follows the reported order.
    for (size_t i = 0; i < files.size(); ++i) {
        Slot slot;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return slots[i].done; });
            slot = std::move(slots[i]);
        }
        batch.Start(files[i]);
        // Dry-run lines go to standard output before the file's warnings and failures go to
        // standard error.
        std::cout << slot.log.out;
        for (const auto& [failure, text] : slot.log.lines) {
            if (failure) {
                batch.Failed(files[i], text);
            } else {
                batch.Warn(files[i], text);
            }
        }
        // A failed file has already been counted through its failure line, so it is not counted
        // again as changed or unchanged.
        if (slot.failed) continue;
        if (slot.changed) {
            batch.Changed();
        } else {
            batch.Unchanged();
        }
    }
    // All workers have finished by this point, because every slot has been reported.
    for (auto& t : workers) t.join();
    // The summary is always printed.
    return batch.Finish(true, o.batch.dryRun);
}

// Registers the command name, the usage line, RunConvert and the help text with
// tagtool::Registrar.
const tagtool::Registrar kConvert(
    "convert",
    "convert [--to v2.3-utf16|v2.4-utf8] [--legacy auto|cp932|latin1|CODEPAGE] [--v1 keep|update|delete] [--from-v1] "
    "[--drop-unconvertible] [-j N] [-r] [-0] [--dry-run] [--keep-mtime] PATH...",
    RunConvert,
    QT_TRANSLATE_NOOP("TagTool",
    "既存のタグを、すべてのフレーム（カバー画像、歌詞、TXXX、PRIV など）を保ったまま Unicode に書き換えます。\n"
    "旧形式（エンコーディング0）のテキストフレームは、タグごとに判定した文字コード（または --legacy で指定した\n"
    "もの）で読み、ID3v2.3 では UTF-16、ID3v2.4 では UTF-8 で書きます。--to がなければ v2.4 のタグは v2.4 のまま、\n"
    "ほかのタグは v2.3 になります。ID3v2.2 のタグはフレームごとに選んだ版の形に移します（PIC→APIC、COM→COMM、\n"
    "TP2→TPE2 など）。対応する形のないフレーム (CRM など) があるファイルは、警告を出して変更しません。\n"
    "空のフレームは作りません。\n"
    "  --to v2.3-utf16|v2.4-utf8   書き込むタグの版（と Unicode のエンコーディング）\n"
    "  --legacy auto|cp932|latin1|文字コード名\n"
    "                              旧形式のテキストの読み方（auto: タグごとに ASCII / UTF-8 / CP932 / Windows-1252\n"
    "                              を判定）。iconv の知っている文字コード名 (gbk、big5、cp949、cp1251、koi8-r、\n"
    "                              cp1250 など) も指定できます\n"
    "  --v1 keep|update|delete     ID3v1 タグをそのままにする、ID3v2 のテキストから書き直す（空の ID3v2 フィールドは\n"
    "                              ID3v1 を消さない）、または削除する\n"
    "  --from-v1                   空の ID3v2 フィールドを ID3v1 から埋める（ID3v2 タグがなければ作る）\n"
    "  --drop-unconvertible        ID3v2.3 に対応する形のない ID3v2.2 のフレームを捨てて変換する\n"
    "  -j N                        同時に変換するファイル数（既定 8）\n"
    "変更の要らないファイルには触れません（更新日時も変えません）。"));

}  // namespace
