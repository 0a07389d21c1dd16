/*
 * Runs the song list's load commands. Each command clears failedNames, adds files and playlists
 * through AddPath or folders through AddFolder, and reports failures through the loadmsg helpers.
 * It then returns an outcome after calling the host, in Finish or directly. Dialog paths first
 * pass through PathOnDisk, which recovers the on-disk name of a path shown with U+FFFD by
 * comparing each folder entry's DisplayText with it. Appending commands set the list's
 * firstNewIndex before adding anything, so it points at the first appended song.
 */
#include "songlist/LoadCommands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "mp3/Mp3Analyzer.h"
#include "songlist/LoadMessages.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "songlist/SongText.h"

namespace {

// Dropped items and favourites whose attributes cannot be read count as folders.
bool CountsAsFolder(const std::string& path) {
    // A path that stat cannot read also returns true, so it goes to AddFolder, which returns at
    // once for it without adding a song.
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
}

// The UTF-8 bytes of U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A shown name with each run of U+FFFD made one: toolkits differ in how many they put for
// a broken sequence (one per byte, or one per maximal bad subpart).
std::string FoldReplacements(std::string_view shown) {
    std::string out;
    // For example, "a", two U+FFFD and "b" become "a", one U+FFFD and "b". Both sides of the
    // comparison in PathOnDisk are folded alike.
    for (size_t i = 0; i < shown.size();) {
        if (shown.substr(i, 3) == kReplacement) {
            out += kReplacement;
            while (shown.substr(i, 3) == kReplacement) i += 3;
        } else {
            out += shown[i++];
        }
    }
    return out;
}

}  // namespace

std::string PathOnDisk(const std::string& shownPath) {
    struct stat st {};
    // A path that lstat finds (a dangling link included), or one that holds no U+FFFD, needs no
    // lookup.
    if (shownPath.empty() || ::lstat(shownPath.c_str(), &st) == 0 ||
        shownPath.find(kReplacement) == std::string::npos)
        return shownPath;
    const size_t slash = shownPath.rfind('/');
    if (slash == std::string::npos) return shownPath;
    // The folder part is resolved first, recursively. This way U+FFFD in several components is
    // resolved from the root down.
    const std::string folder = slash == 0 ? std::string("/") : PathOnDisk(shownPath.substr(0, slash));
    const std::string name = shownPath.substr(slash + 1);
    // Keeps the result from starting with "//" when the name sits directly in the root.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (name.find(kReplacement) == std::string::npos) return prefix + name;
    const std::string wanted = FoldReplacements(name);
    std::string match;
    int matches = 0;
    // When the folder cannot be opened, matches stays 0 and the shown name is returned.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (FoldReplacements(DisplayText(entry->d_name)) == wanted) {
                match = entry->d_name;
                ++matches;
            }
        }
        ::closedir(dir);
    }
    // Two names that show alike cannot be told apart: keep the shown one (it fails).
    return prefix + (matches == 1 ? match : name);
}

bool LoadCommands::RoomForMore() {
    if (!list_.IsFull()) return true;
    list_.messages().Notify({NoticeId::ListFullBeforeAdding});
    return false;
}

LoadOutcome LoadCommands::Finish(int afterAddMode) {
    LoadOutcome outcome;
    // An empty list after the load only asks for a refresh. Otherwise mode 1, the append, skips
    // ShowLoadedList before AfterAdd.
    if (list_.songCount() == 0) {
        outcome.next = LoadOutcome::Next::RefreshWindows;
        list_.host().RefreshWindows();
    } else {
        outcome.next = LoadOutcome::Next::AfterAdd;
        outcome.afterAddMode = afterAddMode;
        if (afterAddMode != 1) list_.host().ShowLoadedList();
        list_.host().AfterAdd(afterAddMode);
    }
    return outcome;
}

LoadOutcome LoadCommands::OpenFiles(int mode, const std::vector<std::string>& chosen) {
    // When nothing was chosen, the list and the host are left untouched.
    if (chosen.empty()) return {};
    AnalysisBatch batch;  // one look at the undo journals for all the files
    SongListHost& host = list_.host();
    host.RepaintNow();
    if (mode == 1) {
        list_.firstNewIndex = list_.songCount();
        host.AppendStarting();
    } else {
        host.ReplaceList(list_);
        list_.Clear();
    }
    failedNames.clear();
    for (const std::string& path : chosen) {
        // AddPath returns 1 only when the list is already full, after giving its own ListFull
        // notice, so the remaining paths are not tried.
        if (list_.AddPath(PathOnDisk(path), failedNames) == 1) break;
    }
    loadmsg::ShowNotLoaded(list_.messages(), failedNames);
    return Finish(mode == 1 ? 1 : 0);
}

LoadOutcome LoadCommands::OpenFolder(int mode, const std::string& folder, bool recursive) {
    if (!RoomForMore()) return {};
    // The start-up modes become an append; mode 3 includes subfolders.
    if (mode == 2 || mode == 3) {
        recursive = mode == 3;
        mode = 1;
    }
    if (folder.empty()) return {};
    failedNames.clear();
    list_.host().RepaintNow();
    uint8_t found = 0;
    // AddFolder itself replaces the list or starts the append when it meets the folder's first
    // entry. A folder with no entries therefore leaves the old list in place.
    list_.AddFolder(PathOnDisk(folder), recursive, found, mode, failedNames);
    if (list_.IsFull()) list_.messages().Notify({NoticeId::ListFull});
    // found is 2 once any .mp3 name has been handed to AddPath, even if that file then failed to
    // load.
    if (found == 2) {
        loadmsg::ShowNotLoaded(list_.messages(), failedNames);
        return Finish(mode);
    }
    list_.messages().Notify({NoticeId::NoMp3InChosenFolder});
    // In mode 0 the list may already have been cleared even though no song came in.
    if (list_.songCount() == 0) {
        list_.host().RefreshWindows();
        return {LoadOutcome::Next::RefreshWindows, 0};
    }
    return {};
}

LoadOutcome LoadCommands::OpenFavorite(const std::string& path) {
    SongListHost& host = list_.host();
    host.RepaintNow();
    host.ReplaceList(list_);
    list_.Clear();
    failedNames.clear();
    if (CountsAsFolder(path)) {
        uint8_t found = 0;
        list_.AddFolder(path, false, found, 0, failedNames);
        if (found != 2) loadmsg::ShowNoMp3InFavoriteFolder(list_.messages(), path);
    } else {
        list_.AddPath(path, failedNames);
    }
    if (list_.IsFull()) list_.messages().Notify({NoticeId::ListFull});
    loadmsg::ShowNotLoaded(list_.messages(), failedNames);
    return Finish(0);
}

LoadOutcome LoadCommands::DropOnPlayer(const std::vector<std::string>& items) {
    AnalysisBatch batch;  // one look at the undo journals for all the files
    SongListHost& host = list_.host();
    host.ReplaceList(list_);
    list_.Clear();
    failedNames.clear();
    for (const std::string& item : items) {
        if (CountsAsFolder(item)) {
            uint8_t found = 0;
            // Mode 1 makes each dropped folder append to what earlier items added, instead of
            // clearing the list again.
            list_.AddFolder(item, true, found, 1, failedNames);
            if (found != 2) loadmsg::ShowNoMp3InDroppedFolder(list_.messages(), item);
            if (list_.IsFull()) {
                list_.messages().Notify({NoticeId::ListFull});
                break;
            }
        } else if (list_.AddPath(item, failedNames) == 1) {
            break;
        }
    }
    loadmsg::ShowNotLoaded(list_.messages(), failedNames);
    return Finish(0);
}

LoadOutcome LoadCommands::DropOnList(const std::vector<std::string>& items) {
    if (!RoomForMore()) return {};
    AnalysisBatch batch;  // one look at the undo journals for all the files
    const int32_t firstNew = list_.songCount();
    list_.firstNewIndex = firstNew;
    list_.host().AppendStarting();
    failedNames.clear();
    // Set once a ListFull notice has been given, so the check after the loop does not repeat it.
    bool limitShown = false;
    for (const std::string& item : items) {
        if (CountsAsFolder(item)) {
            uint8_t found = 0;
            list_.AddFolder(item, true, found, 1, failedNames);
            // The folder marks its own first song as the first new one; the whole drop is
            // one append, so the mark goes back to the drop's first song.
            list_.firstNewIndex = firstNew;
            if (found != 2) loadmsg::ShowNoMp3InDroppedFolder(list_.messages(), item);
            if (list_.IsFull()) {
                list_.messages().Notify({NoticeId::ListFull});
                limitShown = true;
                break;
            }
        } else if (list_.AddPath(item, failedNames) == 1) {
            limitShown = true;
            break;
        }
    }
    // The last item can fill the list without any refusal, and that case still gets one notice.
    if (list_.IsFull() && !limitShown) list_.messages().Notify({NoticeId::ListFull});
    loadmsg::ShowNotLoaded(list_.messages(), failedNames);
    // An empty list returns Nothing, with neither a refresh nor AfterAdd.
    if (list_.songCount() == 0) return {};
    list_.host().AfterAdd(1);
    return {LoadOutcome::Next::AfterAdd, 1};
}
