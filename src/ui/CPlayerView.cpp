/*
 * Main player window widget. It paints the skin bitmap with a play-state symbol, a scrolling
 * status line, the seek-bar fill and the current song's text into the off-screen image back_. It
 * turns clicks on the skin's button rectangles, popup-menu choices, command ids and dropped files
 * into calls on the PlaybackController, the song-loading helper or the host. The constructor
 * registers it in the shared context as playerView, as the controller's timer and as the song
 * list's host, and the destructor takes it out again. Playback events call RefreshPlayer to
 * rebuild back_, and paintEvent only copies back_ to the screen. Dragging an empty part of the
 * skin moves the window: it snaps to the list window or carries a docked list window along, and
 * both positions are stored in the settings.
 */
#include "ui/CPlayerView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "dialogs/DialogCommon.h"
#include "platform/Settings.h"
#include "songlist/LoadMessages.h"
#include "songlist/M3uPathUri.h"
#include "ui/CPlaylistView.h"
#include "ui/CommandIds.h"
#include "ui/Commands.h"
#include "ui/ListwindowFrm.h"
#include "ui/SkinPainting.h"

namespace {

// A menu item of the command table: its translated text and shortcut, the id as data.
QAction* AddItem(QMenu* menu, int id) {
    // MenuText supplies the text; the id is stored as the action's data so RunMenu can read it
    // back from the chosen action.
    QAction* action = menu->addAction(MenuText(id));
    action->setData(id);
    return action;
}

// Items by command id; 0 is a separator.
void AddItems(QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
        // A 0 in ids gives a separator, so no command can use id 0; RunMenu also reads 0 as
        // "nothing chosen".
        if (id == 0) {
            menu->addSeparator();
        } else {
            AddItem(menu, id);
        }
    }
}

// Dropped URLs as local paths, in the order the drop delivered them.
std::vector<std::string> LocalPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    // A drop without mime data gives an empty list, which dropEvent ignores.
    if (data == nullptr) return paths;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files are skipped without a message.
        if (!url.isLocalFile()) continue;
        // The encoded URL keeps a file name's bytes; toLocalFile() would replace those
        // that are not UTF-8.
        const auto bytes = FileUriToPath(url.toEncoded().toStdString());
        // When FileUriToPath cannot turn the encoded URL into a path, Qt's decoded local file name
        // is used instead.
        paths.push_back(bytes ? *bytes : S(url.toLocalFile()));
    }
    return paths;
}

}  // namespace

// The checks run in order and at most one item is grayed. With tasktrey 0 and the list hidden, the
// main item is grayed; otherwise taskbar 1 grays the main item; otherwise tasktrey 0 with the main
// window hidden grays the list item. For example, tasktrey 0 with both windows hidden grays only
// the main item.
WindowMenuGray WindowMenuGrayFor(uint8_t tasktrey, uint8_t taskbar, bool mainShown, bool listShown) {
    WindowMenuGray gray;
    if (tasktrey == 0 && !listShown) {
        gray.grayMain = true;
    } else if (taskbar == 1) {
        gray.grayMain = true;
    } else if (tasktrey == 0 && !mainShown) {
        gray.grayList = true;
    }
    return gray;
}

// Hooks are registered before ApplySkin runs, because ApplySkin ends in RefreshPlayer, which reads
// the controller and the song list. After SetTimer, Start and Stop below run the tick timer; after
// SetHost, the song list reaches this view through ReplaceList and the other host calls.
CPlayerView::CPlayerView(PlayerContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), loads_(context.songs) {
    ctx_.playerView = this;
    // Every pixel comes from back_ in paintEvent, so Qt does not need to clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(&tickTimer_, &QTimer::timeout, this, [this] { ctx_.controller.PlaybackTick(); });
    subscription_ = ctx_.controller.events().Subscribe([this](const PlaybackEvent& e) { OnPlaybackEvent(e); });
    ctx_.controller.SetTimer(this);
    ctx_.songs.SetHost(this);
    chooseFiles = [this] { return DefaultChooseFiles(); };
    chooseFolder = [this] { return DefaultChooseFolder(); };
    ApplySkin();
}

// playerView is cleared only while it still points here, so a view that has since taken its place
// is left alone.
CPlayerView::~CPlayerView() {
    ctx_.controller.SetTimer(nullptr);
    ctx_.songs.SetHost(nullptr);
    if (ctx_.playerView == this) ctx_.playerView = nullptr;
}

// Loads main.bmp at the layout's main size and keeps it unscaled in skinImage_ and as a copy at
// the render ratio in back_. It then rebuilds the strip and the fonts, fixes the widget size and
// repaints. Only a skin other than the default can supply icon.ico; an icon that loads without any
// sizes leaves the host an empty QIcon.
void CPlayerView::ApplySkin() {
    const SkinLayout& skin = ctx_.skin;
    const std::string& name = ctx_.settings.skin;
    const QString path = SkinImagePath(name, ctx_.dataFolder, "main.bmp");
    skinImage_ = LoadSkinImage(path, skin.mainWidth, skin.mainHeight);
    back_ = ScaledSkinCopy(skinImage_, RenderRatio());
    QIcon icon;
    if (name != kDefaultSkinName) {
        const QString iconPath = Q((std::filesystem::path(SkinFolderPath(ctx_.dataFolder, name)) / "icon.ico").string());
        QIcon loaded(iconPath);
        if (!loaded.availableSizes().isEmpty()) icon = loaded;
    }
    ctx_.host.SetSkinIcon(icon);
    strip_ = BlankAtRatio(skin.textStripWidth, skin.textStripHeight, RenderRatio());
    statusFont_ = MakeSkinFont(skin.infofontsize);
    songFont_ = MakeSkinFont(skin.musicinfofontsize);
    // The size is at least 1×1 even when the layout gives a zero or negative width or height.
    setFixedSize(std::max(skin.mainWidth, 1), std::max(skin.mainHeight, 1));
    RefreshPlayer();
}

// --- drawing ------------------------------------------------------------------------------

void CPlayerView::RefreshPlayer() {
    const SkinLayout& skin = ctx_.skin;
    PlaybackController& c = ctx_.controller;
    const SongList& list = ctx_.songs;
    // There is no song either when the controller is in kNoSong or when the list is empty; in that
    // case only the status text is drawn, unclipped, and the function returns early.
    const bool noSong = c.playState == PlaybackController::kNoSong || list.songCount() < 1;
    const QColor textColor = ToQColor(skin.textcolor);

    // Text is drawn at the screen's device pixel ratio over the enlarged skin; every
    // coordinate below stays in skin pixels.
    const qreal ratio = RenderRatio();
    back_ = ScaledSkinCopy(skinImage_, ratio);
    // The strip is rebuilt only when the screen's ratio has changed, so it always matches back_'s
    // ratio.
    if (strip_.devicePixelRatio() != back_.devicePixelRatio())
        strip_ = BlankAtRatio(skin.textStripWidth, skin.textStripHeight, ratio);
    QPainter p(&back_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(statusFont_);
    p.setPen(textColor);
    p.setBrush(Qt::NoBrush);

    // s is the symbol's side and (L, T) is its top left.
    const int s = skin.infofontsize;
    const int L = skin.infoleft;
    const int T = skin.infotop;
    if (!noSong) {
        // Outlines given as left, top, right, bottom with right and bottom exclusive.
        auto outline = [&](int l, int t, int r, int b) { p.drawRect(l, t, r - l - 1, b - t - 1); };
        if (c.playState == PlaybackController::kPaused) {
            // Pause draws two bars s/2 wide with s/4 between them; for s = 12 they cover x from L
            // to L+6 and from L+9 to L+15.
            outline(L, T, L + s / 2, T + s);
            outline(L + s / 2 + s / 4, T, L + s + s / 4, T + s);
        } else if (c.playState == PlaybackController::kPlaying) {
            // For s below 2, s/2 is 0 and the lower two points move down one pixel; for s = 1 the
            // points are (L,T), (L,T+2) and (L+1,T+1).
            const int lower = s / 2 == 0 ? 1 : 0;
            const QPoint pts[] = {{L, T}, {L, T + s + lower}, {L + s, T + s / 2 + lower}, {L, T}};
            // The first point is repeated so the polyline closes the triangle.
            p.drawPolyline(pts, 4);
        } else {
            // Any other state draws a full s by s square.
            outline(L, T, L + s, T + s);
        }
    }

    const CMp3Info& info = ctx_.currentInfo;
    const QString status = Q(FormatStatusText(!noSong, c.positionSeconds, info.lengthSeconds, info.bitrate,
                                              info.sampleRate, c.repeatMode, c.shuffleOn != 0));
    if (noSong) {
        p.drawText(QRect(L, T, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   status);
        p.end();
        UpdateTitleText(3);
        update();
        return;
    }

    // The status line starts s + s/4 + 5 past L, which is 5 pixels beyond the right end of the
    // pause symbol's second bar.
    DrawScrollingLine(p, statusFont_, status, L + s + s / 4 + 5, T, skin.inforight, s, statusOffset_,
                      statusFits_);

    const SkinRect& bar = skin.seekbar;
    const SeekFill fill = ComputeSeekFill(bar.left, bar.right, info.lengthSeconds, c.positionSeconds);
    // OnLeftDown uses this same scale to turn a click on the bar back into seconds.
    secondsPerPixel_ = fill.secondsPerPixel;
    FillInclusive(p, bar.left, bar.top, fill.fillRight, bar.bottom, ToQColor(skin.seekbarcolor));

    QString songText;
    // The index is checked against the list, so a stale currentIndex draws an empty song line
    // instead of reading past songTexts.
    if (list.currentIndex >= 0 && list.currentIndex < list.songCount()) {
        const std::string& line = list.songTexts[static_cast<size_t>(list.currentIndex)];
        // The first 8 bytes of each song text are skipped; a text of 8 bytes or fewer gives an
        // empty line.
        songText = Q(line.size() > 8 ? line.substr(8) : std::string());
    }
    p.setFont(songFont_);
    DrawScrollingLine(p, songFont_, songText, skin.musicinfoleft, skin.musicinfotop, skin.musicinforight,
                      skin.musicinfofontsize, songOffset_, songFits_);
    p.end();
    update();
}

// A line that fits sets fits and is drawn in place, and offset is left alone. A line that
// overflows is drawn at offset inside strip_, and the strip's visible width is then copied onto
// back. offset starts at 40 and drops by 5 each tick; while it is 0 or above, the text sits at the
// strip's left edge, and it starts moving left once offset goes below 0.
void CPlayerView::DrawScrollingLine(QPainter& back, const QFont& font, const QString& text, int left, int top,
                                    int right, int fontSize, int32_t& offset, bool& fits) {
    back.setFont(font);
    const int w = back.fontMetrics().horizontalAdvance(text);
    if (left + w <= right) {
        fits = true;
        DrawLineElided(back, left, top, right, top + fontSize, text);
        return;
    }
    fits = false;
    const int W = right - left;
    // A zero or negative width shows nothing, and fits stays false, so every tick keeps calling
    // RefreshPlayer.
    if (W <= 0) return;
    // Build the line in the strip over a copy of the skin, then copy its visible part.
    {
        QPainter sp(&strip_);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        // The Source mode replaces the strip's pixels with the matching piece of the skin, which
        // wipes the previous step's text before the new text is drawn.
        sp.drawImage(QRectF(0, 0, W, fontSize + 2), skinImage_, QRectF(left, top, W, fontSize + 2));
        sp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        sp.setFont(font);
        sp.setPen(ToQColor(ctx_.skin.textcolor));
        const int stripLeft = offset <= 0 ? offset : 0;
        DrawLineElided(sp, stripLeft, 0, W, fontSize + 2, text);
    }
    // Source rectangles are in the image's own (device) pixels.
    const qreal r = strip_.devicePixelRatio();
    // The copy scales the strip's device pixels down to the skin-pixel rectangle on back.
    back.drawImage(QRectF(left, top, W, fontSize), strip_, QRectF(0, 0, W * r, fontSize * r));
    // Once the text has moved left by more than its width, the scroll restarts from 40; for w =
    // 200 this happens when offset reaches -205.
    if (-offset > w) offset = 40;
}

// The tray tooltip gets the text only when tasktrey is 1, shortened by CutTitleText, and the frame
// title gets it when taskbar is 1. With both set, the frame title also gets the shortened text.
void CPlayerView::UpdateTitleText(uint8_t state) {
    std::string text = TitleTextFor(state, ctx_.controller.songTitleText);
    if (ctx_.settings.tasktrey == 1) {
        text = CutTitleText(text);
        ctx_.host.SetTrayTip(text);
    }
    if (ctx_.settings.taskbar == 1) ctx_.host.SetFrameTitle(text);
}

void CPlayerView::ResetTextScroll() {
    // Both flags are cleared so that the next ScrollTextStep repaints at least once and recomputes
    // whether each line fits.
    statusOffset_ = songOffset_ = 40;
    statusFits_ = songFits_ = false;
}

void CPlayerView::ScrollTextStep() {
    statusOffset_ -= 5;
    songOffset_ -= 5;
    // Repaints only while at least one line overflows, so a player whose lines both fit is not
    // redrawn on every tick.
    if (!statusFits_ || !songFits_) RefreshPlayer();
}

qreal CPlayerView::RenderRatio() const {
    // A positive renderRatioOverride replaces the widget's device pixel ratio; 0 or less uses the
    // widget's own ratio.
    return renderRatioOverride > 0 ? renderRatioOverride : devicePixelRatioF();
}

void CPlayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // All drawing happens in RefreshPlayer; back_ carries its device pixel ratio, so it is drawn
    // at the widget's logical size.
    p.drawImage(QPoint(0, 0), back_);
}

void CPlayerView::OnPlaybackEvent(const PlaybackEvent& event) {
    using Kind = PlaybackEvent::Kind;
    switch (event.kind) {
    case Kind::SongStarted:
        ResetTextScroll();
        break;
    case Kind::StateChanged:
        // Stopping also restarts the text scroll, and every state change updates the title and
        // repaints.
        if (event.state == PlaybackController::kStopped) ResetTextScroll();
        UpdateTitleText(event.state);
        RefreshPlayer();
        break;
    case Kind::Tick:
        ScrollTextStep();
        break;
    case Kind::PositionChanged:
    case Kind::RepeatChanged:
    case Kind::ShuffleChanged:
        RefreshPlayer();
        break;
    case Kind::ListChanged:
        // An emptied list leaves the player with no song; other list changes do not show here.
        if (event.list == ListChange::Cleared) RefreshPlayer();
        break;
    // No change is needed in this view.
    case Kind::WrappedToStart:
        break;
    }
}

void CPlayerView::RefreshList(bool force) {
    if (ctx_.listView) ctx_.listView->RefreshList(force);
}

// --- timer ----------------------------------------------------------------------------------

void CPlayerView::Start(int periodMs) { tickTimer_.start(periodMs); }
// These two run the timer that the controller received through SetTimer in the constructor.
void CPlayerView::Stop() { tickTimer_.stop(); }

// --- song list host ---------------------------------------------------------------------------

void CPlayerView::ReplaceList(SongList&) {
    // Before a load replaces the list, playback is stopped and the file closed, and only then is
    // the controller's list cleared.
    ctx_.controller.StopAndClose();
    ctx_.controller.ClearSongList();
}

void CPlayerView::AppendStarting() {
    if (ctx_.listView) ctx_.listView->ForgetThumb();
}

void CPlayerView::RepaintNow() {
    // repaint() paints before returning, while update() waits for the event loop.
    repaint();
    if (ctx_.listView) ctx_.listView->repaint();
}

void CPlayerView::ShowLoadedList() {
    // Nothing is done when the list window does not exist or is hidden.
    if (!ctx_.listView || !ctx_.listView->isVisible()) return;
    ctx_.listView->RefreshList(false);
    ctx_.listView->repaint();
}

void CPlayerView::AfterAdd(int mode) { ctx_.controller.AfterAdd(mode); }

void CPlayerView::RefreshWindows() {
    RefreshPlayer();
    RefreshList(false);
}

// --- commands -----------------------------------------------------------------------------------

bool CPlayerView::OnCommand(int id) {
    PlaybackController& c = ctx_.controller;
    // Returns true for each id it handles, including the favourite range and the list-key range,
    // and false for any other id, so the caller can send that id elsewhere. Previous and next
    // reset failedTries before moving.
    switch (id) {
    case cmd::kOpenFile: OpenFilesCommand(0); return true;
    case cmd::kOpenFolder: OpenFolderCommand(0); return true;
    case cmd::kPlay: c.Play(); return true;
    case cmd::kStop: c.StopPlayback(); return true;
    case cmd::kPause: c.PauseToggle(); return true;
    case cmd::kPreviousSong: c.failedTries = 0; c.PreviousSong(); return true;
    case cmd::kNextSong: c.failedTries = 0; c.NextSong(); return true;
    case cmd::kRepeatOne: c.ToggleRepeatOne(); return true;
    case cmd::kRepeatAll: c.ToggleRepeatAll(); return true;
    case cmd::kShuffle: c.ToggleShuffle(); return true;
    case cmd::kSeekDialog: ctx_.host.OpenSeekDialog(); return true;
    case cmd::kSettings: ctx_.host.OpenSettings(); return true;
    case cmd::kEditFavourites: ctx_.host.EditFavourites(); return true;
    // Popups opened from a command appear at the widget's top-left corner.
    case cmd::kMainPopup: ShowMainPopup(mapToGlobal(QPoint(0, 0))); return true;
    case cmd::kListPopup: ShowListPopup(mapToGlobal(QPoint(0, 0))); return true;
    default: break;
    }
    if (id >= cmd::kFavouriteFirst && id <= cmd::kFavouriteLast) {
        // Favourite ids map to indices counted from 0, so kFavouriteFirst opens favourite 0.
        ctx_.host.OpenFavourite(id - cmd::kFavouriteFirst);
        return true;
    }
    if (id >= cmd::kListKeyFirst && id <= cmd::kListKeyLast) {
        // A list key still counts as handled when there is no list view.
        if (ctx_.listView == nullptr) return true;
        if (id == cmd::kListKeyUp) return ctx_.listView->OnCommand(cmd::kListKeyUp);
        if (id == cmd::kListKeyDown) return ctx_.listView->OnCommand(cmd::kListKeyDown);
        // Up and Down pass through unchanged; ListCommandForKey turns every other key in the range
        // into a list command.
        return ctx_.listView->OnCommand(cmd::ListCommandForKey(id));
    }
    return false;
}

std::vector<std::string> CPlayerView::DefaultChooseFiles() {
    // A cancelled dialog returns an empty list, so the result is an empty vector.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        nullptr, QString(), QString(),
        tr("MP3ファイル(*.mp3),M3Uファイル(*.m3u) (*.mp3 *.m3u *.m3u8)"));
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(S(path));
    return paths;
}

FolderChoice CPlayerView::DefaultChooseFolder() {
    FolderChoice choice;
    bool subfolders = false;
    choice.folder = S(dialogs::ChooseFolder(nullptr, dialogs::Tr(dialogs::kMp3FolderChooserTitle), &subfolders));
    // An empty folder always gives includeSubfolders false.
    choice.includeSubfolders = !choice.folder.empty() && subfolders;
    return choice;
}

void CPlayerView::OpenFilesCommand(int mode) {
    // When RoomForMore refuses, no dialog is shown.
    if (!loads_.RoomForMore()) return;
    // While modalDialog is 1, the popups and mouse handlers return at once, so no second dialog or
    // command can start during the chooser and the load.
    ctx_.modalDialog = 1;
    const std::vector<std::string> chosen = chooseFiles();
    loads_.OpenFiles(mode, chosen);
    ctx_.modalDialog = 0;
}

void CPlayerView::OpenFolderCommand(int mode) {
    if (!loads_.RoomForMore()) return;
    ctx_.modalDialog = 1;
    // includeSubfolders is cleared before the dialog and set from the choice afterwards, even when
    // no folder was chosen.
    ctx_.songs.includeSubfolders = 0;
    const FolderChoice choice = chooseFolder();
    ctx_.songs.includeSubfolders = choice.includeSubfolders ? 1 : 0;
    if (!choice.folder.empty()) loads_.OpenFolder(mode, choice.folder, choice.includeSubfolders);
    ctx_.modalDialog = 0;
}

// --- menus ----------------------------------------------------------------------------------------

QMenu* CPlayerView::BuildMainMenu(QWidget* parent) {
    using namespace cmd;
    // A fresh menu is built on each opening, so its check marks and enabled states reflect the
    // controller and settings at that moment; RunMenu deletes it.
    auto* menu = new QMenu(tr("メインメニュー"), parent);
    QMenu* open = menu->addMenu(tr("開く"));
    AddItems(open, {kOpenFile, kOpenFolder});
    menu->addSeparator();
    QMenu* favourites = menu->addMenu(tr("お気に入り"));
    AddItems(favourites, {kEditFavourites, 0});
    // The host appends the favourite entries after the edit item and its separator.
    ctx_.host.AppendFavourites(favourites);
    menu->addSeparator();
    const PlaybackController& c = ctx_.controller;
    AddItems(menu, {kPlay, kStop});
    QAction* pause = AddItem(menu, kPause);
    pause->setCheckable(true);
    pause->setChecked(c.playState == PlaybackController::kPaused);
    AddItems(menu, {kPreviousSong, kNextSong, kSeekDialog});
    menu->addSeparator();
    QMenu* repeat = menu->addMenu(tr("リピート"));
    QAction* one = AddItem(repeat, kRepeatOne);
    one->setCheckable(true);
    one->setChecked(c.repeatMode == PlaybackController::kRepeatOne);
    QAction* all = AddItem(repeat, kRepeatAll);
    all->setCheckable(true);
    all->setChecked(c.repeatMode == PlaybackController::kRepeatAll);
    QAction* shuffle = AddItem(menu, kShuffle);
    shuffle->setCheckable(true);
    shuffle->setChecked(c.shuffleOn == 1);
    menu->addSeparator();
    const Settings& st = ctx_.settings;
    QAction* mainWindow = AddItem(menu, kMainWindow);
    QAction* listWindow = AddItem(menu, kListWindow);
    mainWindow->setCheckable(true);
    mainWindow->setChecked(st.mainwindowshow != 0);
    listWindow->setCheckable(true);
    listWindow->setChecked(st.listwindowshow != 0);
    const WindowMenuGray gray = WindowMenuGrayFor(st.tasktrey, st.taskbar, st.mainwindowshow != 0,
                                                  st.listwindowshow != 0);
    mainWindow->setEnabled(!gray.grayMain);
    listWindow->setEnabled(!gray.grayList);
    menu->addSeparator();
    AddItem(menu, kSettings);
    menu->addSeparator();
    AddItem(menu, kExit);
    return menu;
}

QMenu* CPlayerView::BuildListMenu(QWidget* parent) {
    using namespace cmd;
    auto* menu = new QMenu(tr("リストメニュー"), parent);
    AddItems(menu, {kListPlay, 0, kListAddFiles, kListAddFolder, 0, kListDelete, kListDeleteAll,
                    kListRefresh, 0, kListFileInfo, kListPlayingFileInfo, kListInfo, 0,
                    kListContinuousTagEdit, kListSavePlaylist, 0});
    QMenu* sort = menu->addMenu(tr("ソート/並び替え"));
    AddItems(sort, {kListSortPath, kListSortFileName, kListSortSongText, 0, kListReverse, kListRandom});
    return menu;
}

// The menu runs modally. The id is read from the chosen action before the menu is deleted, because
// that action belongs to the menu. List-menu commands go straight to the list view and are dropped
// when there is none; main-menu commands go through the host's RouteCommand.
void CPlayerView::RunMenu(QMenu* menu, const QPoint& globalPos, bool listMenu) {
    // The popup window carries the menu's name (for window managers and screen readers).
    menu->setWindowTitle(menu->title());
    QAction* chosen = menu->exec(globalPos);
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (id == 0) return;
    if (listMenu) {
        if (ctx_.listView) ctx_.listView->OnCommand(id);
    } else {
        ctx_.host.RouteCommand(id);
    }
}

void CPlayerView::ShowMainPopup(const QPoint& globalPos) {
    if (ctx_.modalDialog == 1) return;
    // The main popup raises and activates the top-level window first; the list popup does not.
    window()->raise();
    window()->activateWindow();
    RunMenu(BuildMainMenu(this), globalPos, false);
}

void CPlayerView::ShowListPopup(const QPoint& globalPos) {
    if (ctx_.modalDialog == 1) return;
    RunMenu(BuildListMenu(this), globalPos, true);
}

// --- mouse ----------------------------------------------------------------------------------------

void CPlayerView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLeftDown(pos);
    } else if (event->button() == Qt::RightButton) {
        OnRightDown(pos, event->globalPosition().toPoint());
    }
}

// The rectangles are tested in a fixed order and the first match wins. A seek-bar click seeks only
// while playing or paused. A click on no button starts a window drag: DockModeFor picks dragMode_
// from both windows' stored positions, and moveCounter_ is set to 3 so the first DragStep moves
// the window at once.
void CPlayerView::OnLeftDown(const QPoint& pos) {
    if (ctx_.modalDialog == 1) return;
    window()->raise();
    window()->activateWindow();
    const SkinLayout& skin = ctx_.skin;
    PlaybackController& c = ctx_.controller;
    const int x = pos.x();
    const int y = pos.y();
    if (skin.close.Contains(x, y)) {
        ctx_.host.ExitProgram();
    } else if (skin.play.Contains(x, y)) {
        c.Play();
    } else if (skin.stop.Contains(x, y)) {
        c.StopPlayback();
    } else if (skin.pause.Contains(x, y)) {
        c.PauseToggle();
    } else if (skin.back.Contains(x, y)) {
        c.failedTries = 0;
        c.PreviousSong();
    } else if (skin.next.Contains(x, y)) {
        c.failedTries = 0;
        c.NextSong();
    } else if (skin.open.Contains(x, y)) {
        OpenFilesCommand(0);
    } else if (skin.shuffle.Contains(x, y)) {
        c.ToggleShuffle();
    } else if (skin.repeat.Contains(x, y)) {
        // This area cycles through the repeat modes, while the menu toggles repeat-one or
        // repeat-all directly.
        c.CycleRepeat();
    } else if (skin.seekbar.Contains(x, y)) {
        if (c.playState == PlaybackController::kPlaying || c.playState == PlaybackController::kPaused) {
            c.SeekTo(SeekSecondsForClick(x, skin.seekbar.left, secondsPerPixel_));
        }
    } else {
        const Settings& st = ctx_.settings;
        dragMode_ = DockModeFor({st.mainwindowx, st.mainwindowy, skin.mainWidth, skin.mainHeight},
                                {st.listwindowx, st.listwindowy, skin.listWidth, skin.listHeight});
        dragAnchor_ = pos;
        moveCounter_ = 3;
    }
}

void CPlayerView::OnRightDown(const QPoint& pos, const QPoint& globalPos) {
    if (ctx_.modalDialog == 1) return;
    const SkinLayout& skin = ctx_.skin;
    // A right click on the open button opens a folder instead of files, a right click on the seek
    // bar opens the seek dialog, and anywhere else it shows the main popup at the cursor.
    if (skin.open.Contains(pos.x(), pos.y())) {
        OpenFolderCommand(0);
    } else if (skin.seekbar.Contains(pos.x(), pos.y())) {
        ctx_.host.OpenSeekDialog();
    } else {
        ShowMainPopup(globalPos);
    }
}

void CPlayerView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the left button ends any drag, since mouseMoveEvent calls DragStep only while
    // dragMode_ is nonzero.
    if (event->button() == Qt::LeftButton) dragMode_ = 0;
}

// The second click of a double click is not a button press of the player: a double
// click on "next" advances one song.
void CPlayerView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CPlayerView::mouseMoveEvent(QMouseEvent* event) {
    if (dragMode_ != 0) DragStep(event->position().toPoint());
}

WorkArea CPlayerView::CurrentWorkArea() const {
    // A workArea hook decides the area when it is set. Otherwise the screen's available geometry
    // is used, or 1920×1080 at the origin when there is no screen. Right and bottom are one past
    // the edge.
    if (workArea) return workArea();
    const QScreen* scr = window()->screen();
    const QRect g = scr ? scr->availableGeometry() : QRect(0, 0, 1920, 1080);
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// dx and dy are measured in widget coordinates, so after each move the anchor point sits under the
// cursor again, and the move is clamped to the work area. Only one call in four moves the window:
// skipped calls raise moveCounter_ from 0 to 3, and each move sets it back to 0. dragMode_ 1 snaps
// the main window to the list window; any other mode moves the list window to the position
// DockedListPosition gives and stores that position.
void CPlayerView::DragStep(const QPoint& pos) {
    const SkinLayout& skin = ctx_.skin;
    Settings& st = ctx_.settings;
    const WorkArea wa = CurrentWorkArea();
    QWidget* frame = window();
    const int dx = pos.x() - dragAnchor_.x();
    const int dy = pos.y() - dragAnchor_.y();
    WinPos p = ClampToWorkArea({frame->x() + dx, frame->y() + dy}, skin.mainWidth, skin.mainHeight, wa);
    if (moveCounter_ != 3) {
        ++moveCounter_;
        return;
    }
    const WinRect list{st.listwindowx, st.listwindowy, skin.listWidth, skin.listHeight};
    if (dragMode_ == 1) {
        p = MagnetSnap(p, skin.mainWidth, skin.mainHeight, list);
    } else {
        const WinPos lp = DockedListPosition(dragMode_, p, skin.mainWidth, skin.mainHeight, list, dx, dy, wa);
        st.listwindowx = lp.x;
        st.listwindowy = lp.y;
        if (ctx_.listFrame) ctx_.listFrame->move(lp.x, lp.y);
    }
    frame->move(p.x, p.y);
    // The positions go into the settings at once, so the DockModeFor call at the next press uses
    // them.
    st.mainwindowx = p.x;
    st.mainwindowy = p.y;
    moveCounter_ = 0;
}

// --- drops ------------------------------------------------------------------------------------------

void CPlayerView::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted here; whether they are local files is checked only on
    // the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPlayerView::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalPaths(event->mimeData());
    // A drop without any local file is left unaccepted, and nothing is loaded.
    if (paths.empty()) return;
    event->acceptProposedAction();
    loads_.DropOnPlayer(paths);
}
