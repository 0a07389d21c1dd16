#pragma once
// CMainFrame: the program's caption-less top-level window. Its whole client area is the
// skinned player window; besides hosting it, the frame owns the tray icon, the global
// hotkeys, the accelerator keys of both skinned windows, the window commands (show/hide
// of itself and the list window) and the receiver of a second start's paths.

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPlayerApp;
class CPlayerView;
class GlobalHotkeys;
class PortalShortcuts;
class QMessageBox;
class QSystemTrayIcon;

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFirstHotkeyId = 256;
    static constexpr int kLastHotkeyId = 264;

    explicit CMainFrame(CPlayerApp& app);
    ~CMainFrame() override;

    CPlayerView* view() const { return view_; }

    // Offers the command to the player window first, then handles the frame's own.
    void RouteCommand(int commandId);
    // Hotkey ids 256 … 264 (play, stop, pause, back, next, repeat, shuffle, file, folder).
    void OnHotkey(int id);
    // A second start's paths (raw bytes; none when it was started without any): loads
    // them through the application, then restores and raises the frame.
    void OnHandOff(const std::vector<std::string>& paths,
                   const std::vector<std::string>& commands = {});

    // Registers the stored combinations; returns the rows (0 … 8) that could not be
    // registered (another program holds the combination, or this session has no way to
    // grab keys).
    std::vector<int> RegisterGlobalHotkeys();
    void UnregisterGlobalHotkeys();
    GlobalHotkeys& hotkeys() { return *hotkeys_; }
    // On a Wayland session (or without X11) whose desktop portal offers global shortcuts,
    // the nine actions are bound there instead of grabbed; asked once, when first needed.
    bool HotkeysThroughPortal();

    // The accelerator keys work in the frame and in every window passed here (the list
    // window): key presses for those windows are looked up in the table first.
    void InstallAccelerators(QWidget* window);

    // Tray icon: shown while the setting tasktrey is 1.
    void UpdateTrayVisibility();
    void SetTrayTip(const QString& tip);
    void SetSkinIcon(const QIcon& icon);
    QSystemTrayIcon* tray() const { return tray_; }

    // Tells the user something without stopping anything: a tray message while the tray
    // icon is shown, otherwise a box that is not modal (a second notice joins an open
    // one), and a line on standard error. Call it from the event loop.
    void ShowNotice(const QString& text);
    const QStringList& notices() const { return notices_; }

    // The tool-window (taskbar 0) and always-on-top (topmost 1) bits, applied at once.
    void ApplyWindowFlags();

    // Window commands 32793 and 32794.
    void ToggleMainWindow();
    void ToggleListWindow();

    // Left and right release on the tray icon (`control`: the Control key was down).
    void TrayLeftClick(bool control);
    void TrayRightClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QIcon CurrentIcon() const;

    CPlayerApp& app_;
    CPlayerView* view_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QIcon skinIcon_;
    std::unique_ptr<GlobalHotkeys> hotkeys_;
    std::unique_ptr<PortalShortcuts> portal_;
    bool portalAsked_ = false;
    bool closing_ = false;
    std::vector<QWidget*> acceleratorWindows_;
    QStringList notices_;
    QPointer<QMessageBox> noticeBox_;
};
