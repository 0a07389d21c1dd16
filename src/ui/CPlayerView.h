#pragma once
// CPlayerView: the skinned player window, the only child of the main frame. It draws
// the skin's main image with the state symbol, the status line, the seek fill and the
// song line into a back buffer, turns clicks on the skin's rectangles into player
// commands, moves the caption-less frame by a drag (with the magnet to the list window
// or carrying a docked list window along) and opens the main and list popup menus.
//
// It listens to the playback controller's events and redraws for them, is the
// controller's timer and the song list's host.

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/PlaybackController.h"
#include "songlist/LoadCommands.h"
#include "songlist/SongList.h"
#include "ui/PlayerContext.h"
#include "ui/WindowMath.h"

class QMenu;

// The folder browser's answer.
struct FolderChoice {
    std::string folder;  // empty: cancelled
    bool includeSubfolders = false;
};

// Gray state of the window commands in the popup menus.
struct WindowMenuGray {
    bool grayMain = false;
    bool grayList = false;
};
WindowMenuGray WindowMenuGrayFor(uint8_t tasktrey, uint8_t taskbar, bool mainShown, bool listShown);

class CPlayerView : public QWidget,
                    public PlaybackTimer,
                    public SongListHost {
    Q_OBJECT
public:
    explicit CPlayerView(PlayerContext& context, QWidget* parent = nullptr);
    ~CPlayerView() override;

    // Loads the main image (twice: skin and back buffer), the skin icon for the tray,
    // the text strip and the two fonts from the current skin, then redraws.
    void ApplySkin();

    // --- drawing ------------------------------------------------------------------------
    // Redraws the back surface from the player state.
    void RefreshPlayer();
    // Window title and tray tip: 0 stopped, 1 playing, 2 paused, other values no song.
    void UpdateTitleText(uint8_t state);
    // Both info-line scroll offsets back to 40 and both fits flags off (a song starts or
    // playback stops).
    void ResetTextScroll();
    // One step of the scrolling info lines (offsets - 5, redraw when a line does not fit).
    void ScrollTextStep();
    void RefreshList(bool force);  // passed on to the list window

    // --- PlaybackTimer ------------------------------------------------------------------
    void Start(int periodMs) override;
    void Stop() override;

    // --- SongListHost -------------------------------------------------------------------
    void ReplaceList(SongList& list) override;
    void AppendStarting() override;
    void RepaintNow() override;
    void ShowLoadedList() override;
    void AfterAdd(int mode) override;
    void RefreshWindows() override;

    // A menu or accelerator command routed to the player first. False when the player
    // does not handle it (the frame's own commands: 32793, 32794, 32845).
    bool OnCommand(int commandId);

    // Commands 32786 / 32787 and the list's add commands: mode 0 replaces the list,
    // mode 1 appends.
    void OpenFilesCommand(int mode);
    void OpenFolderCommand(int mode);

    // Popup menu 130 ("メインメニュー") with favourites, check marks and graying; the
    // caller owns the menu. Its actions carry their command id as data.
    QMenu* BuildMainMenu(QWidget* parent);
    // Popup menu 134 ("リストメニュー").
    static QMenu* BuildListMenu(QWidget* parent);
    // Shows popup 130 (after bringing the main frame to the foreground) or 134 at a
    // screen position and runs the chosen command; nothing while a modal dialog runs.
    void ShowMainPopup(const QPoint& globalPos);
    void ShowListPopup(const QPoint& globalPos);

    // The dialogs of loading; tests replace them.
    std::function<std::vector<std::string>()> chooseFiles;
    std::function<FolderChoice()> chooseFolder;
    // The desktop work area (right and bottom exclusive); the screen's by default.
    std::function<WorkArea()> workArea;

    // --- state for tests and benchmarks -------------------------------------------------
    const QImage& backBuffer() const { return back_; }
    // The device pixel ratio the back buffer is drawn at; 0 follows the screen.
    qreal renderRatioOverride = 0;
    qreal RenderRatio() const;
    uint8_t dragMode() const { return dragMode_; }
    int32_t statusScrollOffset() const { return statusOffset_; }
    int32_t songScrollOffset() const { return songOffset_; }
    bool statusFits() const { return statusFits_; }
    bool songFits() const { return songFits_; }
    double secondsPerPixel() const { return secondsPerPixel_; }
    LoadCommands& loads() { return loads_; }
    bool playbackTimerActive() const { return tickTimer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnLeftDown(const QPoint& pos);
    void OnRightDown(const QPoint& pos, const QPoint& globalPos);
    void DragStep(const QPoint& pos);
    void DrawScrollingLine(QPainter& back, const QFont& font, const QString& text, int left, int top,
                           int right, int fontSize, int32_t& offset, bool& fits);
    void RunMenu(QMenu* menu, const QPoint& globalPos, bool listMenu);
    WorkArea CurrentWorkArea() const;
    std::vector<std::string> DefaultChooseFiles();
    FolderChoice DefaultChooseFolder();
    void OnPlaybackEvent(const PlaybackEvent& event);

    PlayerContext& ctx_;
    LoadCommands loads_;
    QImage skinImage_;
    QImage back_;
    QImage strip_;
    QFont statusFont_;
    QFont songFont_;
    QTimer tickTimer_;
    PlaybackEvents::Subscription subscription_;

    int32_t statusOffset_ = 40;
    int32_t songOffset_ = 40;
    bool statusFits_ = false;
    bool songFits_ = false;
    double secondsPerPixel_ = 0.0;
    uint8_t dragMode_ = 0;
    QPoint dragAnchor_;
    uint8_t moveCounter_ = 3;
};
