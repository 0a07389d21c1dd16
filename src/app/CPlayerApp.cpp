#include "app/CPlayerApp.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/DesktopNotifier.h"
#include "app/HandOffMessage.h"
#include "app/LoadSteps.h"
#include "app/MessageBoxSink.h"
#include "app/MprisService.h"
#include "app/OpenUriNotice.h"
#include "app/QuitWatchdog.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstance.h"
#include "dialogs/CSetDlg.h"
#include "dialogs/CfavoriteDlg.h"
#include "dialogs/ChotkeyDlg.h"
#include "dialogs/CsubDlg.h"
#include "dialogs/CtagDlg.h"
#include "dialogs/Favorites.h"
#include "dialogs/FileAssociation.h"
#include "dialogs/GenreList.h"
#include "app/Messages.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/SafeFile.h"
#include "platform/DataFolder.h"
#include "playback/CreateEngine.h"
#include "playback/PlaybackController.h"
#include "songlist/LoadCommands.h"
#include "songlist/LoadMessages.h"
#include "songlist/M3uWriter.h"
#include "songlist/SongList.h"
#include "ui/CPlayerView.h"
#include "ui/CPlaylistView.h"
#include "ui/CommandIds.h"
#include "ui/ListwindowFrm.h"

#ifndef REDOZ_RESOURCES_DIR
#define REDOZ_RESOURCES_DIR ""
#endif

namespace {

constexpr const char* kLastList = "lastlist.m3u";
constexpr const char* kEngineFailed = QT_TRANSLATE_NOOP("CPlayerApp",
    "DLLの読み込みに失敗しました。\n再生方法を変更しますか？\n\n"
    "(設定終了後、ソフトを終了しますので再度起動してください)");
constexpr const char* kListWriteFailed = QT_TRANSLATE_NOOP("CPlayerApp", "リストの作成に失敗しました");

// The running instance, which shows what the undo journals' replay left alone.
std::atomic<CPlayerApp*> g_journalNoticeApp{nullptr};

// The journal notice hook: may run on any thread that reads or writes a file, inside any
// callback; the box is shown later, from the event loop.
void QueueJournalNotices() {
    if (CPlayerApp* app = g_journalNoticeApp.load()) {
        QMetaObject::invokeMethod(app, [app] { app->ShowJournalNotices(); }, Qt::QueuedConnection);
    }
}

}  // namespace

void ReportLine(int& fd, const std::string& line) {
    if (fd < 0) return;
    // A pipe whose reader has closed it polls as an error; writing to it would raise SIGPIPE.
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) ||
        ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        ::close(fd);
        fd = -1;
    }
}

CPlayerApp::CPlayerApp(MessageSink* messages) : messages_(messages) {
    if (!messages_) {
        ownMessages_ = std::make_unique<MessageBoxSink>([this]() -> QWidget* { return frame_.get(); });
        messages_ = ownMessages_.get();
    }
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    openNotice_ = std::make_unique<OpenUriNotice>(*messages_, [this]() -> QWidget* { return frame_.get(); });
    songs_ = std::make_unique<SongList>(*openNotice_);
    controller_ = std::make_unique<PlaybackController>(*songs_, currentInfo, *messages_);
}

CPlayerApp::~CPlayerApp() {
    if (g_journalNoticeApp.load() == this) {
        safefile::SetJournalNoticeHook(nullptr);
        g_journalNoticeApp.store(nullptr);
    }
    // The list window and the player window go before the controller they point to.
    if (context_ && context_->listFrame) delete context_->listFrame;
    frame_.reset();
}

MessageSink& CPlayerApp::messages() { return *messages_; }

void CPlayerApp::ShowJournalNotices() {
    const std::vector<safefile::JournalNotice> notices = safefile::TakeJournalNotices();
    if (notices.empty()) return;
    messages().Show(JournalNoticesText(notices).toStdString(), kTitleError, MsgIcon::Warning);
}

template <typename F>
void CPlayerApp::Modal(F&& run) {
    modalDialog = 1;
    run();
    modalDialog = 0;
}

bool CPlayerApp::RunSecondInstance(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& commands) {
    QByteArray text = SingleInstance::BuildHandOffText(paths, handoff::CurrentFolder(), commands);
    switch (SingleInstance::Deliver(SingleInstance::DefaultFolderPath(), text)) {
    case handoff::SendStatus::Delivered: exitCode_ = 0; return false;
    case handoff::SendStatus::NoAnswer:
        messages().Show(tr("起動中のredoz3uduruvが応答しません").toStdString(), kTitleProgram, MsgIcon::Warning);
        break;
    case handoff::SendStatus::Unreachable:
    case handoff::SendStatus::NoInstance:
        messages().Show(tr("ウインドウが見つかりませんでした").toStdString(), kTitleProgram, MsgIcon::Warning);
        break;
    }
    exitCode_ = 1;
    return false;
}

bool CPlayerApp::InitInstance(const std::vector<std::string>& paths,
                              const std::vector<std::string>& commands) {
    // 1-2: one running instance. The hand-off server listens from the start, so paths
    // that arrive while the start-up is still loading are queued (pendingPaths).
    instance_ = std::make_unique<SingleInstance>(SingleInstance::DefaultFolderPath());
    if (!instance_->TryBecomePrimary()) return RunSecondInstance(paths, commands);
    connect(instance_.get(), &SingleInstance::handOffReceived, this,
            [this](const std::vector<std::string>& handed, const std::vector<std::string>& commands) {
                if (frame_) {
                    frame_->OnHandOff(handed, commands);
                } else {
                    ReceiveHandOff(handed, commands);
                }
            });
    pendingCommands_ = commands;
    instance_->Listen();
    g_journalNoticeApp.store(this);
    safefile::SetJournalNoticeHook(QueueJournalNotices);
    signals_ = std::make_unique<SignalWatcher>([this] { RequestQuit(); });

    // 3: the data folder stands for the executable's folder.
    dataFolder = DataFolder();
    if (dataFolder.empty()) {
        messages().Show(tr("データフォルダを作成できませんでした").toStdString(), kTitleProgram, MsgIcon::Warning);
        exitCode_ = 1;
        return false;
    }
    SeedDataFolder(dataFolder, DefaultDataSources(REDOZ_RESOURCES_DIR));
    iniPath = dataFolder / kIniFileName;

    // 5: settings, skin, favourites, association state.
    settings = LoadSettings(iniPath);
    // Loading the media stack takes tens of milliseconds of a start and needs nothing
    // from the windows: a second core does it meanwhile.
    enginePreparation_ = std::jthread([dll = settings.dll] { PrepareEngine(dll); });
    SetLegacyPreference(LegacyCodepageFromSetting(settings.legacy));
    songs_->SetMusicinfo(settings.musicinfo);
    songs_->zyuuhuku = settings.zyuuhuku;
    songs_->v1genre = settings.v1genre;
    controller_->SetV1Genre(settings.v1genre);
    LoadSkin(skin, settings.skin, dataFolder.string(), *messages_);
    favorites::LoadFavorites(dataFolder.string(), favourites);
    {
        AssociationEnv env = AssociationEnvFromSystem(ExecutableFolder() / "redoz3uduruv", iniPath,
                                                      "redoz3uduruv-playfile");
        FileAssociation(env).CheckAssociation(mp3Associated, m3uAssociated);
    }

    // A desktop without a notification area (GNOME without an AppIndicator extension, a
    // bare X server): the tray setting is off for this run only, so the window commands
    // never hide the last window; the stored choice stays for a desktop that has a tray.
    if (settings.tasktrey == 1 && !trayAvailable()) {
        settings.tasktrey = 0;
        trayMissing_ = true;
    }

    // 6-7: dock the list below the main window on a first start; a taskbar window starts shown.
    if (settings.listwindowx == settings.mainwindowx && settings.listwindowy == settings.mainwindowy)
        settings.listwindowy = settings.mainwindowy + skin.mainHeight;
    if (settings.taskbar == 1) settings.mainwindowshow = 1;
    // Without the tray one of the two windows is the way back.
    if (trayMissing_ && settings.listwindowshow == 0) settings.mainwindowshow = 1;

    // 8-10: the two windows.
    context_ = std::unique_ptr<PlayerContext>(new PlayerContext{
        settings, *songs_, *controller_, skin, currentInfo, *messages_, modalDialog,
        dataFolder.string(), *this});
    frame_ = std::make_unique<CMainFrame>(*this);
    frame_->installEventFilter(this);
    frame_->show();
    frame_->repaint();
    auto* list = new ListwindowFrm(*context_, frame_.get());
    context_->listFrame = list;
    frame_->InstallAccelerators(list);
    list->show();
    list->repaint();
    if (settings.mainwindowshow == 0) frame_->hide();
    if (settings.listwindowshow == 0) list->hide();
    if (trayMissing_) NoteMissingTray();
    // From here on the list's files are analysed in steps, with the list window drawn as
    // it fills (when the list changed since the last step).
    loadSteps_ = std::make_unique<LoadSteps>([this] {
        if (!frame_ || !frame_->view() || songs_->songCount() == songsShown_) return;
        songsShown_ = songs_->songCount();
        frame_->view()->ShowLoadedList();
    });
    loadSteps_->cancelled = [this] { return quitRequested_; };
    songs_->SetAnalyzer([this](CMp3Info& record, const std::string& path, TagReadLevel level) {
        return loadSteps_->Analyze(record, path, level);
    });
    // Paint both windows now; a hand-off that is already waiting is queued meanwhile.
    QCoreApplication::processEvents();
    if (quitRequested_) {
        frame_->close();
        exitCode_ = 0;
        return false;
    }

    // 11-12: the playback engine.
    if (enginePreparation_.joinable()) enginePreparation_.join();
    std::unique_ptr<PlaybackEngine> engine = CreateEngine(settings.dll);
    if (!engine || !engine->Init()) {
        if (messages().Show(tr(kEngineFailed).toStdString(), kTitleProgram, MsgIcon::Warning, MsgButtons::YesNo) ==
            MsgAnswer::Yes)
            OpenSettings();
        frame_->close();
        exitCode_ = 1;
        return false;
    }
    controller_->SetEngine(std::move(engine));
    playbackReady = 1;
    // Before the first list, so that its first song is announced too.
    StartDesktopServices();

    // 13-15: the first list, then what a second start handed over meanwhile.
    if (!quitRequested_) {
        if (!paths.empty())
            LoadStartList(true, paths);
        else if (settings.startload != 0)
            LoadStartList(false, paths);
    }
    if (!quitRequested_) LoadPendingPaths();
    if (quitRequested_) {
        // A signal arrived during start-up: inside one of its message boxes the frame has
        // already run its close handling; inside a step of a load it waited for the load.
        frame_->close();
        exitCode_ = 0;
        return false;
    }
    started = 1;
    // The command-line commands of this start and of hand-offs during it: once the event
    // loop runs, as if they had come from the player's buttons.
    if (!pendingCommands_.empty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::vector<std::string> commands = std::move(pendingCommands_);
                pendingCommands_.clear();
                ReceiveHandOff({}, commands);
            },
            Qt::QueuedConnection);
    return true;
}

void CPlayerApp::StartDesktopServices() {
    MprisActions actions;
    actions.route = [this](int id) { RouteCommand(id); };
    actions.raise = [this] {
        if (frame_) frame_->TrayLeftClick(true);
    };
    actions.open = [this](const std::vector<std::string>& paths) { OpenFromDesktop(paths); };
    actions.refused = [this](const std::string& uri) { openNotice_->Add({uri}); };
    actions.seek = [this](int32_t seconds) { controller_->SeekTo(seconds); };
    mpris_ = std::make_unique<MprisService>(*controller_, std::move(actions), LoadGenreFile(dataFolder.string()));
    // Without a session bus (or with the name taken) the player simply stays off the bus.
    if (!mpris_->Register()) mpris_.reset();
    notifier_ = std::make_unique<DesktopNotifier>(*controller_, settings);
}

void CPlayerApp::OpenFromDesktop(const std::vector<std::string>& paths) {
    // A drop cannot reach the player while one of its modal dialogs runs or a load is
    // between its steps; neither does this.
    if (modalDialog == 1 || !context_ || !context_->playerView || (loadSteps_ && loadSteps_->Yielding())) return;
    desktopOpens_.push_back(paths);
    if (openingFromDesktop_) return;  // the loop below, further up the stack, takes it
    openingFromDesktop_ = true;
    while (!desktopOpens_.empty() && !quitRequested_) {
        const std::vector<std::string> next = std::move(desktopOpens_.front());
        desktopOpens_.erase(desktopOpens_.begin());
        openNotice_->Collect(next, [&] { context_->playerView->loads().DropOnPlayer(next); });
    }
    openingFromDesktop_ = false;
}

void CPlayerApp::RequestQuit() {
    quitRequested_ = true;
    // Inside a load's step the close waits for the load, which now fails its remaining
    // files at once.
    if (loadSteps_ && loadSteps_->Yielding()) {
        QTimer::singleShot(20, this, [this] { RequestQuit(); });
        return;
    }
    // Close modal dialogs and message boxes first so that their loops return.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    if (frame_) frame_->close();
}

bool CPlayerApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_.get() && event->type() == QEvent::Close && loadSteps_ && loadSteps_->Yielding()) {
        event->ignore();
        RequestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CPlayerApp::LoadStartList(bool commandLine, const std::vector<std::string>& paths) {
    SongList& list = *songs_;
    std::string failures;
    AnalysisBatch batch;  // one look at the undo journals for all the files
    if (commandLine) {
        const std::string cwd = handoff::CurrentFolder();
        for (const std::string& p : paths) {
            if (list.AddPath(handoff::MakeAbsolute(p, cwd), failures) == 1) break;
        }
        loadmsg::ShowNotLoaded(*messages_, failures);
        if (list.songCount() > 0) frame_->view()->AfterAdd(0);
        return;
    }
    controller_->repeatMode = settings.repeat;
    controller_->shuffleOn = settings.shuffle;
    frame_->view()->RefreshPlayer();
    if (settings.startload == 1) {
        list.ReadM3u((dataFolder / kLastList).string(), failures);
        loadmsg::ShowNotLoaded(*messages_, failures);
        frame_->view()->AfterAdd(1);
    } else if (!settings.startfolder.empty()) {
        frame_->view()->loads().OpenFolder(settings.startload == 3 ? 3 : 2, settings.startfolder,
                                           settings.startload == 3);
    }
}

void CPlayerApp::LoadPendingPaths() {
    if (pendingPaths.empty()) return;
    std::string failures;
    AnalysisBatch batch;  // one look at the undo journals for all the files
    bool taken = false;
    while (!pendingPaths.empty()) {
        std::string path = pendingPaths.front();
        pendingPaths.erase(pendingPaths.begin());
        taken = true;
        if (songs_->AddPath(path, failures) == 1) break;
    }
    loadmsg::ShowNotLoaded(*messages_, failures);
    if (taken) frame_->view()->AfterAdd(1);
}

void CPlayerApp::ReceiveHandOff(const std::vector<std::string>& paths,
                                const std::vector<std::string>& commands) {
    if (paths.empty() && commands.empty()) return;
    if (!started) {
        pendingPaths.insert(pendingPaths.end(), paths.begin(), paths.end());
        pendingCommands_.insert(pendingCommands_.end(), commands.begin(), commands.end());
        return;
    }
    handOffQueue_.push_back({paths, commands});
    LoadQueuedHandOffs();
}

void CPlayerApp::LoadQueuedHandOffs() {
    if (loadingHandOff_) return;  // the loop below, further up the stack, takes it
    if (loadSteps_ && loadSteps_->Yielding()) {
        // A load is under way further up the stack: these paths come after its songs.
        if (!handOffRetryPending_) {
            handOffRetryPending_ = true;
            QTimer::singleShot(20, this, [this] {
                handOffRetryPending_ = false;
                LoadQueuedHandOffs();
            });
        }
        return;
    }
    loadingHandOff_ = true;
    while (!handOffQueue_.empty() && !quitRequested_) {
        HandOff next = std::move(handOffQueue_.front());
        handOffQueue_.erase(handOffQueue_.begin());
        LoadHandedPaths(next.paths);
        for (const std::string& command : next.commands) {
            if (quitRequested_) break;
            RunPlayerCommand(command);
        }
    }
    loadingHandOff_ = false;
}

int CPlayerApp::CommandIdFor(const std::string& name, bool playingOrPaused) {
    if (name == handoff::kPlayPause) return playingOrPaused ? cmd::kPause : cmd::kPlay;
    if (name == handoff::kNext) return cmd::kNextSong;
    if (name == handoff::kPrevious) return cmd::kPreviousSong;
    if (name == handoff::kStop) return cmd::kStop;
    return 0;  // a newer sender's command: ignored
}

void CPlayerApp::RunPlayerCommand(const std::string& name) {
    const int state = controller_->playState;
    const int id = CommandIdFor(name, state == PlaybackController::kPlaying ||
                                          state == PlaybackController::kPaused);
    if (id != 0) RouteCommand(id);
}

void CPlayerApp::LoadHandedPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    SongList& list = *songs_;
    list.firstNewIndex = list.songCount();
    frame_->view()->AppendStarting();
    std::string failures;
    AnalysisBatch batch;  // one look at the undo journals for all the files
    for (const std::string& p : paths)
        if (list.AddPath(p, failures) == 1) break;
    if (list.songCount() == 0) return;
    // The mode is decided before the box: the player may change while it is open.
    const bool added = list.songCount() > list.firstNewIndex;
    const int mode = list.firstNewIndex == 0 ? 0
                     : (controller_->playState == PlaybackController::kPlaying ||
                        controller_->playState == PlaybackController::kPaused)
                         ? 1
                         : 2;
    loadmsg::ShowNotLoaded(*messages_, failures);
    // Nothing new (every path failed, was a duplicate or no song): leave the player as it
    // is rather than start the last song of the list.
    if (!added) return;
    if (mode != 1) frame_->view()->ShowLoadedList();
    ReportLine(loadReportFd, "list " + std::to_string(list.songCount()) + "\n");
    frame_->view()->AfterAdd(mode);
}

void CPlayerApp::CloseHandling() {
    quitwatchdog::Arm();
    if (playbackReady == 1) controller_->StopAndClose();
    if (settings.hotkey.set == 1 && frame_) frame_->UnregisterGlobalHotkeys();
    // A start that failed before any list was loaded must not replace the last list.
    if (settings.startload == 1 && started == 1) {
        if (SaveM3u(songs_->songPaths, (dataFolder / kLastList).string(), 0) != 0)
            messages().Show(tr(kListWriteFailed).toStdString(), kTitleError, MsgIcon::Warning);
    }
    SaveWindowState();
    if (ListwindowFrm* list = listFrame()) list->close();
    // The engine is freed with the controller; free it now so its output is finalised.
    if (playbackReady == 1 && controller_->engine()) controller_->engine()->Free();
    playbackReady = 0;
}

void CPlayerApp::SaveWindowState() {
    if (!frame_) return;
    // One write for all the keys: a process killed meanwhile leaves the old state or the
    // new one, never the new main window beside the old list window.
    std::vector<SettingChange> changes;
    auto add = [&changes](const char* key, int64_t value) {
        changes.push_back({"main", key, StoredNumber("main", key, value)});
    };
    add("mainwindowshow", settings.mainwindowshow);
    add("listwindowshow", settings.listwindowshow);
    add("mainwindowx", frame_->frameGeometry().x());
    add("mainwindowy", frame_->frameGeometry().y());
    if (ListwindowFrm* list = listFrame()) {
        add("listwindowx", list->frameGeometry().x());
        add("listwindowy", list->frameGeometry().y());
    }
    // The controller holds the saved play modes only once the start-up has given them to it;
    // a start that failed earlier (e.g. the engine) keeps the stored ones.
    if (settings.startload != 0 && started == 1) {
        add("repeat", controller_->repeatMode);
        add("shuffle", controller_->shuffleOn);
    }
    StoreSettings(settings, iniPath, changes);
}

// --- PlayerHost -----------------------------------------------------------------------------

void CPlayerApp::RouteCommand(int commandId) {
    if (frame_) frame_->RouteCommand(commandId);
}

void CPlayerApp::ExitProgram() {
    if (frame_) frame_->close();
}

void CPlayerApp::SetSkinIcon(const QIcon& icon) {
    if (frame_) frame_->SetSkinIcon(icon);
}

void CPlayerApp::SetTrayTip(const std::string& tip) {
    if (frame_) frame_->SetTrayTip(QString::fromStdString(tip));
}

void CPlayerApp::SetFrameTitle(const std::string& title) {
    if (frame_) frame_->setWindowTitle(QString::fromStdString(title));
}

void CPlayerApp::AppendFavourites(QMenu* favouritesMenu) {
    favorites::AppendFavoritesMenu(favouritesMenu, favourites, [this](int id) {
        OpenFavourite(id - favorites::kFirstCommandId);
    });
}

void CPlayerApp::OpenFavourite(int index) {
    size_t path = static_cast<size_t>(index) * 2 + 1;
    if (index < 0 || path >= favourites.size() || !frame_) return;
    frame_->view()->loads().OpenFavorite(favourites[path]);
}

void CPlayerApp::EditFavourites() {
    Modal([this] {
        CfavoriteDlg dlg(favourites, dataFolder.string(), *messages_, {}, frame_.get());
        dlg.exec();
    });
}

void CPlayerApp::OpenSettings() {
    FileAssociation association(AssociationEnvFromSystem(ExecutableFolder() / "redoz3uduruv",
                                                         iniPath, "redoz3uduruv-playfile"));
    SettingsDialogContext ctx{settings, iniPath, *songs_, currentInfo, *messages_,
                              dataFolder.string(), association, mp3Associated, m3uAssociated};
    SettingsDialogHooks hooks;
    CMainFrame* frame = frame_.get();
    hooks.setTrayIcon = [this, frame](bool on) {
        if (!frame) return;
        if (on && !trayAvailable()) {
            // Stored as chosen, but off for this run: there is no tray to hide into.
            settings.tasktrey = 0;
            trayMissing_ = true;
            frame->ApplyWindowFlags();
            NoteMissingTray();
            return;
        }
        if (on) frame->SetTrayTip(QStringLiteral("redoz3uduruv"));
        frame->UpdateTrayVisibility();
        if (on && frame->view()) frame->view()->UpdateTitleText(controller_->playState);
    };
    hooks.mainWindowShown = [frame] { return frame && frame->isVisible(); };
    hooks.listWindowShown = [this] { return listFrame() && listFrame()->isVisible(); };
    hooks.showMainFrame = [frame](bool show) {
        if (frame) frame->setVisible(show);
    };
    hooks.showListFrame = [this](bool show) {
        if (listFrame()) listFrame()->setVisible(show);
    };
    hooks.setToolWindow = [frame](bool) {
        if (frame) frame->ApplyWindowFlags();
    };
    hooks.setTopmost = [frame](bool) {
        if (frame) frame->ApplyWindowFlags();
    };
    hooks.updateTitleText = [this, frame] {
        if (frame && frame->view()) frame->view()->UpdateTitleText(controller_->playState);
    };
    hooks.refreshWindows = [frame] {
        if (frame && frame->view()) frame->view()->RefreshWindows();
    };
    hooks.registerHotkeys = [frame] {
        if (frame) frame->RegisterGlobalHotkeys();
    };
    hooks.unregisterHotkeys = [frame] {
        if (frame) frame->UnregisterGlobalHotkeys();
    };
    hooks.reloadSkin = [this] { ReloadSkin(); };
    hooks.openHotkeyDialog = [this] { OpenHotkeyDialog(); };
    Modal([&] {
        CSetDlg dlg(ctx, hooks, frame_.get());
        dlg.exec();
    });
}

void CPlayerApp::OpenHotkeyDialog() {
    std::array<uint32_t, ChotkeyDlg::kRows> stored{};
    for (int i = 0; i < HotkeySettings::kCount; ++i) stored[static_cast<size_t>(i)] = settings.hotkey.Value(i);
    ChotkeyDlg::Hooks hooks;
    hooks.registerHotkeys = [this] {
        return frame_ ? frame_->RegisterGlobalHotkeys() : std::vector<int>{};
    };
    hooks.unregisterHotkeys = [this] {
        if (frame_) frame_->UnregisterGlobalHotkeys();
    };
    hooks.writeKey = [this](int row, uint32_t value) {
        StoreSetting(settings, iniPath, "hotkey", HotkeySettings::kKeys[static_cast<size_t>(row)],
                     static_cast<int64_t>(value));
    };
    hooks.managedByDesktop = frame_ && frame_->HotkeysThroughPortal();
    // Runs inside the settings dialog or on its own; the flag stays set either way.
    const uint8_t before = modalDialog;
    modalDialog = 1;
    ChotkeyDlg dlg(stored, settings.hotkey.set == 1, hooks, *messages_, QApplication::activeWindow());
    dlg.exec();
    modalDialog = before;
}

void CPlayerApp::NoteMissingTray() {
    const QString text =
        tr("このデスクトップには通知領域（トレイ）がないため、トレイアイコンは表示されません。"
           "トレイに隠す設定は使わず、メインウインドウをタスクバーに表示したままにします。");
    // Told once per run, from the event loop: start-up goes on.
    if (trayNoticeGiven_ || !frame_) return;
    trayNoticeGiven_ = true;
    QMetaObject::invokeMethod(frame_.get(), [frame = frame_.get(), text] { frame->ShowNotice(text); },
                              Qt::QueuedConnection);
}

void CPlayerApp::ReloadSkin() {
    LoadSkin(skin, settings.skin, dataFolder.string(), *messages_);
    settings.listwindowx = settings.mainwindowx;
    settings.listwindowy = settings.mainwindowy + skin.mainHeight;
    if (!frame_) return;
    frame_->setFixedSize(std::max(skin.mainWidth, 1), std::max(skin.mainHeight, 1));
    if (frame_->view()) {
        frame_->view()->setGeometry(frame_->rect());
        frame_->view()->ApplySkin();
    }
    if (ListwindowFrm* list = listFrame()) {
        const QPoint mainPos = frame_->pos();
        list->move(mainPos.x(), mainPos.y() + skin.mainHeight);
        list->ApplySkinSize();
        if (list->view()) list->view()->ApplySkin();
    }
    if (frame_->view()) frame_->view()->RefreshWindows();
}

void CPlayerApp::OpenSeekDialog() {
    const uint8_t state = controller_->playState;
    if (state != PlaybackController::kPlaying && state != PlaybackController::kPaused) return;
    CsubDlg dlg(frame_.get());
    dlg.mode = CsubDlg::kSeek;
    dlg.songLength = static_cast<int32_t>(currentInfo.lengthSeconds);
    dlg.position = controller_->positionSeconds;
    int result = 0;
    Modal([&] { result = dlg.exec(); });
    if (result != QDialog::Accepted) return;
    if (frame_ && frame_->view()) frame_->view()->RepaintNow();
    controller_->SeekFromText(dlg.positionText);
}

void CPlayerApp::ShowListInfo() {
    CsubDlg dlg(frame_.get());
    dlg.mode = CsubDlg::kListInfo;
    dlg.songCount = songs_->songCount();
    dlg.totalSeconds = songs_->totalSeconds;
    dlg.totalKilobytes = songs_->totalKilobytes;
    Modal([&] { dlg.exec(); });
}

void CPlayerApp::OpenTagEditor(int index, bool continuous, uint8_t page) {
    TagEditorContext ctx{settings, *songs_, *controller_, *messages_, dataFolder.string()};
    Modal([&] {
        CtagDlg dlg(ctx, index, continuous, page, frame_.get());
        dlg.exec();
    });
    if (frame_ && frame_->view()) frame_->view()->RefreshWindows();
}

void CPlayerApp::SavePlaylist() {
    if (songs_->songCount() == 0) {
        messages().Notify({NoticeId::NothingToSave});
        return;
    }
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const uint8_t relative = M3uRelativeSwitch(settings.m3usave, shift);
    QString path;
    Modal([&] {
        QFileDialog dialog(frame_.get());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(tr("m3uファイル(*.m3u)"));
        dialog.setDefaultSuffix(QStringLiteral("m3u"));
        dialog.selectFile(QStringLiteral("*.m3u"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    });
    if (path.isEmpty()) return;
    // The dialog's text of a folder whose name is not UTF-8 holds U+FFFD: find it on disk.
    if (songs_->SaveM3u(PathOnDisk(path.toStdString()), relative) != 0)
        messages().Notify({NoticeId::SaveFailed});
    else
        messages().Notify({NoticeId::SaveDone});
}
