/*
 * Carries out one tag edit on an MP3 file: it releases the player's hold on the file, writes or
 * deletes the ID3v2 tag, writes or deletes the ID3v1 tag, renames the file if asked, then analyses
 * the file again and hands it back to the player. RunTagUpdate runs these steps in that order and
 * collects every outcome in one TagUpdateResult. Both tag writers work from the same CMp3Info
 * record, and ConvertV22Tag updates that record first when a v2.2 tag is being replaced. A refusal
 * stops only the ID3v2 step; the ID3v1 write, the rename and the re-read still run.
 */
#include "tagupdate/TagUpdate.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

#include "mp3/Id3v2Convert.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/SafeFile.h"
#include "songlist/SongText.h"

namespace tagupdate {

// The length comes from seeking to the end, and a negative offset fails the copy. When
// ResolveTarget gives a non-empty target, the bytes go straight from the open descriptor through
// safefile::Replace. Otherwise the whole file is read into memory and written out with
// WriteWholeFile.
bool MakeBackupCopy(const std::string& source, const std::string& backupPath) {
    safefile::Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return false;
    const off_t length = lseek(in.get(), 0, SEEK_END);
    if (length < 0) return false;
    const std::string target = safefile::ResolveTarget(backupPath);
    if (!target.empty()) {
        return safefile::Replace(target, [&](safefile::Sink& sink) {
            return sink.CopyFrom(in.get(), 0, uint64_t(length));
        });
    }
    std::string bytes;
    if (!safefile::ReadAt(in.get(), 0, size_t(length), bytes)) return false;
    return safefile::WriteWholeFile(backupPath, bytes);
}

RenameResult RenameTo(const std::string& path, std::string_view name, std::string& newPath) {
    if (name.empty()) return RenameResult::EmptyName;
    const std::string present = FileNameOf(path);
    for (const char c : std::string_view("\\/:*?\"<>|")) {
        if (std::count(name.begin(), name.end(), c) > std::count(present.begin(), present.end(), c))
            return RenameResult::ForbiddenChar;
    }
    std::string target = RenamedPath(path, name);
    const RenameResult result = RenameNoReplace(path, target);
    if (result == RenameResult::Ok) newPath = std::move(target);
    return result;
}

// Each token is searched anywhere in the pattern, and the result follows kEntries order, not the
// order in the pattern. The ID3v1 track counts as empty when it is 0.
std::vector<NameToken> EmptyNameFields(std::string_view pattern, const CMp3Info& fields) {
    using F = NameField;
    struct Entry {
        NameToken token;
        const std::string CMp3Info::*text;  // nullptr for the ID3v1 track
    };
    static const Entry kEntries[] = {
        {{"%1ti", true, F::Title}, &CMp3Info::v1Title},        {{"%1ar", true, F::Artist}, &CMp3Info::v1Artist},
        {{"%1al", true, F::Album}, &CMp3Info::v1Album},        {{"%1ye", true, F::Year}, &CMp3Info::v1Year},
        {{"%1cm", true, F::Comment}, &CMp3Info::v1Comment},    {{"%1tr", true, F::Track}, nullptr},
        {{"%2ti", false, F::Title}, &CMp3Info::v2Title},       {{"%2ar", false, F::Artist}, &CMp3Info::v2Artist},
        {{"%2al", false, F::Album}, &CMp3Info::v2Album},       {{"%2ye", false, F::Year}, &CMp3Info::v2Year},
        {{"%2cm", false, F::Comment}, &CMp3Info::v2Comment},   {{"%2tr", false, F::Track}, &CMp3Info::v2Track},
        {{"%2sa", false, F::Composer}, &CMp3Info::v2Composer}, {{"%2or", false, F::OrigArtist}, &CMp3Info::v2OrigArtist},
        {{"%2co", false, F::Copyright}, &CMp3Info::v2Copyright}, {{"%2ur", false, F::Url}, &CMp3Info::v2Url},
        {{"%2en", false, F::EncodedBy}, &CMp3Info::v2EncodedBy},
    };
    std::vector<NameToken> empty;
    for (const Entry& e : kEntries) {
        if (pattern.find(e.token.token) == std::string_view::npos) continue;
        if (e.text ? (fields.*(e.text)).empty() : fields.v1Track == 0) empty.push_back(e.token);
    }
    return empty;
}

namespace {

// The v2.2 tag the caller asked to replace becomes a tag of the mode's version frame by frame
// (cover, lyrics, every other frame kept; frames without a v2.3 form, which the caller has
// named to the user, dropped), and the record takes the new tag's facts, so that the edited
// fields are then written into it like into any v2.3/v2.4 tag. False (result.v2 set) when
// the conversion failed; the file is then unchanged.
bool ConvertV22Tag(const TagUpdateRequest& request, CMp3Info& record, TagUpdateResult& result) {
    // The three V24 modes get a v2.4 UTF-8 tag; every other mode gets a v2.3 UTF-16 tag.
    const bool v24 = request.mode == Id3v2WriteMode::V24 || request.mode == Id3v2WriteMode::V24Utf16 ||
                     request.mode == Id3v2WriteMode::V24Utf8;
    safefile::Report report;
    const auto conv = id3v2convert::ConvertFile(request.path, v24 ? id3v2convert::Target::V24Utf8 : id3v2convert::Target::V23Utf16,
                                                request.legacy, false, &report, true);
    // These flags are copied before the checks below, so they reach the caller even when the
    // conversion or the re-read fails.
    result.splitHardLink = report.splitHardLink;
    result.ownerNotKept = report.ownerNotKept;
    result.attributesNotKept = report.attributesNotKept;
    CMp3Info now;
    if (conv.status != id3v2convert::Status::Ok ||
        AnalyzeFile(now, request.path, TagReadLevel::Full, request.legacy) != AnalyzeResult::Ok) {
        // Ok: the file was converted but no longer reads; the refusals keep their reasons.
        result.v2 = conv.status == id3v2convert::Status::Ok ? Id3v2WriteResult::Failed
                                                             : id3v2convert::WriteResultOf(conv.status);
        return false;
    }
    // Only the tag's layout facts are taken from the converted file, together with its size, so
    // the user's edited fields in record are still the ones WriteId3v2 writes afterwards.
    record.v2Version = now.v2Version;
    record.v2TagSize = now.v2TagSize;
    record.v2Unsync = now.v2Unsync;
    record.v2UnsupportedFlags = now.v2UnsupportedFlags;
    record.v2Encoding = now.v2Encoding;
    record.v2Legacy = now.v2Legacy;
    record.hasV2 = now.hasV2;
    record.fileSize = now.fileSize;
    return true;
}

}  // namespace

TagUpdateResult RunTagUpdate(const TagUpdateRequest& request, TagUpdatePlayer* player) {
    TagUpdateResult result;
    result.path = request.path;
    CMp3Info record = request.fields;
    record.path = request.path;
    // Release happens before any write, and Reacquire runs at the end on every path, refusals
    // included.
    if (player) player->Release();

    if (request.v2 != TagAction::Keep) {
        const bool deleting = request.v2 == TagAction::Delete;
        // The v2.2 check and the unsupported-flags check refuse only writes, never a deletion. A
        // backup is made only when backupPath is set, and a failed backup refuses the step. Any
        // refusal leaves v2Attempted false.
        if (!deleting && record.v2Version == 2 && !request.replaceV22) {
            result.v2Refusal = V2Refusal::V22Tag;
        } else if (!deleting && record.v2UnsupportedFlags) {
            result.v2Refusal = V2Refusal::UnsupportedFlags;
        } else if (!request.backupPath.empty() && !MakeBackupCopy(request.path, request.backupPath)) {
            result.v2Refusal = V2Refusal::BackupFailed;
        } else {
            result.v2Attempted = true;
            safefile::Report report;
            if (!deleting && record.v2Version == 2 && !ConvertV22Tag(request, record, result)) {
                // result.v2 says why; the file keeps its v2.2 tag
            } else {
                result.v2 = WriteId3v2(record, deleting, request.mode, request.unsync, request.v2Changed, false, &report);
            }
            // The flags are OR-ed so that a flag set by ConvertV22Tag is not cleared by
            // WriteId3v2's own report.
            result.splitHardLink = result.splitHardLink || report.splitHardLink;
            result.ownerNotKept = result.ownerNotKept || report.ownerNotKept;
            result.attributesNotKept = result.attributesNotKept || report.attributesNotKept;
        }
    }

    if (request.v1 != TagAction::Keep) {
        result.v1Attempted = true;
        // This runs whatever the ID3v2 step did, using the record that conversion may have
        // updated.
        result.v1 = WriteId3v1(record, request.v1 == TagAction::Delete, request.v1Changed);
    }

    // The rename is tried when the name would change the path, or when the name is empty so that
    // RenameTo reports EmptyName.
    if (request.rename && (request.newName.empty() || RenamedPath(request.path, request.newName) != request.path)) {
        result.renameAttempted = true;
        std::string renamed;
        result.rename = RenameTo(request.path, request.newName, renamed);
        if (result.rename == RenameResult::Ok) result.path = renamed;
    }

    // The re-read uses result.path, which is the new path after a successful rename. If it fails,
    // the player gets nullptr instead of result.after.
    result.rereadFailed =
        AnalyzeFile(result.after, result.path, request.rereadLevel, request.legacy) != AnalyzeResult::Ok;
    if (player) player->Reacquire(result.path, result.rereadFailed ? nullptr : &result.after);
    return result;
}

}  // namespace tagupdate
