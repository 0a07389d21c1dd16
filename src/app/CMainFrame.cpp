/*
 * The player's main skinned window. It builds the view, the tray icon and the global hotkeys,
 * which go through the desktop portal or a key grab, and it installs an application-wide key
 * filter for accelerators. Accelerator keys, global hotkeys and the tray menu all reach
 * RouteCommand, which lets the view handle a command first and itself handles only the window
 * toggles and exit. Fields of app_.settings choose the window flags and the tray's visibility, and
 * they record which windows are shown. Closing runs the app's close handling once, then quits
 * through a queued call.
 */
#include "app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstdio>

#include "app/Accelerators.h"
#include "app/CPlayerApp.h"
#include "app/GlobalHotkeys.h"
#include "app/PortalShortcuts.h"
#include "app/SingleInstance.h"
#include "dialogs/ChotkeyDlg.h"
#include "platform/Settings.h"
#include "ui/CPlayerView.h"
#include "ui/CommandIds.h"
#include "ui/Commands.h"
#include "ui/ListwindowFrm.h"
#include "ui/SkinLayout.h"

CMainFrame::CMainFrame(CPlayerApp& app) : QWidget(nullptr), app_(app) {
    setObjectName(QStringLiteral("redoz3uduruv mainwindow"));
    setWindowTitle(QStringLiteral("redoz3uduruv"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/redoz3uduruv.png")));
    ApplyWindowFlags();
    const Settings& s = app_.settings;
    move(s.mainwindowx, s.mainwindowy);
    // A skin with zero size still gets a window of at least 1×1.
    setFixedSize(std::max(app_.skin.mainWidth, 1), std::max(app_.skin.mainHeight, 1));

    view_ = new CPlayerView(app_.context(), this);
    view_->setGeometry(rect());
    // Focus given to the frame goes to the view.
    setFocusProxy(view_);

    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(CurrentIcon());
    tray_->setToolTip(QStringLiteral("zizevodar"));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Trigger is a plain left click, and Control held at that moment changes how the window
        // comes back.
        if (r == QSystemTrayIcon::Trigger)
            TrayLeftClick(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        else if (r == QSystemTrayIcon::Context)
            TrayRightClick();
    });
    UpdateTrayVisibility();

    hotkeys_ = std::make_unique<GlobalHotkeys>([this](int id) { OnHotkey(id); });
    // Hotkeys are registered at start only when hotkey.set is 1. hotkeys_ exists either way for
    // later registration.
    if (s.hotkey.set == 1) {
        const std::vector<int> failed = RegisterGlobalHotkeys();
        if (!failed.empty()) {
            std::vector<uint32_t> values;
            // failed holds row indexes, so they are turned into the stored key values for the
            // message.
            for (int row : failed) values.push_back(s.hotkey.Value(row));
            const QString text = ChotkeyDlg::UnregisteredText(values);
            // The notice is queued so it appears once the event loop runs, after construction has
            // finished.
            QMetaObject::invokeMethod(this, [this, text] { ShowNotice(text); }, Qt::QueuedConnection);
        }
    }
    InstallAccelerators(this);
}

CMainFrame::~CMainFrame() {
    if (tray_) tray_->hide();
}

QIcon CMainFrame::CurrentIcon() const {
    return skinIcon_.isNull() ? QIcon(QStringLiteral(":/icons/redoz3uduruv.png")) : skinIcon_;
}

void CMainFrame::ApplyWindowFlags() {
    const Settings& s = app_.settings;
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    // A tool window has no taskbar entry; without a tray the taskbar is the way back.
    if (s.taskbar == 0 && !app_.trayMissing()) flags |= Qt::Tool;
    if (s.topmost == 1) flags |= Qt::WindowStaysOnTopHint;
    // setWindowFlags hides the window, so an unchanged set of flags returns early to avoid a
    // needless hide and show.
    if (flags == windowFlags()) return;
    bool shown = isVisible();
    setWindowFlags(flags);  // hides the window
    if (shown) show();
}

void CMainFrame::InstallAccelerators(QWidget* window) {
    // The filter goes on the whole application once, for the first window; later windows only join
    // the list.
    if (acceleratorWindows_.empty()) qApp->installEventFilter(this);
    acceleratorWindows_.push_back(window);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // window() maps a child widget to its top-level window, so keys pressed in child widgets count
    // too.
    QWidget* target = static_cast<QWidget*>(watched)->window();
    if (std::find(acceleratorWindows_.begin(), acceleratorWindows_.end(), target) ==
        acceleratorWindows_.end())
        return false;
    // Menus and dialogs keep their own keys.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int command = AcceleratorCommand(key->key(), key->modifiers());
    // Unmatched keys go on to their widget.
    if (command == 0) return false;
    RouteCommand(command);
    // Returning true swallows the key so it is not handled twice.
    return true;
}

void CMainFrame::RouteCommand(int id) {
    // The view sees each command first; only ids it does not handle reach the switch.
    if (view_ && view_->OnCommand(id)) return;
    switch (id) {
    case cmd::kMainWindow: ToggleMainWindow(); break;
    case cmd::kListWindow: ToggleListWindow(); break;
    case cmd::kExit: close(); break;
    default: break;
    }
}

void CMainFrame::ToggleMainWindow() {
    Settings& s = app_.settings;
    ListwindowFrm* list = app_.listFrame();
    // Showing is always allowed. Hiding happens only while the tray (tasktrey == 1) or a visible
    // list window leaves a way back.
    if (isHidden()) {
        show();
        s.mainwindowshow = 1;
    } else if (s.tasktrey == 1 || (list && list->isVisible())) {
        hide();
        s.mainwindowshow = 0;
    }
}

void CMainFrame::ToggleListWindow() {
    Settings& s = app_.settings;
    ListwindowFrm* list = app_.listFrame();
    if (!list) return;
    if (list->isHidden()) {
        list->show();
        s.listwindowshow = 1;
    } else if (s.taskbar == 1 || s.tasktrey == 1 || isVisible()) {
        list->hide();
        s.listwindowshow = 0;
    }
}

void CMainFrame::OnHotkey(int id) {
    const std::span<const HotkeyAction> actions = HotkeyActions();
    const int slot = id - kFirstHotkeyId;
    // Ids count from kFirstHotkeyId: kFirstHotkeyId + 2 is slot 2, and ids outside the actions are
    // ignored.
    if (slot < 0 || slot >= static_cast<int>(actions.size())) return;
    const int command = actions[static_cast<size_t>(slot)].commandId;
    if (command == 0) {  // "repeat" steps through the repeat modes
        app_.controller().CycleRepeat();
        return;
    }
    // The open commands show a chooser: bring the player forward for it.
    if (command == cmd::kOpenFile || command == cmd::kOpenFolder) {
        raise();
        activateWindow();
    }
    RouteCommand(command);
}

bool CMainFrame::HotkeysThroughPortal() {
    // The choice is made once. portal_ stays null when the portal is not used, so later calls
    // return false at once.
    if (!portalAsked_) {
        portalAsked_ = true;
        const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                             qgetenv("XDG_SESSION_TYPE") == "wayland";
        // Under XWayland an X11 grab only sees keys while one of our windows has the focus.
        if ((wayland || QGuiApplication::platformName() != QLatin1String("xcb")) && PortalShortcuts::Available()) {
            // The portal reports the shortcut's index, which is turned into the same id the key
            // grab would send.
            portal_ = std::make_unique<PortalShortcuts>([this](int index) { OnHotkey(kFirstHotkeyId + index); });
            connect(portal_.get(), &PortalShortcuts::bindFailed, this, [this] {
                // The failure does not say which shortcut failed, so every stored non-zero key is
                // listed; with none stored nothing is shown.
                std::vector<uint32_t> values;
                const HotkeySettings& h = app_.settings.hotkey;
                for (int i = 0; i < HotkeySettings::kCount; ++i)
                    if (h.Value(i) != 0) values.push_back(h.Value(i));
                if (values.empty()) return;
                const QString text = ChotkeyDlg::UnregisteredText(values);
                QMetaObject::invokeMethod(this, [this, text] { ShowNotice(text); }, Qt::QueuedConnection);
            });
        }
    }
    return portal_ != nullptr;
}

std::vector<int> CMainFrame::RegisterGlobalHotkeys() {
    const HotkeySettings& h = app_.settings.hotkey;
    std::vector<int> failed;
    if (HotkeysThroughPortal()) {
        // All nine actions are offered, so the desktop's settings can give a key to those
        // without a stored one; the portal answers later (bindFailed).
        std::vector<PortalShortcuts::Shortcut> shortcuts;
        for (int i = 0; i < HotkeySettings::kCount; ++i)
            shortcuts.push_back({QString::fromLatin1(ChotkeyDlg::kSettingKeys[static_cast<size_t>(i)]),
                                 QCoreApplication::translate("ChotkeyDlg", ChotkeyDlg::kActionNames[static_cast<size_t>(i)]),
                                 PortalTrigger(h.Value(i))});
        portal_->Bind(std::move(shortcuts));
        // Portal failures arrive later through bindFailed, so no rows are returned here.
        return failed;
    }
    for (int i = 0; i < HotkeySettings::kCount; ++i)
        if (h.Value(i) != 0 && !hotkeys_->Register(kFirstHotkeyId + i, h.Value(i))) failed.push_back(i);
    return failed;
}

void CMainFrame::UnregisterGlobalHotkeys() {
    if (portal_) {
        // The portal session is closed as a whole instead of key by key.
        portal_->Close();
        return;
    }
    const HotkeySettings& h = app_.settings.hotkey;
    for (int i = 0; i < HotkeySettings::kCount; ++i)
        if (h.Value(i) != 0) hotkeys_->Unregister(kFirstHotkeyId + i);
}

void CMainFrame::OnHandOff(const std::vector<std::string>& paths,
                           const std::vector<std::string>& commands) {
    // The app receives every hand-off, commands included, before the window is touched.
    app_.ReceiveHandOff(paths, commands);
    // A remote control (--next, …) leaves the windows where they are.
    if (!commands.empty()) return;
    // The second start's own window activation: restore a minimised frame, bring it forward.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void CMainFrame::ShowNotice(const QString& text) {
    // Every notice is kept and printed, whichever way it is then shown.
    notices_ << text;
    std::fprintf(stderr, "redoz3uduruv: %s\n", text.toLocal8Bit().constData());
    // A tray balloon is preferred when the tray is shown and supports messages.
    if (tray_ && tray_->isVisible() && QSystemTrayIcon::supportsMessages()) {
        tray_->showMessage(QStringLiteral("redoz3uduruv"), text, QSystemTrayIcon::Warning);
        return;
    }
    if (noticeBox_) {
        // While a notice box is open, later notices are added to it after a blank line.
        noticeBox_->setText(noticeBox_->text() + QStringLiteral("\n\n") + text);
        return;
    }
    // Not modal and not run with exec(): start-up and playback go on behind it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("redoz3uduruv"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("redoz3uduruv notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The box is remembered so later notices join it instead of opening more boxes.
    noticeBox_ = box;
    box->show();
}

void CMainFrame::UpdateTrayVisibility() {
    if (!tray_) return;
    // The tray icon shows only when tasktrey is 1.
    tray_->setVisible(app_.settings.tasktrey == 1);
}

void CMainFrame::SetTrayTip(const QString& tip) {
    if (tray_) tray_->setToolTip(tip);
}

void CMainFrame::SetSkinIcon(const QIcon& icon) {
    skinIcon_ = icon;
    if (tray_) tray_->setIcon(CurrentIcon());
}

void CMainFrame::TrayLeftClick(bool control) {
    if (control) {
        // With Control held the window is hidden, minimised and shown normal before it is raised.
        hide();
        showMinimized();
        showNormal();
    }
    raise();
    activateWindow();
}

void CMainFrame::TrayRightClick() {
    // While a modal dialog is open, no menu opens; the window comes forward instead.
    if (app_.modalDialog == 1) {
        raise();
        activateWindow();
        return;
    }
    if (view_) view_->ShowMainPopup(QCursor::pos());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // closing_ makes CloseHandling run once even when a close event comes again.
    if (!closing_) {
        closing_ = true;
        app_.CloseHandling();
    }
    // The tray is hidden only when tasktrey had shown it.
    if (tray_ && app_.settings.tasktrey == 1) tray_->hide();
    event->accept();
    // Quit is queued so this close event finishes before the event loop stops.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus is passed on to the view, which handles the keys.
    if (view_) view_->setFocus();
}
