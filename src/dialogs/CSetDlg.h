#pragma once
// The settings dialog ("設定"): two pages that show the settings, and OK (ApplySettings),
// which writes each changed key, and only changed keys, and applies each change at once
// (tray, taskbar, topmost, song-text format, hotkeys, association, skin); the playback
// method takes effect at the next start. Enter on the first page never closes it.

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class QTabWidget;
class Cset1Dlg;
class Cset2Dlg;
class FileAssociation;
class MessageSink;
class SongList;
struct CMp3Info;
struct Settings;

// What the dialog changes beyond the settings themselves; the windows wire these.
struct SettingsDialogHooks {
    std::function<void(bool on)> setTrayIcon;   // on: tip "redoz3uduruv", add, UpdateTitleText; off: delete
    std::function<bool()> mainWindowShown;
    std::function<bool()> listWindowShown;
    std::function<void(bool show)> showMainFrame;
    std::function<void(bool show)> showListFrame;
    std::function<void(bool toolWindow)> setToolWindow;  // taskbar button off = tool window
    std::function<void(bool topmost)> setTopmost;
    std::function<void()> updateTitleText;
    std::function<void()> refreshWindows;        // RefreshList and RefreshPlayer after a rebuild
    std::function<void()> registerHotkeys;
    std::function<void()> unregisterHotkeys;
    // After `skin` changed: LoadSkin, dock the list window below the main window, move and
    // size both frames, ApplySkin of both windows, tray icon, redraw.
    std::function<void()> reloadSkin;
    std::function<QString()> browseFolder;       // "参照"; empty when cancelled
    std::function<void()> openHotkeyDialog;      // "設定" of the hotkeys
    std::function<void()> openFormatList;        // "書式一覧"
};

struct SettingsDialogContext {
    Settings& settings;
    std::filesystem::path iniPath;
    SongList& list;
    const CMp3Info& currentInfo;   // the open song, for the rebuild of the song texts
    MessageSink& messages;
    std::string dataFolder;        // holds the skin folders
    FileAssociation& association;
    uint8_t& mp3Associated;
    uint8_t& m3uAssociated;
};

class CSetDlg : public QDialog {
    Q_OBJECT
public:
    CSetDlg(SettingsDialogContext context, SettingsDialogHooks hooks, QWidget* parent = nullptr);

    void FillSkinList();
    void ApplySettings();  // OK
    void SelectTab(int index);

    Cset1Dlg* page1() const { return page1_; }
    Cset2Dlg* page2() const { return page2_; }
    uint8_t pageEnterMarker = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool Store(const char* key, int64_t value);
    bool Store(const char* key, const std::string& value);

    SettingsDialogContext ctx_;
    SettingsDialogHooks hooks_;
    QTabWidget* tabs_ = nullptr;
    Cset1Dlg* page1_ = nullptr;
    Cset2Dlg* page2_ = nullptr;
    uint8_t currentSettingsPage_ = 1;
};
