// The player window driven by real mouse events on the offscreen platform: state
// changes, back-buffer pixels, the drag with the magnet and the docked list, menus.

#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "UiFixture.h"
#include "ui/CommandIds.h"
#include "ui/SkinPainting.h"
#include "ui/SkinReload.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// This is the same synchronous helper as for the list window: it sends the local and global
// position, the changed button and the held buttons.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// One press, one move and one release are all delivered at once, so the drag code sees a single
// move.
void Drag(QWidget* w, QPoint from, QPoint to) {
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Texts of a menu's items in order; "-" for a separator, submenus as "title>".
std::vector<std::string> Texts(const QMenu* menu) {
    std::vector<std::string> texts;
    // Submenus are named, not entered, so only the top level is listed.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) texts.push_back("-");
        else if (a->menu()) texts.push_back(a->text().toStdString() + ">");
        else texts.push_back(a->text().toStdString());
    }
    return texts;
}

// Searches depth first: a submenu is searched where it stands, and the first action whose data
// reads as id wins; items that carry a submenu are never matched themselves.
const QAction* FindAction(const QMenu* menu, int id) {
    for (const QAction* a : menu->actions()) {
        if (a->menu()) {
            if (const QAction* found = FindAction(a->menu(), id)) return found;
        } else if (a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// Empty regular files the scripted analyser accepts as songs.
std::vector<std::string> MakeFiles(const fs::path& dir, std::initializer_list<const char*> names) {
    // create_directories succeeds when the folder exists, and the paths come back in the order of
    // names.
    fs::create_directories(dir);
    std::vector<std::string> paths;
    for (const char* name : names) {
        std::ofstream(dir / name) << "x";
        paths.push_back((dir / name).string());
    }
    return paths;
}

}  // namespace

class PlayerWindow : public Windows {};

TEST_F(PlayerWindow, PlayAndPauseClicksDrawTheStateSymbol) {
    AddSongs(3);
    ASSERT_EQ(controller.playState, PlaybackController::kNoSong);
    const QImage& back = player->backBuffer();
    EXPECT_FALSE(HasColour(back, QRect(10, 15, 16, 13), kGreen));  // no symbol without a song

    // The five buttons sit in a row at y 97: back 22, play 58, pause 94, stop 130, next 166.
    Click(player, 58, 97);  // play button
    ASSERT_EQ(controller.playState, PlaybackController::kPlaying);
    EXPECT_EQ(list.currentIndex, 0);
    // Triangle (10,15) → (10,27) → (22,21): its edges are drawn, its inside is not.
    EXPECT_EQ(Pixel(player->backBuffer(), 10, 20), kGreen);
    EXPECT_EQ(Pixel(player->backBuffer(), 22, 21), kGreen);
    EXPECT_EQ(Pixel(player->backBuffer(), 14, 21), 0u);
    EXPECT_TRUE(HasColour(player->backBuffer(), QRect(30, 15, 240, 12), kGreen));  // status text
    EXPECT_TRUE(HasColour(player->backBuffer(), QRect(10, 35, 260, 12), kGreen));  // song text
    // The window title gets the state in brackets before the song text.
    EXPECT_EQ(host.frameTitle, "[再生] 1 Song - 000");
    EXPECT_TRUE(player->playbackTimerActive());

    Click(player, 94, 97);  // pause button
    ASSERT_EQ(controller.playState, PlaybackController::kPaused);
    // Two outlines 10..15 and 19..24 wide; the triangle's tip is gone.
    for (int x : {10, 15, 19, 24}) EXPECT_EQ(Pixel(player->backBuffer(), x, 20), kGreen) << x;
    EXPECT_EQ(Pixel(player->backBuffer(), 22, 21), 0u);
    EXPECT_EQ(host.frameTitle, "[一時停止] 1 Song - 000");

    Click(player, 130, 97);  // stop button: one square outline 10..21
    ASSERT_EQ(controller.playState, PlaybackController::kStopped);
    EXPECT_EQ(Pixel(player->backBuffer(), 21, 20), kGreen);
    EXPECT_EQ(Pixel(player->backBuffer(), 15, 20), 0u);
}

TEST_F(PlayerWindow, TextIsDrawnAtTheScreensPixelRatioOverTheDoubledSkin) {
    AddSongs(2);
    Click(player, 58, 97);
    const QImage one = player->backBuffer().copy();
    // Scaling by two makes every pixel a 2 × 2 block, so the plain doubled buffer shows no uneven
    // block.
    EXPECT_FALSE(HasUnevenBlock(one.scaled(one.size() * 2), QRect(60, 30, 480, 24)));  // the doubled look
    player->renderRatioOverride = 2;
    player->RefreshPlayer();
    const QImage two = player->backBuffer().copy();
    ASSERT_EQ(two.size(), one.size() * 2);
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    EXPECT_TRUE(HasUnevenBlock(two, QRect(60, 30, 480, 24)));  // status text (skin 30,15 240×12)
    EXPECT_TRUE(HasUnevenBlock(two, QRect(20, 70, 520, 24)));  // song text (skin 10,35 260×12)
    // Skin pixels, the seek bar's included, are plain doubles at ratio 2.
    for (QPoint skinPixel : {QPoint(150, 5), QPoint(5, 100), QPoint(11, 67), QPoint(200, 67)})
        EXPECT_TRUE(IsDoubled(one, two, skinPixel)) << skinPixel.x() << "," << skinPixel.y();
    // Positions and hit rectangles stay in skin pixels.
    Click(player, 94, 97);
    EXPECT_EQ(controller.playState, PlaybackController::kPaused);
    EXPECT_EQ(player->backBuffer().devicePixelRatio(), 2.0);
    // A long song line scrolls through the strip at ratio 2 as well.
    list.songTexts[0] = "12345678" + std::string(200, 'W');
    // Two hundred W's after an eight-character head are far wider than the 260-pixel song strip,
    // and the scroll is reset before the refresh.
    player->ResetTextScroll();
    player->RefreshPlayer();
    EXPECT_FALSE(player->songFits());
    EXPECT_TRUE(HasUnevenBlock(player->backBuffer(), QRect(20, 70, 520, 24)));
}

TEST_F(PlayerWindow, SeekBarFillsByProgressAndSeeksByClick) {
    AddSongs(2);
    Click(player, 58, 97);
    current.lengthSeconds = 258;  // one second per pixel on the 258-pixel bar
    engine->position = 100;
    // One tick redraws the fill for position 100: 100 pixels from x 11, so x 110 is the last
    // filled pixel.
    controller.PlaybackTick();
    const QImage& back = player->backBuffer();
    EXPECT_EQ(Pixel(back, 11, 67), kGreen);
    EXPECT_EQ(Pixel(back, 110, 67), kGreen);
    EXPECT_EQ(Pixel(back, 111, 67), 0u);
    EXPECT_DOUBLE_EQ(player->secondsPerPixel(), 1.0);

    // x 200 is 189 pixels into the bar, which is 189 s at one second per pixel, so the engine is
    // asked for 189000 ms.
    Click(player, 200, 67);
    ASSERT_FALSE(engine->playFrom.empty());
    EXPECT_EQ(engine->playFrom.back(), 189000u);

    controller.StopPlayback();
    const size_t seeks = engine->playFrom.size();
    Click(player, 200, 67);  // stopped: neither a seek nor a drag
    EXPECT_EQ(engine->playFrom.size(), seeks);
    EXPECT_EQ(player->dragMode(), 0);
}

TEST_F(PlayerWindow, ButtonsAndSwitchesRunTheirCommands) {
    AddSongs(3);
    Click(player, 58, 97);
    Click(player, 166, 97);  // next
    EXPECT_EQ(list.currentIndex, 1);
    Click(player, 22, 97);   // back
    EXPECT_EQ(list.currentIndex, 0);
    Click(player, 240, 105);  // repeat: off → one → all
    Click(player, 240, 105);
    EXPECT_EQ(controller.repeatMode, PlaybackController::kRepeatAll);
    Click(player, 240, 90);   // shuffle
    EXPECT_EQ(controller.shuffleOn, 1);
    Click(player, 270, 8);    // close
    EXPECT_EQ(host.exits, 1);

    modal = 1;  // a dialog is open: clicks do nothing
    Click(player, 166, 97);
    Click(player, 240, 90);
    EXPECT_EQ(controller.shuffleOn, 1);
    EXPECT_EQ(host.exits, 1);
}

TEST_F(PlayerWindow, WithoutASongOnlyTheMarksShow) {
    // Repeat mode 1 draws its mark even with no song loaded.
    controller.repeatMode = 1;
    player->RefreshPlayer();
    // Without a song the title is the program name alone.
    EXPECT_EQ(host.frameTitle, "redoz3uduruv");
    EXPECT_FALSE(HasColour(player->backBuffer(), QRect(11, 60, 258, 16), kGreen));   // no seek fill
    EXPECT_FALSE(HasColour(player->backBuffer(), QRect(10, 35, 260, 12), kGreen));   // no song text
    EXPECT_TRUE(HasColour(player->backBuffer(), QRect(10, 15, 30, 12), kGreen));      // "1R"
}

TEST_F(PlayerWindow, LongSongTextRestsEightTicksThenScrolls) {
    AddSongs(1);
    list.songTexts[0] = "  4:05  " + std::string(120, 'W');
    Click(player, 58, 97);
    ASSERT_FALSE(player->songFits());
    const QRect line(10, 35, 269, 12);
    const QImage rest = player->backBuffer().copy(line);
    // For the first eight ticks the line stays at rest and the offset stays 0.
    for (int tick = 1; tick <= 8; ++tick) {
        player->ScrollTextStep();
        EXPECT_EQ(player->backBuffer().copy(line), rest) << tick;
    }
    EXPECT_EQ(player->songScrollOffset(), 0);
    // The ninth tick is the first that moves the text.
    player->ScrollTextStep();
    EXPECT_NE(player->backBuffer().copy(line), rest);
    // Once the text has left its area the line starts again from the rest position.
    for (int i = 0; i < 1000 && player->songScrollOffset() != 40; ++i) player->ScrollTextStep();
    // Offset 40 is reached within 1000 steps, and a refresh there draws the same picture as at
    // rest.
    EXPECT_EQ(player->songScrollOffset(), 40);
    player->RefreshPlayer();
    EXPECT_EQ(player->backBuffer().copy(line), rest);
}

TEST_F(PlayerWindow, TrayTipAndTitleAreCutTogether) {
    settings.tasktrey = 1;
    // Counted in CP932: "[再生] " is 7 bytes, then 52 + 2 × 2 = 63; the third "曲" is left out whole.
    controller.songTitleText = std::string(52, 'a') + "曲曲曲曲";
    player->UpdateTitleText(1);
    EXPECT_EQ(host.trayTip, "[再生] " + std::string(52, 'a') + "曲曲");
    EXPECT_EQ(host.frameTitle, host.trayTip);
}

TEST_F(PlayerWindow, DragMovesADockedListAlong) {
    frame->show();
    listFrame->show();
    // The pointer moves by (30, 20), so the main window goes from (100, 100) to (130, 120) and the
    // list docked under it goes from (100, 220) to (130, 240).
    Drag(player, {150, 40}, {180, 60});
    EXPECT_EQ(frame->pos(), QPoint(130, 120));
    EXPECT_EQ(listFrame->pos(), QPoint(130, 240));
    EXPECT_EQ(settings.listwindowx, 130);
    EXPECT_EQ(settings.listwindowy, 240);
    EXPECT_EQ(settings.mainwindowy, 120);
    EXPECT_EQ(player->dragMode(), 0);
}

TEST_F(PlayerWindow, DragSnapsAboveTheListWithTheMagnet) {
    settings.listwindowx = 500;
    settings.listwindowy = 500;
    listFrame->move(500, 500);
    frame->show();
    // Aim 7 px above the list and 5 px to its left.
    Drag(player, {150, 40}, {150 + 395, 40 + 273});
    // The aim is (495, 373), with the window's bottom at 493; the magnet pulls it to x 500 and y
    // 380, so its 120-pixel height ends on the list's top at 500.
    EXPECT_EQ(frame->pos(), QPoint(500, 380));
    EXPECT_EQ(settings.mainwindowx, 500);
    EXPECT_EQ(listFrame->pos(), QPoint(500, 500));  // the list stays
}

TEST_F(PlayerWindow, DragMovesOnTheFirstAndEveryFourthMove) {
    // The list is far away, so neither docking nor the magnet moves the window.
    settings.listwindowx = 900;
    settings.listwindowy = 900;
    frame->show();
    SendMouse(player, QEvent::MouseButtonPress, {150, 40}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(player->dragMode(), 1);
    std::vector<int> xs;
    for (int i = 1; i <= 6; ++i) {
        // The local point stays 10 to the right each time, so every move that is applied shifts
        // the window another 10.
        SendMouse(player, QEvent::MouseMove, {150 + 10, 40}, Qt::NoButton, Qt::LeftButton);
        xs.push_back(frame->x());
    }
    SendMouse(player, QEvent::MouseButtonRelease, {160, 40}, Qt::LeftButton, Qt::NoButton);
    // Moves 1 and 5 are applied, while moves 2 to 4 and 6 are skipped.
    EXPECT_EQ(xs, (std::vector<int>{110, 110, 110, 110, 120, 120}));
}

TEST_F(PlayerWindow, RightClicksOpenFolderSeekAndTheMainMenu) {
    AddSongs(1);
    int browsed = 0;
    // The folder chooser sees modal at 1, and the check after the click finds it back at 0.
    player->chooseFolder = [&] {
        ++browsed;
        EXPECT_EQ(modal, 1);
        return FolderChoice{};
    };
    // A right click at (200, 97) browses for a folder, and one on the seek bar at y 67 seeks.
    Click(player, 200, 97, Qt::RightButton);
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(modal, 0);
    Click(player, 100, 67, Qt::RightButton);
    EXPECT_EQ(host.calls.back(), "seek");

    // Anywhere else: menu 130; choosing "再生" goes to the frame's routing.
    std::vector<std::string> topLevel;
    // This runs inside the menu's event loop: it records the top level, makes 再生 active and
    // confirms it with Return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        topLevel = Texts(menu);
        menu->setActiveAction(const_cast<QAction*>(FindAction(menu, cmd::kPlay)));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    Click(player, 150, 40, Qt::RightButton);
    // The chosen command is not run here but routed to the host.
    EXPECT_EQ(host.routed, std::vector<int>{cmd::kPlay});
    EXPECT_EQ(topLevel, (std::vector<std::string>{
                            "開く>", "-", "お気に入り>", "-", "再生\tP", "停止\tS", "一時停止\tCtrl+P",
                            "前の曲へ\tB", "次の曲へ\tN", "シーク\tT", "-", "リピート>", "シャッフル\tCtrl+S", "-",
                            "メインウインドウ\tW", "リストウインドウ\tCtrl+W", "-", "設定\tC", "-", "終了\tE"}));
}

TEST_F(PlayerWindow, MenuCheckMarksAndGraying) {
    controller.repeatMode = PlaybackController::kRepeatAll;
    controller.shuffleOn = 1;
    // With this setting the main-window item is greyed, while the list-window item stays enabled.
    settings.taskbar = 1;
    std::unique_ptr<QMenu> menu(player->BuildMainMenu(nullptr));
    EXPECT_TRUE(FindAction(menu.get(), cmd::kRepeatAll)->isChecked());
    EXPECT_FALSE(FindAction(menu.get(), cmd::kRepeatOne)->isChecked());
    EXPECT_TRUE(FindAction(menu.get(), cmd::kShuffle)->isChecked());
    EXPECT_FALSE(FindAction(menu.get(), cmd::kPause)->isChecked());
    EXPECT_FALSE(FindAction(menu.get(), cmd::kMainWindow)->isEnabled());
    EXPECT_TRUE(FindAction(menu.get(), cmd::kListWindow)->isEnabled());
    EXPECT_NE(FindAction(menu.get(), 40000), nullptr);  // favourites appended by the host

    // BuildListMenu is static, so it needs no view, and the caller owns the returned menu, held
    // here in unique_ptr.
    std::unique_ptr<QMenu> listMenu(CPlayerView::BuildListMenu(nullptr));
    EXPECT_EQ(Texts(listMenu.get()),
              (std::vector<std::string>{"再生\tEnter", "-", "ファイルを追加\tA", "フォルダから追加\tCtrl+A", "-",
                                        "リストから削除\tDel", "リストからすべて削除\tCtrl+Del", "リストの更新\tU", "-",
                                        "ファイル情報\tI", "再生ファイル情報\tCtrl+I", "リスト情報\tL", "-",
                                        "リスト内連続タグ編集\tCtrl+L", "プレイリスト保存\tM", "-", "ソート/並び替え>"}));
}

TEST_F(PlayerWindow, OpenFilesReplacesAndDropReplaces) {
    const fs::path dir = fs::temp_directory_path() / ("ui-open." + std::to_string(::getpid()));
    const auto files = MakeFiles(dir, {"a.mp3", "b.mp3", "c.m3u8x"});
    AddSongs(4);
    // The chooser returns b then a, and the list is replaced in that order.
    player->chooseFiles = [&] { return std::vector<std::string>{files[1], files[0]}; };
    EXPECT_TRUE(player->OnCommand(cmd::kOpenFile));
    ASSERT_EQ(list.songCount(), 2);
    EXPECT_EQ(list.songPaths[0], files[1]);
    EXPECT_EQ(controller.playState, PlaybackController::kPlaying);  // replacing starts playback
    EXPECT_EQ(list.currentIndex, 0);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files[0]))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(player, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Dropping on the player replaces the list instead of appending to it.
    QApplication::sendEvent(player, &drop);
    ASSERT_EQ(list.songCount(), 1);
    EXPECT_EQ(list.songPaths[0], files[0]);
    fs::remove_all(dir);
}

TEST_F(PlayerWindow, ForwardsListKeysAndHandlesItsCommands) {
    AddSongs(3);
    EXPECT_TRUE(player->OnCommand(cmd::kListKeyDown));
    EXPECT_EQ(list.listCursor, 0);
    EXPECT_TRUE(player->OnCommand(cmd::kListKeyPlay));
    EXPECT_EQ(controller.playState, PlaybackController::kPlaying);
    EXPECT_TRUE(player->OnCommand(cmd::kSettings));
    EXPECT_TRUE(player->OnCommand(cmd::kFavouriteFirst + 3));
    // host.calls holds every host call so far: icon:none from the commands above, then settings
    // and favourite 3.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"icon:none", "settings", "favourite:3"}));
    EXPECT_FALSE(player->OnCommand(cmd::kMainWindow));  // the frame's own command
    EXPECT_FALSE(player->OnCommand(cmd::kExit));
}

TEST_F(PlayerWindow, DoubleClickOnNextAdvancesOnce) {
    AddSongs(4);
    Click(player, 58, 97);
    // A double click arrives as press, release, double click, release.
    const QPoint next(166, 97);
    SendMouse(player, QEvent::MouseButtonPress, next, Qt::LeftButton, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, next, Qt::LeftButton, Qt::NoButton);
    // The double click must not count as another press on next.
    SendMouse(player, QEvent::MouseButtonDblClick, next, Qt::LeftButton, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, next, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list.currentIndex, 1);
}

TEST_F(PlayerWindow, ReloadingASkinResizesDocksAndRepaintsBothWindows) {
    // The data folder is the source tree's resources, where the yozora skin is found.
    ctx->dataFolder = std::string(REDOZ_SOURCE_DIR) + "/resources";
    AddSongs(12);
    settings.skin = "yozora";
    settings.listwindowx = 600;
    ReloadSkin(*ctx);
    EXPECT_EQ(settings.skin, "yozora");
    EXPECT_EQ(player->size(), QSize(320, 96));
    EXPECT_EQ(frame->size(), QSize(320, 96));
    EXPECT_EQ(listFrame->size(), QSize(320, 200));
    // The list docks under the 96-pixel-high main window, at y 100 + 96 = 196.
    EXPECT_EQ(listFrame->pos(), QPoint(100, 196));
    EXPECT_EQ(settings.listwindowy, 196);
    EXPECT_EQ(host.calls.back(), "icon:skin");
    EXPECT_EQ(Pixel(player->backBuffer(), 150, 5), 0x0A1030u);   // the skin's own background
    EXPECT_EQ(listView->viewport().visibleLines, 12);              // 168 px of lines at 14 px
    EXPECT_EQ(listView->thumbTop(), 0);

    // Back to the built-in skin; a folder without list.bmp would do the same silently.
    settings.skin = "no such skin";
    // An unknown skin name falls back to the built-in skin without any message.
    ReloadSkin(*ctx);
    EXPECT_EQ(settings.skin, kDefaultSkinName);
    EXPECT_EQ(player->size(), QSize(280, 120));
    EXPECT_EQ(Pixel(player->backBuffer(), 150, 5), 0u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PlayerWindow, StatusTextThatFitsExactlyDoesNotScroll) {
    AddSongs(1);
    Click(player, 58, 97);
    // w is the width of this status text in the skin font.
    const QString status = QString::fromStdString(FormatStatusText(true, 0, 245, 128, 44100, 0, false));
    const int w = QFontMetrics(MakeSkinFont(12)).horizontalAdvance(status);
    // The status text starts at x 30 (10 + 12 + 3 + 5), the left edge of the status strip.
    const int X = 10 + 12 + 3 + 5;
    skin.inforight = X + w;
    // inforight at exactly X + w counts as fitting, and one pixel less makes the text scroll.
    player->RefreshPlayer();
    EXPECT_TRUE(player->statusFits());
    skin.inforight = X + w - 1;
    player->RefreshPlayer();
    EXPECT_FALSE(player->statusFits());
}
