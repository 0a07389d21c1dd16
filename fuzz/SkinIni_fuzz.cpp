// skin.ini and the skin layout: whatever the file holds, every size and coordinate lies in
// the range a screen can show, the derived values follow from the read ones, a skin.ini
// parsed and written again gives the same skin, and the windows' arithmetic over that skin
// (seek bar, scroll thumb, window placement) stays within its results' ranges. Song count,
// position and window places come from the ini's [fuzz] section, bounded as the player
// bounds them.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "platform/IniFile.h"
#include "ui/SkinLayout.h"
#include "ui/WindowMath.h"

namespace {

// Inclusive at both ends: InRange(5, 0, 5) is true.
bool InRange(int32_t v, int32_t min, int32_t max) { return min <= v && v <= max; }

// True only when all four edges lie within ±kSkinMaxCoordinate.
bool Coordinates(const SkinRect& r) {
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        if (!InRange(v, -kSkinMaxCoordinate, kSkinMaxCoordinate)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const IniFile ini = IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const SkinLayout skin = ReadSkinIni(ini);

    // Window sizes may be zero but never negative or above kSkinMaxSize.
    for (int32_t v : {skin.mainWidth, skin.mainHeight, skin.listWidth, skin.listHeight})
        if (!InRange(v, 0, kSkinMaxSize)) fuzz::Fail("window size out of range");
    for (int32_t v : {skin.infoleft, skin.infotop, skin.inforight, skin.musicinfoleft, skin.musicinfotop,
                      skin.musicinforight, skin.totalinfoleft, skin.totalinfotop})
        if (!InRange(v, -kSkinMaxCoordinate, kSkinMaxCoordinate)) fuzz::Fail("coordinate out of range");
    for (const SkinRect* r : {&skin.play, &skin.stop, &skin.pause, &skin.back, &skin.next, &skin.open,
                              &skin.shuffle, &skin.repeat, &skin.seekbar, &skin.close, &skin.list,
                              &skin.scrollbar, &skin.scrollup, &skin.scrolldown})
        if (!Coordinates(*r)) fuzz::Fail("rectangle out of range");

    // A copy whose derived values are computed afresh. If it equals the skin, ReadSkinIni has
    // already left the derived values consistent with the read ones.
    SkinLayout derived = skin;
    derived.ComputeDerived();
    if (!(derived == skin)) fuzz::Fail("derived values differ from a fresh computation");
    // Two coordinates in ±kSkinMaxCoordinate differ by at most 2·kSkinMaxCoordinate. The extra 1
    // for trackLength leaves room for a length that counts both end pixels.
    if (skin.textStripWidth > 2 * kSkinMaxCoordinate || skin.trackLength > 2 * kSkinMaxCoordinate + 1)
        fuzz::Fail("derived value larger than two coordinates apart");

    if (!(ReadSkinIni(IniFile::Parse(ini.Serialize())) == skin)) fuzz::Fail("skin.ini round trip changes the skin");

    // Folds any [fuzz] integer into [min, max]. An absent key reads as 0: for (0, 999) that gives
    // (0 + 2147483648) % 1000 = 648, and for (0, INT32_MAX) it gives 0.
    auto value = [&](const char* key, int32_t min, int32_t max) {
        const int64_t v = ini.GetInt("fuzz", key, 0);
        return static_cast<int32_t>(min + (v - INT32_MIN) % (int64_t{max} - min + 1));
    };
    const uint32_t length = static_cast<uint32_t>(value("length", 0, INT32_MAX));
    const int32_t elapsed = value("elapsed", 0, INT32_MAX);
    const SeekFill fill = ComputeSeekFill(skin.seekbar.left, skin.seekbar.right, length, elapsed);
    // A fill ending at left - 1 means nothing filled. The check runs only for a bar whose edges
    // are in order.
    if (skin.seekbar.right >= skin.seekbar.left &&
        (fill.fillRight < skin.seekbar.left - 1 || fill.fillRight > skin.seekbar.right))
        fuzz::Fail("seek fill outside the seek bar");
    if (skin.seekbar.right >= skin.seekbar.left) {
        // The player asks only for clicks inside the bar: never more than the song's length.
        const int32_t seconds = SeekSecondsForClick(value("clickx", skin.seekbar.left, skin.seekbar.right),
                                                    skin.seekbar.left, fill.secondsPerPixel);
        // The click lies inside the bar, so the seconds must land in [0, length].
        if (seconds < 0 || static_cast<uint32_t>(seconds) > length) fuzz::Fail("seek click beyond the song");
    }

    const int32_t songs = value("songs", 0, 999);
    // With no songs the range [0, -1] would make the modulo divide by zero, so top is fixed at 0.
    const int32_t top = songs == 0 ? 0 : value("top", 0, songs - 1);
    const Thumb thumb = ComputeScrollThumb(skin.trackLength, skin.visibleLines, songs, top);
    // A valid thumb must end strictly above the track's last pixel.
    if (thumb.valid && thumb.bottom >= skin.trackLength) fuzz::Fail("thumb ends below its track");
    // Track clicks only matter when the list scrolls. trackLength > 0 also keeps the click range
    // [0, trackLength - 1] non-empty.
    if (skin.trackLength > 0 && skin.visibleLines > 0 && songs > skin.visibleLines) {
        (void)ThumbLinesPerPixel(songs, skin.visibleLines, skin.trackLength);
        const int32_t newTop = TopForTrackClick(value("trackclick", 0, skin.trackLength - 1), songs,
                                                skin.visibleLines, skin.trackLength, thumb);
        // songs itself is allowed as an upper bound for the new top line.
        if (newTop < 0 || newTop > songs) fuzz::Fail("track click scrolls outside the list");
    }

    // Left and top are at most 0 and right and bottom at least 1, so the work area is never empty.
    const WorkArea wa{value("waleft", -kSkinMaxCoordinate, 0), value("watop", -kSkinMaxCoordinate, 0),
                      value("waright", 1, kSkinMaxCoordinate), value("wabottom", 1, kSkinMaxCoordinate)};
    // Window positions range over twice the coordinate bound, so they can start well outside the
    // work area.
    const WinPos mainAt{value("mainx", -2 * kSkinMaxCoordinate, 2 * kSkinMaxCoordinate),
                        value("mainy", -2 * kSkinMaxCoordinate, 2 * kSkinMaxCoordinate)};
    const WinRect list{value("listx", -2 * kSkinMaxCoordinate, 2 * kSkinMaxCoordinate),
                       value("listy", -2 * kSkinMaxCoordinate, 2 * kSkinMaxCoordinate), skin.listWidth,
                       skin.listHeight};
    // The placed position and the docked list position are not checked. These calls only have to
    // run through.
    const WinPos placed = MagnetSnap(ClampToWorkArea(mainAt, skin.mainWidth, skin.mainHeight, wa), skin.mainWidth,
                                     skin.mainHeight, list);
    // The dock mode is taken from the unclamped position, not the placed one.
    const uint8_t dock = DockModeFor({mainAt.x, mainAt.y, skin.mainWidth, skin.mainHeight}, list);
    (void)DockedListPosition(dock, placed, skin.mainWidth, skin.mainHeight, list,
                             value("dx", -kSkinMaxCoordinate, kSkinMaxCoordinate),
                             value("dy", -kSkinMaxCoordinate, kSkinMaxCoordinate), wa);
    return 0;
}
