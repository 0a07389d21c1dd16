#pragma once
// What the skinned windows compute before they draw or move: plain functions over
// plain values, so that tests call them without a window.

#include <cstdint>
#include <string>

// Status line of the player: times with the full-width colon, bitrate (or VBR),
// sampling rate, then "1R  " / "AR  " and "S  ". With no song only the marks.
std::string FormatStatusText(bool haveSong, int32_t elapsedSeconds, uint32_t lengthSeconds,
                             uint16_t bitrate, uint16_t sampleRate, uint8_t repeatMode,
                             bool shuffleOn);

// Totals line of the list window.
std::string FormatTotalsText(int32_t songCount, uint32_t totalSeconds);

// Seek bar fill: the last filled column, or left - 1 when nothing is filled.
// secondsPerPixel = lengthSeconds / (right - left + 1).
struct SeekFill {
    double secondsPerPixel = 0.0;
    int32_t fillRight = 0;
};
SeekFill ComputeSeekFill(int32_t left, int32_t right, uint32_t lengthSeconds, int32_t elapsedSeconds);

// Seconds a click at column x of the seek bar seeks to.
int32_t SeekSecondsForClick(int32_t x, int32_t left, double secondsPerPixel);

// Window title / tray tip: the longest run of whole characters that takes at most
// `maxCp932Bytes` in CP932 (the title's historical size: 63 bytes, about 31 Japanese
// characters). A character without a CP932 form counts as one byte.
std::string CutTitleText(const std::string& text, size_t maxCp932Bytes = 63);

// "[停止] …", "[再生] …", "[一時停止] …" or the program name.
std::string TitleTextFor(uint8_t state, const std::string& songTitleText);

struct WinRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The desktop work area as left, top, right, bottom with right and bottom exclusive.
struct WorkArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct WinPos {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const WinPos&) const = default;
};

// Keeps a window of size w × h inside the work area: left, top, then right, bottom.
WinPos ClampToWorkArea(WinPos p, int32_t w, int32_t h, const WorkArea& wa);

// The 10-pixel magnet of a moving window (at p, size w × h) to its partner window.
// The same rule serves both windows with their roles exchanged.
WinPos MagnetSnap(WinPos p, int32_t w, int32_t h, const WinRect& partner);

// How the list window sits against the main window when a main-window drag begins:
// 2 below, 3 above, 4 to the left, 5 to the right, 1 not docked.
uint8_t DockModeFor(const WinRect& main, const WinRect& list);

// Where a docked list window goes when the main window moves to newMain; dx, dy is the
// cursor's travel since the drag began.
WinPos DockedListPosition(uint8_t dockMode, WinPos newMain, int32_t mainW, int32_t mainH,
                          const WinRect& list, int32_t dx, int32_t dy, const WorkArea& wa);

// Scroll thumb, offsets within the track; valid is false when the track is 5 pixels or
// shorter (no thumb is drawn).
struct Thumb {
    bool valid = false;
    int32_t top = -1;
    int32_t bottom = -1;
};
Thumb ComputeScrollThumb(int32_t trackLength, int32_t visibleLines, int32_t songCount, int32_t top);

// Lines a move of the thumb or a jump in the track stands for.
int32_t ThumbLinesPerPixel(int32_t songCount, int32_t visibleLines, int32_t trackLength);

// `top` after a click at offset p in the track outside the thumb.
int32_t TopForTrackClick(int32_t p, int32_t songCount, int32_t visibleLines, int32_t trackLength,
                         const Thumb& cachedThumb);

// A song dragged from `source` to before the song at `target`: where the moved song
// and the current song end up.
struct SongMove {
    int32_t newCursor = 0;
    int32_t newCurrent = -1;
};
SongMove ComputeSongMove(int32_t source, int32_t target, int32_t currentIndex);
