// What the skinned windows compute before drawing or moving, tested as plain functions.

#include <gtest/gtest.h>

#include <string>

#include "playback/PlaybackController.h"
#include "ui/CPlayerView.h"
#include "ui/SkinLayout.h"
#include "ui/UiText.h"
#include "ui/WindowMath.h"

TEST(StatusText, FormatsByBitrateAndMarks) {
    struct Case {
        bool haveSong;
        int32_t elapsed;
        uint32_t length;
        uint16_t bitrate;
        uint16_t rate;
        uint8_t repeat;
        bool shuffle;
        const char* expected;
    };
    const Case cases[] = {
        {true, 65, 245, 128, 44100, 2, true, "1：05 / 4：05  128kbps  44.1KHz  AR  S  "},
        {true, 0, 59, 64, 32000, 0, false, "0：00 / 0：59   64kbps  32.0KHz  "},
        {true, 3, 200, 999, 22050, 1, false, "0：03 / 3：20  VBR  22.0KHz  1R  "},
        {false, 10, 200, 128, 44100, 1, false, "1R  "},
        {false, 0, 0, 0, 0, 0, true, "S  "},
        {false, 0, 0, 0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatStatusText(c.haveSong, c.elapsed, c.length, c.bitrate, c.rate, c.repeat, c.shuffle),
                  c.expected);
    }
}

TEST(TotalsText, MinutesMayPassAnHour) {
    EXPECT_EQ(FormatTotalsText(12, 7509), "総曲数 12  総時間  125：09");
    EXPECT_EQ(FormatTotalsText(0, 0), "総曲数 0  総時間  0：00");
}

TEST(SeekFill, FillsByElapsedTimeOnA258PixelBar) {
    // 258-second song on the built-in bar 11..268: one second per pixel.
    SeekFill f = ComputeSeekFill(11, 268, 258, 100);
    EXPECT_DOUBLE_EQ(f.secondsPerPixel, 1.0);
    EXPECT_EQ(f.fillRight, 110);
    EXPECT_EQ(SeekSecondsForClick(111, 11, f.secondsPerPixel), 100);

    EXPECT_EQ(ComputeSeekFill(11, 268, 258, 0).fillRight, 10);     // nothing filled
    EXPECT_EQ(ComputeSeekFill(11, 268, 258, 400).fillRight, 268);  // held to the bar
    EXPECT_EQ(ComputeSeekFill(11, 268, 0, 30).fillRight, 10);      // no playing time: empty bar
    EXPECT_EQ(ComputeSeekFill(11, 268, 516, 1).fillRight, 11);     // 0.5 px rounds up
}

// A song text is put in as it is, its own "%1" included; arguments are not scanned again.
TEST(TitleText, ArgumentsGoInOnce) {
    EXPECT_EQ(TitleTextFor(0, "50%1 off"), "[停止] 50%1 off");
    EXPECT_EQ(FillArgs("%1 / %2 / %3", {"%2", "b"}), "%2 / b / %3");
}

TEST(TitleText, CutsAt63Cp932BytesByWholeCharacters) {
    EXPECT_EQ(TitleTextFor(1, "1 曲"), "[再生] 1 曲");
    EXPECT_EQ(TitleTextFor(3, "x"), "redoz3uduruv");
    // Cut by CP932 width (63 bytes), by whole characters: a kanji takes two bytes.
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string ascii62(62, 'a');
    const std::string kanji31 = [] {
        std::string s;
        for (int i = 0; i < 31; ++i) s += "曲";
        return s;
    }();
    const Case cases[] = {
        {ascii62 + "曲" + "abcdef", ascii62},                          // the kanji would end at byte 64
        {std::string(61, 'a') + "曲" + "xyz", std::string(61, 'a') + "曲"},  // ends exactly at 63
        {std::string(70, 'b'), std::string(63, 'b')},
        {"[再生] " + kanji31 + "曲曲", "[再生] " + kanji31.substr(0, 3 * 28)},  // 7 + 28 × 2 = 63
        {kanji31 + "a" + "曲", kanji31 + "a"},                          // 31 kanji + 1 byte = 63
        {"ｱｲｳ" + std::string(60, 'c') + "x", "ｱｲｳ" + std::string(60, 'c')},  // half-width kana: 1 byte each
    };
    for (const Case& c : cases) EXPECT_EQ(CutTitleText(c.text), c.expected) << c.text;
    EXPECT_EQ(CutTitleText("short"), "short");
}

TEST(Magnet, SnapsWithinTenPixelsAndAlignsEdges) {
    const WinRect list{100, 300, 280, 140};
    struct Case {
        WinPos moved;
        WinPos expected;
        const char* what;
    };
    const Case cases[] = {
        // 7 px above the list, 5 px to its left: docks above with left edges equal.
        {{95, 300 - 120 - 7}, {100, 180}, "above"},
        {{130, 300 + 140 + 9}, {130, 440}, "below, too far to align"},
        {{105, 300 + 140 - 10}, {100, 440}, "below, aligned left"},
        {{100, 300 + 140 + 10}, {100, 450}, "10 px below stays"},
        {{100 - 280 + 10, 305}, {100 - 280, 300}, "left of the list, tops aligned"},
        {{100 - 280 + 11, 310}, {100 - 280 + 11, 310}, "overlapping 11 px stays"},
        {{100 + 280 - 3, 305}, {380, 300}, "right, tops aligned"},
        {{600, 600}, {600, 600}, "far away"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MagnetSnap(c.moved, 280, 120, list), c.expected) << c.what;
    }
}

TEST(Magnet, ClampsToTheWorkAreaBeforeSnapping) {
    const WorkArea wa{0, 0, 1024, 768};
    EXPECT_EQ(ClampToWorkArea({-5, -3}, 280, 120, wa), (WinPos{0, 0}));
    EXPECT_EQ(ClampToWorkArea({900, 700}, 280, 120, wa), (WinPos{744, 648}));
}

TEST(DockMode, DecidedByExactEdges) {
    const WinRect main{100, 100, 280, 120};
    EXPECT_EQ(DockModeFor(main, {100, 220, 280, 140}), 2);
    EXPECT_EQ(DockModeFor(main, {50, -40, 280, 140}), 3);
    EXPECT_EQ(DockModeFor(main, {-180, 100, 280, 140}), 4);
    EXPECT_EQ(DockModeFor(main, {380, 90, 280, 140}), 5);
    EXPECT_EQ(DockModeFor(main, {101, 221, 280, 140}), 1);
}

TEST(DockMode, DockedListFollowsTheCursorEvenAtTheScreenEdge) {
    const WorkArea wa{0, 0, 1000, 800};
    const WinRect list{10, 220, 280, 140};
    // Below: x follows the cursor travel, y stays under the main window.
    EXPECT_EQ(DockedListPosition(2, {0, 80}, 280, 120, list, -30, -20, wa), (WinPos{0, 200}));
    EXPECT_EQ(DockedListPosition(2, {0, 80}, 280, 120, list, 5, -20, wa), (WinPos{15, 200}));
    EXPECT_EQ(DockedListPosition(3, {0, 500}, 280, 120, list, 0, 0, wa), (WinPos{10, 360}));
    EXPECT_EQ(DockedListPosition(5, {100, 100}, 280, 120, list, 0, 700, wa), (WinPos{380, 660}));
    EXPECT_EQ(DockedListPosition(4, {400, 100}, 280, 120, list, 0, 3, wa), (WinPos{120, 223}));
}

TEST(ScrollThumb, BuiltInSkinWith20And999Songs) {
    const SkinLayout skin;  // 8 visible lines, 67-pixel track
    ASSERT_EQ(skin.visibleLines, 8);
    ASSERT_EQ(skin.trackLength, 67);
    for (int top : {0, 5, 12}) {
        Thumb t = ComputeScrollThumb(67, 8, 20, top);
        EXPECT_EQ(t.top, top);
        EXPECT_EQ(t.bottom, std::min(top + 55, 66));
    }
    Thumb first = ComputeScrollThumb(67, 8, 999, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.bottom, 1);
    Thumb last = ComputeScrollThumb(67, 8, 999, 991);
    EXPECT_EQ(last.top, 66);
    EXPECT_EQ(last.bottom, 66);
    EXPECT_FALSE(ComputeScrollThumb(5, 8, 20, 0).valid);
}

TEST(ScrollThumb, TrackClickJumpsAndPagesByLinesPerPixel) {
    const Thumb cached{true, 0, 1};
    EXPECT_EQ(ThumbLinesPerPixel(999, 8, 67), 15);
    EXPECT_EQ(TopForTrackClick(5, 999, 8, 67, cached), 5);             // within the first V pixels
    EXPECT_EQ(TopForTrackClick(40, 999, 8, 67, cached), 40 * 15);       // 600
    EXPECT_EQ(TopForTrackClick(60, 100, 8, 67, cached), 92);            // held to the last page
    EXPECT_EQ(TopForTrackClick(30, 20, 8, 67, {true, 0, 55}), 3);       // 30 × 1 − 55 / 2
}

TEST(SongMove, MovesTheDraggedSongBeforeTheTarget) {
    struct Case {
        int32_t s, t, current;
        SongMove expected;
    };
    const Case cases[] = {
        {2, 5, 3, {4, 2}},   // down: lands at 4, current 3 moves up
        {2, 5, 2, {4, 4}},   // the current song itself
        {5, 1, 3, {1, 4}},   // up: current between moves down
        {5, 1, 0, {1, 0}},   // current outside the range stays
        {3, 3, 1, {3, 1}},   // no move
        {0, 8, -1, {7, -1}},
    };
    for (const Case& c : cases) {
        SongMove m = ComputeSongMove(c.s, c.t, c.current);
        EXPECT_EQ(m.newCursor, c.expected.newCursor) << c.s << "->" << c.t;
        EXPECT_EQ(m.newCurrent, c.expected.newCurrent) << c.s << "->" << c.t;
    }
}

TEST(WindowMenu, GrayingTakesTheFirstMatchingRule) {
    struct Case {
        uint8_t tray, taskbar;
        bool mainShown, listShown;
        bool grayMain, grayList;
    };
    const Case cases[] = {
        {0, 0, true, false, true, false},
        {0, 1, true, true, true, false},
        {0, 0, false, true, false, true},
        {1, 1, false, true, true, false},
        {1, 0, false, false, false, false},
        {0, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        WindowMenuGray g = WindowMenuGrayFor(c.tray, c.taskbar, c.mainShown, c.listShown);
        EXPECT_EQ(g.grayMain, c.grayMain);
        EXPECT_EQ(g.grayList, c.grayList);
    }
}

TEST(TopForIndex, KeepsStepsOrPagesToTheSong) {
    struct Case {
        int32_t top, visible, count, index, expected;
    };
    const Case cases[] = {
        {4, 8, 30, 9, 4},     // visible: unchanged
        {4, 8, 30, 3, 3},     // one above: one line up
        {4, 8, 30, 12, 5},    // one below: one line down
        {0, 8, 30, 20, 16},   // elsewhere: its page
        {0, 8, 30, 27, 22},   // the last page ends with the list
        {0, 8, 5, -1, 0},     // no selection below top 0
        {3, 0, 30, 10, 0},    // no visible line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TopForIndex(c.top, c.visible, c.count, c.index), c.expected) << c.index;
    }
}
