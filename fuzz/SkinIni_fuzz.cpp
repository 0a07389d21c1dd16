// skin.ini and the skin layout: whatever the file holds, every size and coordinate lies in
// the range a screen can show, the derived values follow from the read ones, and a skin.ini
// parsed and written again gives the same skin.

#include <string>

#include "FuzzInput.h"
#include "platform/IniFile.h"
#include "ui/SkinLayout.h"

namespace {

bool InRange(int32_t v, int32_t min, int32_t max) { return min <= v && v <= max; }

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

    for (int32_t v : {skin.mainWidth, skin.mainHeight, skin.listWidth, skin.listHeight})
        if (!InRange(v, 0, kSkinMaxSize)) fuzz::Fail("window size out of range");
    for (int32_t v : {skin.infoleft, skin.infotop, skin.inforight, skin.musicinfoleft, skin.musicinfotop,
                      skin.musicinforight, skin.totalinfoleft, skin.totalinfotop})
        if (!InRange(v, -kSkinMaxCoordinate, kSkinMaxCoordinate)) fuzz::Fail("coordinate out of range");
    for (const SkinRect* r : {&skin.play, &skin.stop, &skin.pause, &skin.back, &skin.next, &skin.open,
                              &skin.shuffle, &skin.repeat, &skin.seekbar, &skin.close, &skin.list,
                              &skin.scrollbar, &skin.scrollup, &skin.scrolldown})
        if (!Coordinates(*r)) fuzz::Fail("rectangle out of range");

    SkinLayout derived = skin;
    derived.ComputeDerived();
    if (!(derived == skin)) fuzz::Fail("derived values differ from a fresh computation");
    if (skin.textStripWidth > 2 * kSkinMaxCoordinate || skin.trackLength > 2 * kSkinMaxCoordinate + 1)
        fuzz::Fail("derived value larger than two coordinates apart");

    if (!(ReadSkinIni(IniFile::Parse(ini.Serialize())) == skin)) fuzz::Fail("skin.ini round trip changes the skin");
    return 0;
}
