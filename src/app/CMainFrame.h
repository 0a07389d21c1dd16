#pragma once
// CMainFrame: the program's caption-less top-level window. Its whole client area is the
// skinned player window; besides hosting it, the frame owns the tray icon, the global
// hotkeys, the accelerator keys of both skinned windows, the window commands (show/hide
// of itself and the list window) and the receiver of a second start's paths.

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPlayerApp;
class CPlayerView;
class GlobalHotkeys;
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

    void RegisterGlobalHotkeys();
    void UnregisterGlobalHotkeys();
    GlobalHotkeys& hotkeys() { return *hotkeys_; }

    // The accelerator keys work in the frame and in every window passed here (the list
    // window): key presses for those windows are looked up in the table first.
    void InstallAccelerators(QWidget* window);

    // Tray icon: shown while the setting tasktrey is 1.
    void UpdateTrayVisibility();
    void SetTrayTip(const QString& tip);
    void SetSkinIcon(const QIcon& icon);
    QSystemTrayIcon* tray() const { return tray_; }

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
    bool closing_ = false;
    std::vector<QWidget*> acceleratorWindows_;
};
