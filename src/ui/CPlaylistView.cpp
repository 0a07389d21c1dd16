/*
 * The list window's content widget draws the skin's list image, the selection bar, the numbered
 * song lines, the totals text and the scroll thumb into a back buffer, and paintEvent only copies
 * that buffer. Mouse presses start one of four gestures (song drag, thumb drag, button repeat,
 * window drag), which the move events, the two timers and the release carry on and end. All of
 * them share viewport_ and the song list's listCursor and currentIndex. List commands go to
 * ListCommands, to the host's dialogs or to the player view's loads. Playback events keep the view
 * on the current song and redraw it after list changes.
 */
#include "ui/CPlaylistView.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

#include "platform/Settings.h"
#include "playback/ListCommands.h"
#include "songlist/CrtRandom.h"
#include "songlist/ListOrder.h"
#include "songlist/M3uPathUri.h"
#include "songlist/SongList.h"
#include "ui/CPlayerView.h"
#include "ui/CommandIds.h"
#include "ui/ListwindowFrm.h"
#include "ui/SkinPainting.h"

CPlaylistView::CPlaylistView(PlayerContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
    // Publishes this window through the shared context; the destructor clears the pointer only
    // while it still points here, so it never unregisters another list view.
    ctx_.listView = this;
    // paintEvent covers the widget with the back buffer, and the widget is fixed to the skin size,
    // so no background has to be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // The repeat timer steps a held scroll button; the song drag timer keeps scrolling while a
    // dragged song is held above or below the list.
    connect(&repeatTimer_, &QTimer::timeout, this, &CPlaylistView::OnButtonRepeatTimer);
    connect(&songDragTimer_, &QTimer::timeout, this, &CPlaylistView::OnSongDragTimer);
    subscription_ = ctx_.controller.events().Subscribe([this](const PlaybackEvent& e) { OnPlaybackEvent(e); });
}

CPlaylistView::~CPlaylistView() {
    if (ctx_.listView == this) ctx_.listView = nullptr;
}

void CPlaylistView::OnPlaybackEvent(const PlaybackEvent& event) {
    using Kind = PlaybackEvent::Kind;
    switch (event.kind) {
    case Kind::SongStarted:
        ShowCurrent();
        break;
    case Kind::WrappedToStart:
        setTop(0);
        break;
    case Kind::ListChanged:
        switch (event.list) {
        case ListChange::Added:
            // An added song keeps the drawn thumb unless both of its ends change, while removals
            // and reloads force the new thumb (see the thumb rule in RefreshList).
            RefreshList(false);
            break;
        case ListChange::Removed:
        case ListChange::Reloaded:
            RefreshList(true);
            break;
        case ListChange::Cleared:
            // Clearing drops the scroll position, the selection row, the thumb and any gesture in
            // progress before the forced redraw.
            ResetDisplay();
            RefreshList(true);
            break;
        case ListChange::Reordered:
            // Sorts and moves happen in this window, which has already redrawn them.
            break;
        }
        break;
    default:
        break;
    }
}

void CPlaylistView::ApplySkin() {
    const SkinLayout& skin = ctx_.skin;
    skinImage_ = LoadSkinImage(SkinImagePath(ctx_.settings.skin, ctx_.dataFolder, "list.bmp"), skin.listWidth,
                               skin.listHeight);
    back_ = ScaledSkinCopy(skinImage_, RenderRatio());
    // skin refers to ctx_.skin, so the derived values recomputed here are the ones read for
    // visibleLines just below.
    ctx_.skin.ComputeDerived();
    viewport_.visibleLines = skin.visibleLines;
    lineFont_ = MakeSkinFont(skin.listfontsize);
    totalFont_ = MakeSkinFont(skin.totalfontsize);
    // A zero width or height from the skin still gives a 1 by 1 widget.
    setFixedSize(std::max(skin.listWidth, 1), std::max(skin.listHeight, 1));
}

// --- drawing --------------------------------------------------------------------------------

void CPlaylistView::RefreshList(bool force) {
    // Every redraw starts from a fresh copy of the skin image, so earlier selection bars, drop
    // lines and thumbs vanish without being erased.
    SkinLayout& skin = ctx_.skin;
    const SongList& list = ctx_.songs;
    const int32_t V = viewport_.visibleLines;
    const int32_t N = list.songCount();
    const int32_t top = viewport_.top;
    const int pitch = skin.linePitch;

    // Text is drawn at the screen's device pixel ratio over the enlarged skin; every
    // coordinate below stays in skin pixels.
    back_ = ScaledSkinCopy(skinImage_, RenderRatio());
    QPainter p(&back_);
    p.setRenderHint(QPainter::Antialiasing, false);

    const int32_t cursor = list.listCursor;
    // The selection row is the cursor's position inside the viewport, or -1 when it is scrolled
    // out: with top 10 and V 8, cursor 13 gives row 3 and cursor 18 gives -1.
    selectionRow_ = (top <= cursor && cursor < top + V) ? static_cast<int16_t>(cursor - top) : int16_t{-1};
    if (selectionRow_ != -1) {
        // The bar spans one line pitch from the row's top: with list.top 20, pitch 14 and row 3 it
        // runs from y 62 to 76.
        FillInclusive(p, skin.list.left, skin.list.top + selectionRow_ * pitch, skin.list.right,
                      skin.list.top + (selectionRow_ + 1) * pitch, ToQColor(skin.listselectcolor));
    }

    p.setFont(lineFont_);
    const QColor textColor = ToQColor(skin.listtextcolor);
    const QColor playColor = ToQColor(skin.playtextcolor);
    char number[16];
    // Stops at whichever comes first, the visible line count or the list's end: with N 5, top 0
    // and V 8, five lines are drawn.
    for (int32_t g = 0; g < V && top + g < N; ++g) {
        const int32_t n = top + g;
        // Numbers are 1-based and are followed by a space, so song 0 shows as "1 " plus its text;
        // the playing song uses the play colour.
        std::snprintf(number, sizeof number, "%d ", n + 1);
        p.setPen(n == list.currentIndex ? playColor : textColor);
        DrawLineElided(p, skin.list.left + 2, skin.list.top + g * pitch, skin.list.right,
                       skin.list.top + (g + 1) * pitch, Q(number + list.songTexts[static_cast<size_t>(n)]));
    }

    p.setFont(totalFont_);
    p.setPen(textColor);
    const QString totals = Q(FormatTotalsText(N, static_cast<uint32_t>(list.totalSeconds)));
    const int width = p.fontMetrics().horizontalAdvance(totals);
    // A wider totals text moves the line left, and it stays there until the skin is
    // loaded again.
    if (skin.totalinfoleft + width > skin.listWidth - 5) skin.totalinfoleft = skin.listWidth - width - 5;
    // The huge rectangle together with TextDontClip keeps the totals from being cut at any edge.
    p.drawText(QRect(skin.totalinfoleft, skin.totalinfotop, 100000, 100000),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, totals);

    const Thumb thumb = ComputeScrollThumb(skin.trackLength, V, N, top);
    if (thumb.valid) {
        // Without force, a new thumb is taken only when both of its ends differ from the drawn
        // one: an old 10–30 and a new 10–32 keep 10–30.
        if (force || (thumb.top != thumbTop_ && thumb.bottom != thumbBottom_)) {
            thumbTop_ = thumb.top;
            thumbBottom_ = thumb.bottom;
        }
        // A negative thumbTop_ draws no thumb at all.
        if (thumbTop_ >= 0) {
            FillInclusive(p, skin.scrollbar.left, skin.scrollbar.top + thumbTop_, skin.scrollbar.right,
                          skin.scrollbar.top + thumbBottom_, ToQColor(skin.scrollbarcolor));
        }
    }
    p.end();
    update();
}

// Draws the one-pixel drop line over whatever the buffer holds, without redrawing the list, so
// callers refresh first when an earlier line must go.
void CPlaylistView::DrawDropLine(int y) {
    const SkinLayout& skin = ctx_.skin;
    QPainter p(&back_);
    p.setRenderHint(QPainter::Antialiasing, false);
    FillInclusive(p, skin.list.left, y, skin.list.right + 1, y, ToQColor(skin.movebarcolor));
    p.end();
    update();
}

qreal CPlaylistView::RenderRatio() const {
    // A positive override wins over the widget's own device pixel ratio.
    return renderRatioOverride > 0 ? renderRatioOverride : devicePixelRatioF();
}

void CPlaylistView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), back_);
}

// --- scrolling ------------------------------------------------------------------------------

void CPlaylistView::ScrollUpOne() {
    // Each step redraws at once; wheel scrolling and button repeat call these several times in a
    // row.
    if (viewport_.top > 0) {
        --viewport_.top;
        RefreshList(false);
    }
}

void CPlaylistView::ScrollDownOne() {
    // Top stops at N − V, where the last song sits on the bottom line: with N 20 and V 8, the
    // largest top is 12.
    if (viewport_.top + viewport_.visibleLines < ctx_.songs.songCount()) {
        ++viewport_.top;
        RefreshList(false);
    }
}

void CPlaylistView::ResetDisplay() {
    // Nothing is redrawn here; callers follow with RefreshList.
    viewport_.top = 0;
    selectionRow_ = -1;
    ForgetThumb();
    windowDrag_ = thumbDrag_ = songDrag_ = false;
    buttonRepeat_ = 0;
    repeatTimer_.stop();
    songDragTimer_.stop();
}

void CPlaylistView::ShowCurrent() {
    viewport_.top = TopForIndex(viewport_.top, viewport_.visibleLines, ctx_.songs.songCount(),
                                ctx_.songs.currentIndex);
    RefreshList(false);
}

// --- mouse ----------------------------------------------------------------------------------

int32_t CPlaylistView::RowAt(int y) const {
    // Every caller passes a y inside the list rectangle, e.g. list.top 20, pitch 14 and y 62 give
    // row 3; a zero pitch gives row 0.
    const int pitch = ctx_.skin.linePitch;
    if (pitch == 0) return 0;
    return static_cast<uint8_t>((y - ctx_.skin.list.top) / pitch);
}

void CPlaylistView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        ListClick(pos, false);
    } else if (event->button() == Qt::RightButton) {
        OnRightDown(pos, event->globalPosition().toPoint());
    }
}

void CPlaylistView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ListClick(event->position().toPoint(), true);
}

void CPlaylistView::ListClick(const QPoint& pos, bool doubleClick) {
    // While a modal dialog is open (value 1), clicks do nothing.
    if (ctx_.modalDialog == 1) return;
    const SkinLayout& skin = ctx_.skin;
    SongList& list = ctx_.songs;
    const int x = pos.x();
    const int y = pos.y();
    const int32_t N = list.songCount();
    const int32_t V = viewport_.visibleLines;

    if (skin.list.Contains(x, y)) {
        const int32_t n = viewport_.top + RowAt(y);
        // A click below the last song changes nothing.
        if (n >= N) return;
        list.listCursor = n;
        if (doubleClick) {
            OnCommand(cmd::kListPlay);
            return;
        }
        RefreshList(false);
        // A single click may begin a song drag. Source and target both start at the clicked song,
        // so a release without movement reorders nothing, and the 250 ms timer scrolls while the
        // pointer stays outside the list.
        songDrag_ = true;
        dragSource_ = dropTarget_ = n;
        dragLastY_ = y;
        songDragTimer_.start(250);
        return;
    }
    const SkinRect& bar = skin.scrollbar;
    // The track excludes the bar's top and bottom pixel and works only when its length is at least
    // 10; p below is measured from the inner top.
    if (bar.left <= x && x <= bar.right && skin.trackLength >= 10 && bar.top + 1 <= y && y <= bar.bottom - 1) {
        if (N <= V) return;
        const int32_t p = y - bar.top - 1;
        // Pressing on the thumb starts a thumb drag, while pressing elsewhere on the track jumps
        // the view toward the click.
        if (thumbTop_ <= p && p <= thumbBottom_) {
            thumbDrag_ = true;
            thumbLastY_ = y;
        } else {
            viewport_.top = TopForTrackClick(p, N, V, skin.trackLength, {true, thumbTop_, thumbBottom_});
            RefreshList(false);
        }
        return;
    }
    if (skin.scrollup.Contains(x, y)) {
        if (N <= V) return;
        // buttonRepeat_ 1 means up and 2 means down. One step happens now, then one every 200 ms
        // while the button is held.
        buttonRepeat_ = 1;
        ScrollUpOne();
        repeatTimer_.start(200);
        return;
    }
    if (skin.scrolldown.Contains(x, y)) {
        if (N <= V) return;
        buttonRepeat_ = 2;
        ScrollDownOne();
        repeatTimer_.start(200);
        return;
    }
    // Any other spot drags the whole list window, measured from this anchor.
    windowDrag_ = true;
    dragAnchor_ = pos;
}

void CPlaylistView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLeftUp();
}

void CPlaylistView::OnLeftUp() {
    if (buttonRepeat_ != 0) {
        repeatTimer_.stop();
        buttonRepeat_ = 0;
    }
    thumbDrag_ = false;
    if (songDrag_) {
        songDragTimer_.stop();
        songDrag_ = false;
        SongList& list = ctx_.songs;
        const int32_t s = dragSource_;
        // Target N is allowed and means after the last song; the source must still be a valid
        // index.
        const int32_t t = std::clamp(dropTarget_, 0, list.songCount());
        if (s != t && s >= 0 && s < list.songCount()) {
            const SongMove move = ComputeSongMove(s, t, list.currentIndex);
            // Target t means before the entry that was at t. With a b c d e f and s 2, t 5, the
            // insert comes first and gives a b d e c f; with s 4, t 1, the erase comes first and
            // gives a e b c d f.
            auto moveEntry = [&](std::vector<std::string>& v) {
                std::string item = std::move(v[static_cast<size_t>(s)]);
                if (s < t) {
                    v.insert(v.begin() + t, std::move(item));
                    v.erase(v.begin() + s);
                } else {
                    v.erase(v.begin() + s);
                    v.insert(v.begin() + t, std::move(item));
                }
            };
            // Paths and texts are moved the same way so the two vectors stay parallel.
            moveEntry(list.songPaths);
            moveEntry(list.songTexts);
            list.listCursor = move.newCursor;
            list.currentIndex = move.newCurrent;
            RefreshList(false);
            // This window's own event handler ignores Reordered because it has just redrawn.
            ctx_.controller.NotifyListChanged(ListChange::Reordered);
        } else {
            RefreshList(false);
        }
    }
    windowDrag_ = false;
}

void CPlaylistView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (windowDrag_) {
        // Each step resets the counter to 0, and the next three move events only count it, so the
        // frame follows every fourth move event.
        if (moveCounter_ < 3) {
            ++moveCounter_;
        } else {
            WindowDragStep(pos);
        }
    }
    if (thumbDrag_) {
        const SkinLayout& skin = ctx_.skin;
        const SkinRect& bar = skin.scrollbar;
        // Leaving the bar sideways ends the thumb drag; moving outside its track vertically only
        // pauses it.
        if (pos.x() < bar.left || pos.x() > bar.right) {
            thumbDrag_ = false;
        } else if (bar.top + 1 <= pos.y() && pos.y() <= bar.bottom - 1 && pos.y() != thumbLastY_) {
            const int32_t N = ctx_.songs.songCount();
            const int32_t V = viewport_.visibleLines;
            // Top moves by the pixel change times the lines per pixel, clamped to 0..N − V: 3
            // lines per pixel and 4 pixels down add 12.
            int32_t top = viewport_.top + (pos.y() - thumbLastY_) * ThumbLinesPerPixel(N, V, skin.trackLength);
            top = std::max(std::min(top, N - V), 0);
            viewport_.top = top;
            thumbLastY_ = pos.y();
            RefreshList(false);
        }
    }
    if (songDrag_) SongDragStep(pos.y());
}

void CPlaylistView::WindowDragStep(const QPoint& pos) {
    const SkinLayout& skin = ctx_.skin;
    Settings& st = ctx_.settings;
    QWidget* frame = window();
    const QScreen* scr = frame->screen();
    // Without a screen, a 1920 by 1080 area at the origin is assumed.
    const QRect g = scr ? scr->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Right and bottom are exclusive: an area at 0,0 that is 1920 by 1040 gives right 1920 and
    // bottom 1040.
    const WorkArea wa{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    WinPos p{frame->x() + pos.x() - dragAnchor_.x(), frame->y() + pos.y() - dragAnchor_.y()};
    p = ClampToWorkArea(p, skin.listWidth, skin.listHeight, wa);
    // The magnet uses the main window's saved position and the skin's main size, and the result is
    // saved as the list position.
    p = MagnetSnap(p, skin.listWidth, skin.listHeight,
                   {st.mainwindowx, st.mainwindowy, skin.mainWidth, skin.mainHeight});
    frame->move(p.x, p.y);
    st.listwindowx = p.x;
    st.listwindowy = p.y;
    moveCounter_ = 0;
}

void CPlaylistView::SongDragStep(int y) {
    const SkinLayout& skin = ctx_.skin;
    const int32_t N = ctx_.songs.songCount();
    const int32_t V = viewport_.visibleLines;
    const int pitch = skin.linePitch;
    if (skin.list.top <= y && y <= skin.list.bottom) {
        const int32_t row = RowAt(y);
        // Over the first row with songs hidden above, the list scrolls only on upward movement,
        // and the drop then goes before the second visible row.
        if (viewport_.top > 0 && row == 0) {
            if (y < dragLastY_) {
                ScrollUpOne();
                DrawDropLine(skin.list.top + pitch);
                dropTarget_ = viewport_.top + 1;
                dragLastY_ = y;
            }
            return;
        }
        // The redraw wipes the previous drop line before the new one is drawn.
        RefreshList(false);
        // With a short list (N 3, V 8) rows 0 to 3 take the drop, and a pointer further down keeps
        // the previous target.
        if (!(N < V && N < row)) {
            // The line for row 0 sits one pixel under the list top so it stays inside the list.
            DrawDropLine(row == 0 ? skin.list.top + 1 : skin.list.top + row * pitch);
            dropTarget_ = viewport_.top + row;
            dragLastY_ = y;
        }
        return;
    }
    OutOfAreaStep(y);
}

void CPlaylistView::OutOfAreaStep(int y) {
    const SkinLayout& skin = ctx_.skin;
    const int32_t N = ctx_.songs.songCount();
    const int32_t V = viewport_.visibleLines;
    const int pitch = skin.linePitch;
    if (y < skin.list.top) {
        // An equal y passes, so the timer, which repeats the same y, keeps scrolling up while the
        // pointer rests above the list.
        if (y > dragLastY_) return;
        if (viewport_.top == 0) {
            update();
            DrawDropLine(skin.list.top + 1);
            dropTarget_ = 0;
        } else {
            --viewport_.top;
            RefreshList(false);
            DrawDropLine(skin.list.top + pitch);
            dropTarget_ = viewport_.top + 1;
        }
        dragLastY_ = y;
    } else if (y > skin.list.bottom) {
        if (viewport_.top < N - V) {
            // Again an equal y passes, so the timer keeps scrolling down; the target N − V + V
            // lies after the last visible row.
            if (y < dragLastY_) return;
            ScrollDownOne();
            DrawDropLine(skin.list.top + pitch * V);
            dropTarget_ = viewport_.top + V;
        }
        dragLastY_ = y;
    } else {
        dragLastY_ = y;
    }
}

void CPlaylistView::OnButtonRepeatTimer() {
    const QPoint pos = mapFromGlobal(QCursor::pos());
    // Steps happen only while the pointer stays over the pressed button, and moving back onto it
    // resumes them until release.
    if (buttonRepeat_ == 1 && ctx_.skin.scrollup.Contains(pos.x(), pos.y())) ScrollUpOne();
    if (buttonRepeat_ == 2 && ctx_.skin.scrolldown.Contains(pos.x(), pos.y())) ScrollDownOne();
}

void CPlaylistView::OnSongDragTimer() {
    if (songDrag_) OutOfAreaStep(mapFromGlobal(QCursor::pos()).y());
}

void CPlaylistView::OnRightDown(const QPoint& pos, const QPoint& globalPos) {
    if (ctx_.modalDialog == 1) return;
    // A right click on a song moves the cursor there, raises the list frame and opens the list
    // popup. A right click elsewhere opens the main popup, and both go through the player view.
    if (ctx_.skin.list.Contains(pos.x(), pos.y())) {
        const int32_t n = viewport_.top + RowAt(pos.y());
        if (n < ctx_.songs.songCount()) ctx_.songs.listCursor = n;
        RefreshList(false);
        window()->raise();
        window()->activateWindow();
        if (ctx_.playerView) ctx_.playerView->ShowListPopup(globalPos);
    } else if (ctx_.playerView) {
        ctx_.playerView->ShowMainPopup(globalPos);
    }
}

void CPlaylistView::wheelEvent(QWheelEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!ctx_.skin.list.Contains(pos.x(), pos.y())) return;
    // Each 120-unit notch scrolls two lines and smaller deltas truncate to none: 240 scrolls 4
    // lines up and −120 scrolls 2 lines down.
    const int lines = 2 * (event->angleDelta().y() / 120);
    for (int i = 0; i < lines; ++i) ScrollUpOne();
    for (int i = 0; i < -lines; ++i) ScrollDownOne();
    event->accept();
}

// --- drops ------------------------------------------------------------------------------------

void CPlaylistView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CPlaylistView::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        // The encoded URL keeps a file name's bytes; toLocalFile() would replace those
        // that are not UTF-8.
        const auto bytes = FileUriToPath(url.toEncoded().toStdString());
        // When FileUriToPath yields nothing, the decoded local path is used instead.
        paths.push_back(bytes ? *bytes : S(url.toLocalFile()));
    }
    // The drop is accepted only when it holds a local file and a player view exists to load it.
    if (paths.empty() || ctx_.playerView == nullptr) return;
    event->acceptProposedAction();
    ctx_.playerView->loads().DropOnList(paths);
}

// --- commands -----------------------------------------------------------------------------------

void CPlaylistView::MoveUp() {
    // The cursor is first brought into view; when it was on the top row, the view scrolls up one
    // so it stays visible.
    SongList& list = ctx_.songs;
    if (list.listCursor <= 0) return;
    viewport_.top = TopForIndex(viewport_.top, viewport_.visibleLines, list.songCount(), list.listCursor);
    const int32_t old = list.listCursor--;
    if (old == viewport_.top) --viewport_.top;
    RefreshList(false);
}

void CPlaylistView::MoveDown() {
    SongList& list = ctx_.songs;
    if (list.listCursor >= list.songCount() - 1) return;
    viewport_.top = TopForIndex(viewport_.top, viewport_.visibleLines, list.songCount(), list.listCursor);
    const int32_t old = list.listCursor++;
    // A cursor leaving the last visible row scrolls down: with top 10, V 8 and old 17, 17 − 10 + 1
    // = 8, so top becomes 11.
    if (old - viewport_.top + 1 >= viewport_.visibleLines) ++viewport_.top;
    RefreshList(false);
}

void CPlaylistView::Reorder(int id) {
    SongList& list = ctx_.songs;
    const int32_t n = list.songCount();
    // Fewer than two songs leave the order as it is.
    if (n <= 1) return;
    std::vector<int32_t> order;
    switch (id) {
    case cmd::kListSortPath: order = SortList(SortKeysOf(list, SortKey::Path)); break;
    case cmd::kListSortFileName: order = SortList(SortKeysOf(list, SortKey::FileName)); break;
    case cmd::kListSortSongText: order = SortList(SortKeysOf(list, SortKey::SongText)); break;
    case cmd::kListReverse: order = ReverseOrder(n); break;
    // Only the random command reaches here, and its generator is seeded from the time.
    default: {
        CrtRandom random = CrtRandom::TimeSeeded();
        order = RandomOrder(n, [&random] { return random(); });
        break;
    }
    }
    // The old paths are copied first so the shuffle order can be remapped from old positions to
    // new ones by path.
    const std::vector<std::string> oldPaths = list.songPaths;
    if (!ApplyOrder(list, order)) return;
    PlaybackController& c = ctx_.controller;
    if (c.shuffleOn) RemapShuffleOrder(c.shuffleOrder, oldPaths, list.songPaths);
    // The thumb is forgotten and the redraw is forced so the thumb is drawn from scratch.
    ForgetThumb();
    viewport_.top = TopForIndex(viewport_.top, viewport_.visibleLines, n, list.listCursor);
    RefreshList(true);
    c.NotifyListChanged(ListChange::Reordered);
}

void CPlaylistView::OpenTagEditor(int index, bool continuous, uint8_t page) {
    ctx_.host.OpenTagEditor(index, continuous, page);
    RefreshList(false);
}

// Returns false for ids this window does not handle, so the caller can route them elsewhere.
bool CPlaylistView::OnCommand(int id) {
    SongList& list = ctx_.songs;
    ListCommands commands(ctx_.controller);
    switch (id) {
    case cmd::kListPlay:
        commands.PlaySelected(viewport_);
        return true;
    case cmd::kListAddFiles:
        // Mode 1 appends to the list, unlike the player's own open commands.
        if (ctx_.playerView) ctx_.playerView->OpenFilesCommand(1);
        return true;
    case cmd::kListAddFolder:
        if (ctx_.playerView) ctx_.playerView->OpenFolderCommand(1);
        return true;
    case cmd::kListDelete:
        commands.DeleteSelected(viewport_);
        return true;
    case cmd::kListDeleteAll:
        commands.DeleteAll(viewport_);
        return true;
    case cmd::kListRefresh:
        // The display is reset only when the list held songs before the refresh.
        if (list.songCount() > 0) ResetDisplay();
        commands.Refresh(viewport_);
        return true;
    case cmd::kListFileInfo:
        // File info opens only while SelectionRow finds a row for the cursor.
        if (ListCommands::SelectionRow(viewport_, list.listCursor) != -1) OpenTagEditor(list.listCursor, false, 0);
        return true;
    case cmd::kListPlayingFileInfo:
        if (list.currentIndex >= 0) OpenTagEditor(list.currentIndex, false, 0);
        return true;
    case cmd::kListContinuousTagEdit: {
        if (list.songCount() <= 0) return true;
        // A negative cursor starts the continuous edit at the first song.
        if (list.listCursor < 0) list.listCursor = 0;
        // The page comes from v2gamen (1 gives page 1, anything else page 0), and holding Shift
        // flips it.
        uint8_t page = ctx_.settings.v2gamen == 1 ? 1 : 0;
        if (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) page = static_cast<uint8_t>(1 - page);
        OpenTagEditor(list.listCursor, true, page);
        return true;
    }
    case cmd::kListInfo:
        if (list.songCount() >= 1) ctx_.host.ShowListInfo();
        return true;
    case cmd::kListSavePlaylist:
        ctx_.host.SavePlaylist();
        return true;
    case cmd::kListSortPath:
    case cmd::kListSortFileName:
    case cmd::kListSortSongText:
    case cmd::kListReverse:
    case cmd::kListRandom:
        Reorder(id);
        return true;
    case cmd::kListKeyUp:
        MoveUp();
        return true;
    case cmd::kListKeyDown:
        MoveDown();
        return true;
    default:
        return false;
    }
}
