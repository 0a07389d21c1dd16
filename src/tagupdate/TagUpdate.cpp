#include "tagupdate/TagUpdate.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "mp3/Mp3Analyzer.h"
#include "mp3/SafeFile.h"

namespace tagupdate {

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

TagUpdateResult RunTagUpdate(const TagUpdateRequest& request, TagUpdatePlayer* player) {
    TagUpdateResult result;
    result.path = request.path;
    CMp3Info record = request.fields;
    record.path = request.path;
    if (player) player->Release();

    if (request.v2 != TagAction::Keep) {
        const bool deleting = request.v2 == TagAction::Delete;
        if (!deleting && record.v2Version == 2 && !request.replaceV22) {
            result.v2Refusal = V2Refusal::V22Tag;
        } else if (!deleting && record.v2UnsupportedFlags) {
            result.v2Refusal = V2Refusal::UnsupportedFlags;
        } else if (!request.backupPath.empty() && !MakeBackupCopy(request.path, request.backupPath)) {
            result.v2Refusal = V2Refusal::BackupFailed;
        } else {
            result.v2Attempted = true;
            safefile::Report report;
            result.v2 = WriteId3v2(record, deleting, request.mode, request.unsync, request.v2Changed,
                                   request.replaceV22, &report);
            result.splitHardLink = report.splitHardLink;
            result.ownerNotKept = report.ownerNotKept;
            result.attributesNotKept = report.attributesNotKept;
        }
    }

    if (request.v1 != TagAction::Keep) {
        result.v1Attempted = true;
        result.v1 = WriteId3v1(record, request.v1 == TagAction::Delete, request.v1Changed);
    }

    if (request.rename && (request.newName.empty() || RenamedPath(request.path, request.newName) != request.path)) {
        result.renameAttempted = true;
        std::string renamed;
        result.rename = RenameSongFile(request.path, request.newName, renamed);
        if (result.rename == RenameResult::Ok) result.path = renamed;
    }

    result.rereadFailed =
        AnalyzeFile(result.after, result.path, request.rereadLevel, request.legacy) != AnalyzeResult::Ok;
    if (player) player->Reacquire(result.path, result.rereadFailed ? nullptr : &result.after);
    return result;
}

}  // namespace tagupdate
