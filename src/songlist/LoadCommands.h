#pragma once
// The loading commands of the player and the list window, behind their dialogs: each
// takes what the dialog or the drop delivered (paths in their order, or a folder and the
// state of the "サブフォルダも含む" box), loads it into the song list, reports the notices
// of the load and finally asks the host to start playback (AfterAdd) or to refresh.
// The window shows the dialog and sets the modal-dialog flag; it calls RoomForMore
// before showing a file dialog or folder browser.

#include <cstdint>
#include <string>
#include <vector>

class SongList;

// The path on disk for a path as a file dialog delivered it. A toolkit that holds names as
// Unicode text shows bytes that are not UTF-8 as U+FFFD and hands back that text; each
// such name is looked up among its folder's entries by how it shows (DisplayText). A path
// that exists, or holds no U+FFFD, is returned as it is; so is a name that matches no
// entry or several.
std::string PathOnDisk(const std::string& shownPath);

struct LoadOutcome {
    enum class Next : uint8_t { Nothing, RefreshWindows, AfterAdd };
    Next next = Next::Nothing;
    int afterAddMode = 0;  // with Next::AfterAdd
};

class LoadCommands {
public:
    explicit LoadCommands(SongList& list) : list_(list) {}

    // The failure collection of the player's own commands ("\n" + name per file).
    std::string failedNames;

    // False, after the ListFullBeforeAdding notice, when the list is full.
    bool RoomForMore();

    // Files chosen in the open dialog: mode 0 replaces the list, mode 1 appends. Paths
    // and folders from a dialog go through PathOnDisk.
    LoadOutcome OpenFiles(int mode, const std::vector<std::string>& chosen);
    // A folder: modes 0 (replace) and 1 (append) from the folder browser with its
    // check box; modes 2 and 3 the start folder at start-up (append; 3 with subfolders,
    // 2 without, `recursive` ignored). An empty folder path does nothing.
    LoadOutcome OpenFolder(int mode, const std::string& folder, bool recursive);
    // A favourite's path (file, playlist or folder), replacing the list. Folders are
    // loaded without their subfolders.
    LoadOutcome OpenFavorite(const std::string& path);
    // Items dropped on the player window: replace the list; folders with subfolders.
    LoadOutcome DropOnPlayer(const std::vector<std::string>& items);
    // Items dropped on the list window: appended; playback is never started.
    LoadOutcome DropOnList(const std::vector<std::string>& items);

private:
    LoadOutcome Finish(int afterAddMode);

    SongList& list_;
};
