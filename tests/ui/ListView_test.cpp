// The list window driven by real mouse and wheel events on the offscreen platform:
// selection, the current song's colour, scrolling, thumb, song drag, the window drag,
// keys, commands and drops.

#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QCursor>

#include <functional>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "UiFixture.h"
#include "ui/CommandIds.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Builds an event with both the widget-local and the global position and delivers it
// synchronously, so the view's state can be checked as soon as this returns; button is the one
// that changed, buttons those held afterwards.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void Press(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// A move names no changed button but keeps the left one held, which is how the view tells a drag;
// a release reports nothing held.
void MoveTo(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// The vertical angle delta is in eighths of a degree, 120 per notch, and negative values scroll
// the list down.
void Wheel(QWidget* w, QPoint p, int delta) {
    QWheelEvent event(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// y of the middle of visible row `row` in the built-in skin (lines from 21, pitch 12).
int RowY(int row) { return 21 + row * 12 + 6; }

}  // namespace

class ListWindow : public Windows {};

TEST_F(ListWindow, ClickSelectsAndDrawsTheSelectionBar) {
    AddSongs(20);
    // y 51 is the middle of row 2, whose bar starts at 21 + 2 × 12 = 45.
    QTest::mouseClick(listView, Qt::LeftButton, Qt::NoModifier, QPoint(60, RowY(2)));
    EXPECT_EQ(list.listCursor, 2);
    EXPECT_EQ(listView->selectionRow(), 2);
    EXPECT_FALSE(listView->songDragActive());
    const QImage& back = listView->backBuffer();
    // The bar covers 11..253 × 45..57 (both corners included).
    EXPECT_EQ(Pixel(back, 240, 45), kSelect);
    EXPECT_EQ(Pixel(back, 240, 57), kSelect);
    EXPECT_NE(Pixel(back, 240, 58), kSelect);
    EXPECT_TRUE(HasColour(back, QRect(13, 45, 120, 12), kGreen));  // its text

    // Below the last song nothing is selected and no drag starts.
    list.listCursor = -1;
    // With 20 songs and top 15, only rows 0..4 hold songs, so row 6 is empty.
    listView->setTop(15);
    listView->RefreshList(false);
    QTest::mouseClick(listView, Qt::LeftButton, Qt::NoModifier, QPoint(60, RowY(6)));
    EXPECT_EQ(list.listCursor, -1);
}

TEST_F(ListWindow, CurrentSongInItsOwnColour) {
    AddSongs(5);
    // Song 1 sits on row 1, y 33..44, and row 0 keeps the normal text colour.
    controller.PlayIndex(1);
    const QImage& back = listView->backBuffer();
    EXPECT_TRUE(HasColour(back, QRect(13, 33, 200, 12), kPlayText));
    EXPECT_FALSE(HasColour(back, QRect(13, 21, 200, 12), kPlayText));
    EXPECT_TRUE(HasColour(back, QRect(13, 21, 200, 12), kGreen));
}

TEST_F(ListWindow, LinesAreDrawnAtTheScreensPixelRatio) {
    AddSongs(5);
    list.listCursor = 2;
    listView->RefreshList(true);
    const QImage one = listView->backBuffer().copy();
    // Doubles the back buffer: text is drawn at full resolution, while skin pixels are scaled as 2
    // × 2 blocks.
    listView->renderRatioOverride = 2;
    listView->RefreshList(true);
    const QImage two = listView->backBuffer().copy();
    ASSERT_EQ(two.size(), one.size() * 2);
    EXPECT_TRUE(HasUnevenBlock(two, QRect(26, 42, 400, 24)));  // line 1 (skin 13,21 200×12)
    EXPECT_TRUE(HasUnevenBlock(two, QRect(26, 90, 400, 24)));  // the selected line 3
    EXPECT_TRUE(IsDoubled(one, two, QPoint(240, 45)));           // the selection bar
    EXPECT_TRUE(IsDoubled(one, two, QPoint(5, 5)));              // the skin
    // The click is in widget pixels at ratio 2 too, so y 75 is still row 4.
    QTest::mouseClick(listView, Qt::LeftButton, Qt::NoModifier, QPoint(60, RowY(4)));
    EXPECT_EQ(list.listCursor, 4);  // rows are hit in skin pixels
}

TEST_F(ListWindow, DoubleClickSelectsAndPlays) {
    AddSongs(5);
    const QPoint p(60, RowY(3));
    Press(listView, p);
    Release(listView, p);
    SendMouse(listView, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    // The trailing release ends the double click, and the selection it made plays row 3.
    Release(listView, p);
    EXPECT_EQ(controller.playState, PlaybackController::kPlaying);
    EXPECT_EQ(list.currentIndex, 3);
    EXPECT_EQ(list.songPaths[3], "/songs/003.mp3");  // the press/release drag moved nothing
}

TEST_F(ListWindow, WheelScrollsTwoLinesPerNotchOverTheLines) {
    AddSongs(20);
    // One notch moves two lines; -360 is three notches, 6 lines, to top 8; -600 would reach 18 but
    // is held at 12, which is 20 songs minus 8 visible lines.
    Wheel(listView, {60, 50}, -120);
    EXPECT_EQ(listView->top(), 2);
    Wheel(listView, {60, 50}, -360);
    EXPECT_EQ(listView->top(), 8);
    Wheel(listView, {60, 50}, -600);
    EXPECT_EQ(listView->top(), 12);  // the last page
    Wheel(listView, {60, 50}, 60);   // half a notch
    EXPECT_EQ(listView->top(), 12);
    Wheel(listView, {262, 60}, 120);  // over the scroll bar: ignored
    EXPECT_EQ(listView->top(), 12);
    Wheel(listView, {60, 50}, 120);
    EXPECT_EQ(listView->top(), 10);
    EXPECT_EQ(list.listCursor, -1);  // the selection does not move
}

TEST_F(ListWindow, ScrollButtonsAndThumb) {
    AddSongs(20);
    const QImage* back = &listView->backBuffer();
    // Thumb of 20 songs at top 0: offsets 0..55 of the track starting at y 37.
    EXPECT_EQ(Pixel(*back, 262, 37 + 30), kGreen);
    // Offset 60 is past the thumb's end at 55, so that track pixel stays black.
    EXPECT_EQ(Pixel(*back, 262, 37 + 60), 0u);

    Press(listView, {262, 110});  // scroll-down button
    EXPECT_EQ(listView->top(), 1);
    // The press scrolls one line at once and arms the repeat, which the release clears back to 0.
    EXPECT_EQ(listView->buttonRepeat(), 2);
    Release(listView, {262, 110});
    EXPECT_EQ(listView->buttonRepeat(), 0);
    Press(listView, {262, 28});  // scroll-up button
    Release(listView, {262, 28});
    EXPECT_EQ(listView->top(), 0);

    // Drag the thumb 4 pixels down: 4 lines.
    Press(listView, {262, 37 + 1 + 10});
    // y 48 lies inside the thumb, so the press grabs it instead of jumping.
    EXPECT_TRUE(listView->thumbDragActive());
    MoveTo(listView, {262, 37 + 1 + 14});
    EXPECT_EQ(listView->top(), 4);
    Release(listView, {262, 37 + 1 + 14});
    EXPECT_FALSE(listView->thumbDragActive());

    // A click in the track below the thumb jumps (held to the last page).
    listView->setTop(0);
    listView->RefreshList(true);
    Press(listView, {262, 37 + 1 + 60});
    Release(listView, {262, 37 + 1 + 60});
    // Jumping below the thumb is clamped to the last page, top 12; the thumb then covers offsets
    // 12..66, which leaves offset 5 black.
    EXPECT_EQ(listView->top(), 12);
    EXPECT_EQ(listView->thumbTop(), 12);
    EXPECT_EQ(listView->thumbBottom(), 66);
    EXPECT_EQ(Pixel(listView->backBuffer(), 262, 37 + 5), 0u);
}

TEST_F(ListWindow, ThumbKeepsItsPlaceWhenOnlyOneEndWouldMove) {
    AddSongs(999);
    // With 999 songs the thumb is one pixel long: 0..1 at top 0.
    EXPECT_EQ(listView->thumbTop(), 0);
    EXPECT_EQ(listView->thumbBottom(), 1);
    listView->setTop(1);  // thumb 0..1 again
    listView->RefreshList(false);
    listView->setTop(16);  // computed 1..2: both ends move
    listView->RefreshList(false);
    EXPECT_EQ(listView->thumbTop(), 1);
    listView->setTop(29);  // computed 1..3: only the bottom moves, the cache stays
    listView->RefreshList(false);
    EXPECT_EQ(listView->thumbTop(), 1);
    EXPECT_EQ(listView->thumbBottom(), 2);
    // Only a full refresh recomputes the thumb, so the bottom now moves to 3.
    listView->RefreshList(true);
    EXPECT_EQ(listView->thumbBottom(), 3);
    // 991 is the last page, 999 minus 8 visible lines, which puts both ends at offset 66.
    listView->setTop(991);
    listView->RefreshList(true);
    EXPECT_EQ(listView->thumbTop(), 66);
    EXPECT_EQ(listView->thumbBottom(), 66);
}

TEST_F(ListWindow, SongDragMovesTheSongAndTheCurrentIndex) {
    AddSongs(8);
    controller.PlayIndex(3);
    // Pressing on a song starts a song drag while song 3 is playing.
    Press(listView, {60, RowY(2)});
    ASSERT_TRUE(listView->songDragActive());
    MoveTo(listView, {60, RowY(5)});
    EXPECT_EQ(listView->dropTarget(), 5);
    EXPECT_EQ(Pixel(listView->backBuffer(), 100, 21 + 5 * 12), kGreen);  // the drop line
    // Dropping on target 5 puts the song before the song there; song 2 is taken out first, so it
    // lands at index 4 and playing song 3 shifts up to index 2.
    Release(listView, {60, RowY(5)});
    EXPECT_FALSE(listView->songDragActive());
    EXPECT_EQ(list.songPaths[4], "/songs/002.mp3");
    // The text after its first eight characters names the same song.
    EXPECT_EQ(list.songTexts[4].substr(8), "Song - 002");
    EXPECT_EQ(list.listCursor, 4);
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(list.songPaths[2], "/songs/003.mp3");

    // Upwards past the top edge: the drop target becomes the first song.
    Press(listView, {60, RowY(6)});
    // After the first drop, index 6 still holds song 006, and y 10 is above the first line at 21.
    MoveTo(listView, {60, 10});
    EXPECT_EQ(listView->dropTarget(), 0);
    Release(listView, {60, 10});
    EXPECT_EQ(list.songPaths[0], "/songs/006.mp3");
    EXPECT_EQ(list.listCursor, 0);
    // The insert at 0 pushes playing song 003 from index 2 to 3.
    EXPECT_EQ(list.currentIndex, 3);
}

TEST_F(ListWindow, SongDragBelowTheLinesScrollsDown) {
    AddSongs(20);
    Press(listView, {60, RowY(1)});
    // y 125 is below the last line, which ends at 21 + 8 × 12 = 117, so the list scrolls one line
    // and the target is the row past the last visible one, 1 + 8 = 9.
    MoveTo(listView, {60, 125});
    EXPECT_EQ(listView->top(), 1);
    EXPECT_EQ(listView->dropTarget(), 9);
    MoveTo(listView, {60, 124});  // moving back up outside: nothing
    EXPECT_EQ(listView->top(), 1);
    Release(listView, {60, 124});
    // Song 001 is taken from index 1 and put before 9, so it ends at index 8.
    EXPECT_EQ(list.songPaths[8], "/songs/001.mp3");
    EXPECT_EQ(list.listCursor, 8);
}

TEST_F(ListWindow, UpDownAndEnterFollowTheVisibleSelection) {
    AddSongs(20);
    player->OnCommand(cmd::kListKeyDown);  // from no selection: the first song
    EXPECT_EQ(list.listCursor, 0);
    list.listCursor = 7;
    player->OnCommand(cmd::kListKeyDown);  // last visible line: scroll one
    EXPECT_EQ(list.listCursor, 8);
    EXPECT_EQ(listView->top(), 1);
    player->OnCommand(cmd::kListKeyUp);
    EXPECT_EQ(list.listCursor, 7);
    EXPECT_EQ(listView->top(), 1);

    listView->setTop(12);  // selection scrolled out of view
    listView->RefreshList(false);
    player->OnCommand(cmd::kListKeyPlay);
    // Play works only on a visible selection, and with row 7 out of view nothing starts.
    EXPECT_EQ(controller.playState, PlaybackController::kNoSong);
    player->OnCommand(cmd::kListKeyUp);
    EXPECT_EQ(list.listCursor, 6);
    EXPECT_EQ(listView->top(), 0);  // paged back to the selection
    player->OnCommand(cmd::kListKeyPlay);
    EXPECT_EQ(list.currentIndex, 6);
}

TEST_F(ListWindow, TotalsLineMovesLeftForGood) {
    // This is the totals line's left edge in the skin; filling the list with 999 songs widens the
    // text and moves the edge left.
    const int before = skin.totalinfoleft;
    AddSongs(999);
    const int moved = skin.totalinfoleft;
    EXPECT_LT(moved, before);
    EXPECT_TRUE(HasColour(listView->backBuffer(), QRect(moved, 125, 280 - moved - 5, 12), kGreen));
    listView->OnCommand(cmd::kListDeleteAll);
    EXPECT_EQ(list.songCount(), 0);
    // Deleting all songs leaves the moved edge where it is.
    EXPECT_EQ(skin.totalinfoleft, moved);
}

TEST_F(ListWindow, WindowDragSnapsBelowTheMainWindow) {
    settings.listwindowy = 400;
    listFrame->move(100, 400);
    listFrame->show();
    Press(listView, {5, 5});
    MoveTo(listView, {5 + 3, 5 - 174});  // 6 px below the main window, 3 px to the right
    // The release is at the same point as the last move, (5 + 3, 5 - 174).
    Release(listView, {8, -169});
    // Moving by (3, -174) from (100, 400) aims at (103, 226), and the snap pulls the list to (100,
    // 220), right under the main window at (100, 100).
    EXPECT_EQ(listFrame->pos(), QPoint(100, 220));
    EXPECT_EQ(settings.listwindowx, 100);
    EXPECT_EQ(settings.listwindowy, 220);
    EXPECT_EQ(frame->pos(), QPoint(100, 100));
}

TEST_F(ListWindow, RightClickSelectsAndOpensTheListMenu) {
    AddSongs(5);
    int menus = 0;
    // The menu's exec blocks inside mouseClick, so this zero-delay timer runs in the menu's own
    // event loop, checks its title and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* menu = QApplication::activePopupWidget()) {
            ++menus;
            EXPECT_EQ(qobject_cast<QMenu*>(menu)->title().toStdString(), "リストメニュー");
            menu->close();
        }
    });
    QTest::mouseClick(listView, Qt::RightButton, Qt::NoModifier, QPoint(60, RowY(4)));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(list.listCursor, 4);
    EXPECT_EQ(listView->selectionRow(), 4);

    // With a modal dialog open, neither button changes the selection, which stays on row 4.
    modal = 1;
    QTest::mouseClick(listView, Qt::RightButton, Qt::NoModifier, QPoint(60, RowY(1)));
    QTest::mouseClick(listView, Qt::LeftButton, Qt::NoModifier, QPoint(60, RowY(1)));
    EXPECT_EQ(list.listCursor, 4);
}

TEST_F(ListWindow, CommandsReachTheirDialogsAndReorder) {
    list.AppendSong(SongRecord("/m/C.mp3"));
    list.AppendSong(SongRecord("/m/b.mp3"));
    list.AppendSong(SongRecord("/m/a.mp3"));
    controller.AfterAdd(1);
    controller.PlayIndex(0);  // C is playing
    list.listCursor = 1;
    listView->RefreshList(false);

    // File info acts on the selected song (index 1), and playing-file info acts on the playing one
    // (index 0).
    listView->OnCommand(cmd::kListFileInfo);
    listView->OnCommand(cmd::kListPlayingFileInfo);
    // With this setting the continuous tag edit opens on page 1.
    settings.v2gamen = 1;
    listView->OnCommand(cmd::kListContinuousTagEdit);
    ASSERT_EQ(host.tagEdits.size(), 3u);
    EXPECT_EQ(host.tagEdits[0].index, 1);
    EXPECT_FALSE(host.tagEdits[0].continuous);
    EXPECT_EQ(host.tagEdits[1].index, 0);
    EXPECT_TRUE(host.tagEdits[2].continuous);
    EXPECT_EQ(host.tagEdits[2].page, 1);
    listView->OnCommand(cmd::kListInfo);
    listView->OnCommand(cmd::kListSavePlaylist);
    EXPECT_EQ(host.calls.back(), "save");

    listView->OnCommand(cmd::kListSortFileName);
    // The sort ignores case, since byte order would put C before a and b.
    EXPECT_EQ(list.songPaths, (std::vector<std::string>{"/m/a.mp3", "/m/b.mp3", "/m/C.mp3"}));
    // The playing song C and its colour follow it to index 2, while the cursor stays on index 1.
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_EQ(list.listCursor, 1);
    EXPECT_TRUE(HasColour(listView->backBuffer(), QRect(13, 45, 200, 12), kPlayText));
    listView->OnCommand(cmd::kListReverse);
    EXPECT_EQ(list.songPaths.front(), "/m/C.mp3");
    EXPECT_EQ(list.currentIndex, 0);
}

TEST_F(ListWindow, DropAppendsWithoutStartingPlayback) {
    // The process id keeps concurrent test runs apart.
    const fs::path dir = fs::temp_directory_path() / ("ui-drop." + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "x.mp3") << "x";
    std::ofstream(dir / "sub" / "y.mp3") << "x";
    // Each file holds one byte, so it is a non-empty regular file.
    std::ofstream(dir / "z.mp3") << "x";
    AddSongs(2);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "z.mp3").string())),
                  QUrl::fromLocalFile(QString::fromStdString((dir / "sub").string()))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(listView, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The two songs plus z.mp3 and the two files found in sub make five, with z.mp3 first at index
    // 2.
    QApplication::sendEvent(listView, &drop);
    ASSERT_EQ(list.songCount(), 5);
    EXPECT_EQ(list.songPaths[2], (dir / "z.mp3").string());
    EXPECT_EQ(controller.playState, PlaybackController::kNoSong);
    fs::remove_all(dir);
}

// Timers 10 and 11 repeat while the button is held: polled, never timed.
TEST_F(ListWindow, HeldButtonAndSongDragBelowKeepScrolling) {
    AddSongs(40);
    listFrame->show();
    // Polls every 10 ms, up to 500 times, and returns the condition's last value.
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
        return done();
    };
    const QPoint down(262, 110);
    // Both the system cursor and the press are placed on the down button before the hold starts.
    QCursor::setPos(listView->mapToGlobal(down));
    Press(listView, down);
    EXPECT_TRUE(waitFor([&] { return listView->top() >= 3; }));
    Release(listView, down);
    const int32_t stopped = listView->top();
    // Once the button is released the repeat has stopped, so top holds for 50 ms.
    QTest::qWait(50);
    EXPECT_EQ(listView->top(), stopped);

    listView->setTop(0);
    listView->RefreshList(true);
    Press(listView, {60, RowY(1)});
    // y 130 is below the lines, so the held song drag keeps scrolling down.
    const QPoint below(60, 130);
    QCursor::setPos(listView->mapToGlobal(below));
    MoveTo(listView, below);
    EXPECT_TRUE(waitFor([&] { return listView->top() >= 3; }));
    Release(listView, below);
    // The song drops on the last visible line, top + 8 - 1.
    EXPECT_EQ(list.listCursor, listView->top() + 8 - 1);
}
