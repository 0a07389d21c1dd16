#pragma once
// CPlayerApp: the application object. It decides whether this process is the running
// instance (else it hands its paths over and ends), loads the settings, skin, favourites
// and association state, creates the two top-level windows and the playback engine,
// loads the first list, and ends the program through the main frame's close handling.
// It owns the song list, the open song's record and every setting, and serves the
// skinned windows as their PlayerHost.

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mp3/CMp3Info.h"
#include "platform/Settings.h"
#include "ui/PlayerContext.h"
#include "ui/SkinLayout.h"

class CMainFrame;
class ListwindowFrm;
class MessageBoxSink;
class MprisService;
class OpenUriNotice;
class DesktopNotifier;
class LoadSteps;
class PlaybackController;
class SignalWatcher;
class SingleInstance;
class SongList;

// Writes one line to a report descriptor (REDOZ3UDURUV_READY_FD). A reader that has gone
// away closes the report instead of ending the program with SIGPIPE: fd becomes -1.
void ReportLine(int& fd, const std::string& line);

class CPlayerApp : public QObject, public PlayerHost {
    Q_OBJECT
public:
    // `messages`: where message boxes go (tests record them); nullptr shows QMessageBox.
    explicit CPlayerApp(MessageSink* messages = nullptr);
    ~CPlayerApp() override;

    // Start-up. `paths` are the command-line paths as the raw bytes of argv (a file name
    // need not be UTF-8); `commands` the player commands of the command line (--next, …,
    // as HandOffMessage.h names them), run once the start-up is done, or handed to the
    // running instance with the paths. Returns true when the program goes on into the
    // event loop; false ends it, with exitCode() as the process status.
    bool InitInstance(const std::vector<std::string>& paths,
                      const std::vector<std::string>& commands = {});
    int exitCode() const { return exitCode_; }

    // The close of the main frame: stop, unregister hotkeys, lastlist.m3u, window state,
    // close the list window.
    void CloseHandling();
    // SIGTERM / SIGINT: close like "終了", also from inside a message box or dialog and
    // during start-up.
    void RequestQuit();
    bool quitRequested() const { return quitRequested_; }
    void SaveWindowState();
    // A second start's paths, as they arrive from the event loop. Before the end of
    // start-up they are queued (pendingPaths); later they are loaded, one hand-off after
    // the other: one that arrives while another is being loaded (inside its message box)
    // waits for it. Without paths nothing is loaded; the caller only raises the window.
    // The hand-off's commands run after its paths are loaded, through the same routing as
    // the player's buttons; before the end of start-up they wait for it.
    void ReceiveHandOff(const std::vector<std::string>& paths,
                        const std::vector<std::string>& commands = {});
    // The command id a hand-off command name stands for (0: unknown). "play-pause" pauses
    // or resumes a song that is playing or paused, and plays otherwise.
    static int CommandIdFor(const std::string& name, bool playingOrPaused);
    // Paths the desktop asked to open (the media-player interface's OpenUri), loaded as a
    // drop on the player; one request at a time (one that arrives inside another's box
    // waits for it). What cannot be loaded is listed in one notice that does not block.
    void OpenFromDesktop(const std::vector<std::string>& paths);
    OpenUriNotice& openNotice() { return *openNotice_; }
    // The paths of a hand-off that arrived after start-up.
    void LoadHandedPaths(const std::vector<std::string>& paths);
    // For benchmarks and tests (REDOZ3UDURUV_READY_FD): a descriptor that receives "list N\n"
    // (N songs in the list) each time a hand-off has added songs, once the list window shows
    // them and before a song starts; -1: none.
    int loadReportFd = -1;
    void LoadStartList(bool commandLine, const std::vector<std::string>& paths);

    // Whether the desktop has a notification area; replaceable before InitInstance (tests).
    std::function<bool()> trayAvailable;
    // The settings ask for the tray icon but the desktop has none: the frame keeps its
    // taskbar entry and a window stays shown, and the user is told once why.
    bool trayMissing() const { return trayMissing_; }

    // --- state --------------------------------------------------------------------------
    Settings settings;
    SkinLayout skin;
    CMp3Info currentInfo;
    uint8_t modalDialog = 0;
    uint8_t started = 0;
    uint8_t playbackReady = 0;
    std::vector<std::string> pendingPaths;
    std::vector<std::string> favourites;
    uint8_t mp3Associated = 0;
    uint8_t m3uAssociated = 0;
    std::filesystem::path dataFolder;
    std::filesystem::path iniPath;

    PlayerContext& context() { return *context_; }
    SongList& songs() { return *songs_; }
    PlaybackController& controller() { return *controller_; }
    MessageSink& messages();
    // Shows, in one box, what the undo journals' replay has left alone since the last box
    // (each journal once). Queued from the event loop whenever the replay finds something.
    void ShowJournalNotices();
    CMainFrame* frame() const { return frame_.get(); }
    ListwindowFrm* listFrame() const { return context_ ? context_->listFrame : nullptr; }

    // --- PlayerHost -----------------------------------------------------------------------
    void RouteCommand(int commandId) override;
    void ExitProgram() override;
    void SetSkinIcon(const QIcon& icon) override;
    void SetTrayTip(const std::string& tip) override;
    void SetFrameTitle(const std::string& title) override;
    void AppendFavourites(QMenu* favouritesMenu) override;
    void OpenFavourite(int index) override;
    void EditFavourites() override;
    void OpenSettings() override;
    void OpenSeekDialog() override;
    void ShowListInfo() override;
    void OpenTagEditor(int index, bool continuous, uint8_t page) override;
    void SavePlaylist() override;

    // The hotkey dialog (from the settings dialog) and the skin reload after a change.
    void OpenHotkeyDialog();
    void ReloadSkin();

protected:
    // A close of the main frame that arrives inside a step of a load (the window manager's
    // close button) waits for the load, as a SIGTERM does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RunSecondInstance(const std::vector<std::string>& paths,
                           const std::vector<std::string>& commands);
    void RunPlayerCommand(const std::string& name);
    void LoadPendingPaths();
    // The player on the session bus (media controls) and the song notifications, once
    // start-up is over.
    void StartDesktopServices();
    // Runs a modal dialog with the modal-dialog flag set around it.
    template <typename F>
    void Modal(F&& run);

    struct HandOff {
        std::vector<std::string> paths;
        std::vector<std::string> commands;
    };
    std::vector<HandOff> handOffQueue_;
    // Loads the queued hand-offs, unless a load further up the stack is turning the event
    // loop: then they wait for it (tried again shortly).
    void LoadQueuedHandOffs();
    bool handOffRetryPending_ = false;
    std::vector<std::string> pendingCommands_;
    bool loadingHandOff_ = false;
    int exitCode_ = 0;
    bool quitRequested_ = false;
    bool trayMissing_ = false;
    bool trayNoticeGiven_ = false;
    void NoteMissingTray();
    std::unique_ptr<MessageBoxSink> ownMessages_;
    MessageSink* messages_ = nullptr;
    std::unique_ptr<OpenUriNotice> openNotice_;  // the song list's sink
    std::vector<std::vector<std::string>> desktopOpens_;
    bool openingFromDesktop_ = false;
    std::unique_ptr<SongList> songs_;
    std::unique_ptr<LoadSteps> loadSteps_;  // the song list's analyses, in steps
    int32_t songsShown_ = -1;               // songs the list window showed at the last step
    std::unique_ptr<PlaybackController> controller_;
    std::unique_ptr<PlayerContext> context_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<SignalWatcher> signals_;
    std::unique_ptr<MprisService> mpris_;  // null without a session bus
    std::unique_ptr<DesktopNotifier> notifier_;
    // Prepares the playback engine's media stack while the windows are built; joined
    // before the engine is made (and, on any early way out, when the program ends).
    std::jthread enginePreparation_;
};
