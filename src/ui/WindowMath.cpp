/*
 * Computes, from plain numbers, the texts, seek bar, title, window placement, scroll thumb and
 * reordering the skinned windows need. The text functions format into buffers or fill translated
 * templates through FillArgs. The geometry functions take positions and sizes and return new ones
 * without keeping state, so each result depends only on the arguments.
 */
#include "ui/WindowMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mp3/TextCodec.h"
#include "ui/UiText.h"

std::string FormatStatusText(bool haveSong, int32_t e, uint32_t t, uint16_t bitrate,
                             uint16_t sampleRate, uint8_t repeatMode, bool shuffleOn) {
    std::string text;
    if (haveSong) {
        char buf[160];
        const unsigned r = sampleRate;
        // A bitrate of 999 is shown as VBR. The rate keeps one decimal, so 44100 reads 44.1KHz,
        // and 125 s elapsed reads 2：05.
        if (bitrate == 999) {
            std::snprintf(buf, sizeof buf, "%d：%02d / %u：%02u  VBR  %u.%uKHz  ", e / 60, e % 60,
                          t / 60, t % 60, r / 1000, (r % 1000) / 100);
        } else {
            std::snprintf(buf, sizeof buf, "%d：%02d / %u：%02u  %3dkbps  %u.%uKHz  ", e / 60,
                          e % 60, t / 60, t % 60, static_cast<int>(bitrate), r / 1000,
                          (r % 1000) / 100);
        }
        text = buf;
    }
    if (repeatMode == 1) text += "1R  ";
    if (repeatMode == 2) text += "AR  ";
    if (shuffleOn) text += "S  ";
    return text;
}

std::string FormatTotalsText(int32_t songCount, uint32_t totalSeconds) {
    char seconds[8];
    // Seconds are zero-padded before filling the template, so 3725 s reads as minutes 62, seconds
    // 05.
    std::snprintf(seconds, sizeof seconds, "%02u", totalSeconds % 60);
    // %1 songs, %2 minutes, %3 seconds.
    return FillArgs(UiText("WindowMath", QT_TRANSLATE_NOOP("WindowMath", "総曲数 %1  総時間  %2：%3")),
                    {std::to_string(songCount), std::to_string(totalSeconds / 60), seconds});
}

SeekFill ComputeSeekFill(int32_t left, int32_t right, uint32_t lengthSeconds, int32_t elapsed) {
    SeekFill fill;
    fill.fillRight = left - 1;
    const int32_t width = right - left + 1;
    if (width <= 0) return fill;
    fill.secondsPerPixel = static_cast<double>(lengthSeconds) / width;
    // A song without playing time has nothing to fill (and no pixel scale to divide by).
    if (fill.secondsPerPixel <= 0.0 || elapsed <= 0) return fill;
    // Rounds to the nearest pixel: left 10, right 109 and 200 s give 2 s per pixel, so 51 s
    // elapsed gives 26 pixels and fillRight 35. The 1e9 cap keeps the cast in range, and the min
    // stops the fill at right.
    const double f = elapsed / fill.secondsPerPixel + 0.5;
    const int64_t pixels = f > 1e9 ? int64_t{1000000000} : static_cast<int64_t>(f);
    fill.fillRight = static_cast<int32_t>(std::min<int64_t>(int64_t{left} + pixels - 1, right));
    return fill;
}

int32_t SeekSecondsForClick(int32_t x, int32_t left, double secondsPerPixel) {
    // Truncates toward zero: with left 10 and 2 s per pixel, column 35 seeks to 50 s, and a column
    // left of the bar gives a negative value.
    return static_cast<int32_t>(std::trunc((x - left) * secondsPerPixel));
}

std::string CutTitleText(const std::string& text, size_t maxCp932Bytes) {
    size_t used = 0, end = 0;
    while (end < text.size()) {
        size_t len = 1;
        while (end + len < text.size() && (static_cast<unsigned char>(text[end + len]) & 0xC0) == 0x80) ++len;
        used += text::Utf8ToCp932Lossy(text.substr(end, len)).size();
        if (used > maxCp932Bytes) break;
        end += len;
    }
    return text.substr(0, end);
}

std::string TitleTextFor(uint8_t state, const std::string& songTitleText) {
    switch (state) {
    case 0: return FillArgs(UiText("WindowMath", QT_TRANSLATE_NOOP("WindowMath", "[停止] %1")), {songTitleText});
    case 1: return FillArgs(UiText("WindowMath", QT_TRANSLATE_NOOP("WindowMath", "[再生] %1")), {songTitleText});
    case 2: return FillArgs(UiText("WindowMath", QT_TRANSLATE_NOOP("WindowMath", "[一時停止] %1")), {songTitleText});
    // Any other state returns this fixed literal, untranslated.
    default: return "redoz3uduruv";
    }
}

WinPos ClampToWorkArea(WinPos p, int32_t w, int32_t h, const WorkArea& wa) {
    if (p.x < wa.left) p.x = wa.left;
    if (p.y < wa.top) p.y = wa.top;
    // Right and bottom are checked last, so they win when the window is larger than the area:
    // width 1000 in 0..800 ends at x −200.
    if (p.x + w > wa.right) p.x = wa.right - w;
    if (p.y + h > wa.bottom) p.y = wa.bottom - h;
    return p;
}

WinPos MagnetSnap(WinPos p, int32_t w, int32_t h, const WinRect& o) {
    constexpr int32_t kReach = 10;
    int32_t& x = p.x;
    int32_t& y = p.y;
    // Above or below the partner, then line up the left or right edges.
    if (x + w >= o.x && x <= o.x + o.w) {
        bool snapped = false;
        if (o.y - kReach <= y + h && y + h < o.y + kReach) {
            y = o.y - h;
            snapped = true;
        } else if (o.y + o.h - kReach <= y && y < o.y + o.h + kReach) {
            y = o.y + o.h;
            snapped = true;
        }
        if (snapped) {
            if (o.x - kReach <= x && x < o.x + kReach) {
                x = o.x;
            } else if (o.x + o.w - kReach <= x + w && x + w < o.x + o.w + kReach) {
                x = o.x + o.w - w;
            }
        }
    }
    // Left or right of the partner, then line up the top or bottom edges.
    if (y + h >= o.y && y <= o.y + o.h) {
        bool snapped = false;
        if (o.x - kReach < x + w && x + w <= o.x + kReach) {
            x = o.x - w;
            snapped = true;
        } else if (o.x + o.w - kReach <= x && x < o.x + o.w + kReach) {
            x = o.x + o.w;
            snapped = true;
        }
        if (snapped) {
            if (o.y - kReach <= y && y < o.y + kReach) {
                y = o.y;
            } else if (o.y + o.h - kReach <= y + h && y + h < o.y + o.h + kReach) {
                y = o.y + o.h - h;
            }
        }
    }
    return p;
}

uint8_t DockModeFor(const WinRect& m, const WinRect& l) {
    // Edges must touch exactly, and the first matching test wins.
    if (m.y + m.h == l.y) return 2;
    if (m.y == l.y + l.h) return 3;
    if (m.x == l.x + l.w) return 4;
    if (m.x + m.w == l.x) return 5;
    return 1;
}

WinPos DockedListPosition(uint8_t mode, WinPos m, int32_t mainW, int32_t mainH, const WinRect& l,
                          int32_t dx, int32_t dy, const WorkArea& wa) {
    WinPos p{l.x, l.y};
    if (mode == 2 || mode == 3) {
        p.x = l.x + dx;
        if (p.x < wa.left) p.x = wa.left;
        // This test comes after the left clamp, so a list wider than the area keeps its right edge
        // inside.
        if (l.x + l.w + dx > wa.right) p.x = wa.right - l.w;
        p.y = mode == 2 ? m.y + mainH : m.y - l.h;
    } else if (mode == 4 || mode == 5) {
        p.y = l.y + dy;
        if (p.y < wa.top) p.y = wa.top;
        if (l.y + l.h + dy > wa.bottom) p.y = wa.bottom - l.h;
        p.x = mode == 4 ? m.x - l.w : m.x + mainW;
    }
    return p;
}

Thumb ComputeScrollThumb(int32_t T, int32_t V, int32_t N, int32_t top) {
    Thumb thumb;
    if (T <= 5) return thumb;
    thumb.valid = true;
    // Up to C songs, each line beyond a screenful shortens the thumb by one pixel: T 100, V 20, N
    // 50, top 10 gives 10..80. Past C, each pixel stands for k = N / C + 1 lines, so N 1000 gives
    // C 115 and k 9.
    const int32_t C = T + V - 5;
    if (N > C) {
        const int32_t k = N / C + 1;
        thumb.top = top / k;
        thumb.bottom = T - (N - V - top) / k;
    } else {
        thumb.top = top;
        thumb.bottom = T + V - N + top;
    }
    if (thumb.bottom > T - 1) thumb.bottom = T - 1;
    return thumb;
}

int32_t ThumbLinesPerPixel(int32_t N, int32_t V, int32_t T) {
    const int32_t c = V + T - 5;
    return (c > 0 ? N / c : N) + 1;
}

int32_t TopForTrackClick(int32_t p, int32_t N, int32_t V, int32_t T, const Thumb& cached) {
    int32_t top = p <= V ? p : p * ThumbLinesPerPixel(N, V, T) - (cached.bottom - cached.top) / 2;
    // Clamped to N − V first and to 0 last, so a list shorter than the view gets top 0.
    top = std::min(top, N - V);
    return std::max(top, 0);
}

SongMove ComputeSongMove(int32_t s, int32_t t, int32_t c) {
    SongMove m;
    // The moved song is removed before it is inserted before t, so a move down lands at t − 1. For
    // example, s 2, t 5 and current 4 give cursor 4 and current 3, while s 5, t 2 and current 3
    // give cursor 2 and current 4.
    m.newCursor = s < t ? t - 1 : t;
    m.newCurrent = c;
    if (s == t) {
        m.newCursor = s;
    } else if (c == s) {
        m.newCurrent = m.newCursor;
    } else if (s < t && s < c && c < t) {
        m.newCurrent = c - 1;
    } else if (s > t && t <= c && c < s) {
        m.newCurrent = c + 1;
    }
    return m;
}
