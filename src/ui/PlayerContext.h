#pragma once
// What the two skinned windows share with the application: references to the
// application's state (owned by CPlayerApp) and the services only the application
// and its main frame can give (window visibility, dialogs of src/dialogs, the tray,
// the exit). The ui module never includes src/app; the application implements
// PlayerHost and fills a PlayerContext before it creates the windows.

#include <cstdint>
#include <string>

class QIcon;
class QMenu;
class QWidget;

struct Settings;
class SongList;
class PlaybackController;
struct SkinLayout;
struct CMp3Info;
class MessageSink;
class CPlayerView;
class CPlaylistView;
class ListwindowFrm;

class PlayerHost {
public:
    virtual ~PlayerHost() = default;

    // The main frame's routing of a command chosen in popup menu 130 (or the tray):
    // the player window first, then the frame (window commands 32793/32794, exit 32845).
    virtual void RouteCommand(int commandId) = 0;
    // Command 32845: stop, save and end the program as the close of the main frame does.
    virtual void ExitProgram() = 0;

    // The skin's icon for the tray; a null icon means the program icon.
    virtual void SetSkinIcon(const QIcon& icon) = 0;
    // The tray tip (already cut to 63 bytes) and the tray update; called only when the
    // setting tasktrey is 1.
    virtual void SetTrayTip(const std::string& tip) = 0;
    // The main frame's window title (called only when the setting taskbar is 1).
    virtual void SetFrameTitle(const std::string& title) = 0;

    // Appends the favourite entries (commands 40000 + i) to the "お気に入り" submenu
    // after its "編集" item and separator.
    virtual void AppendFavourites(QMenu* favouritesMenu) = 0;
    // Commands 40000..40050 and 32881.
    virtual void OpenFavourite(int index) = 0;
    virtual void EditFavourites() = 0;

    // Modal dialogs of src/dialogs. Each sets the modal-dialog flag while it runs.
    virtual void OpenSettings() = 0;                 // 32838
    virtual void OpenSeekDialog() = 0;               // 32853
    virtual void ShowListInfo() = 0;                 // 32813 (CsubDlg, list-information mode)
    // CtagDlg on song `index`; `continuous` walks the list; `page` 0 first page, 1 ID3v2 page.
    virtual void OpenTagEditor(int index, bool continuous, uint8_t page) = 0;
    virtual void SavePlaylist() = 0;                 // 32822
};

struct PlayerContext {
    Settings& settings;
    SongList& songs;
    PlaybackController& controller;
    SkinLayout& skin;
    CMp3Info& currentInfo;
    MessageSink& messages;
    uint8_t& modalDialog;       // 1 while one of the program's modal dialogs runs
    std::string dataFolder;     // the program's data folder: skin/, lastlist.m3u, …
    PlayerHost& host;

    // Set by the windows themselves when they are created.
    CPlayerView* playerView = nullptr;
    CPlaylistView* listView = nullptr;
    ListwindowFrm* listFrame = nullptr;
};
