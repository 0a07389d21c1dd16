/*
 * Reads a skin folder's skin.ini into a SkinLayout through four descriptor tables. Each table
 * entry points at a member and names its key: integers, rectangles as four keys from a stem,
 * bytes, and colours as R, G and B keys from a stem. Every read starts from the member's built-in
 * value, which stays when the key is absent or out of range. ComputeDerived then fills in the
 * drawing values that depend on the fonts and rectangles. LoadSkin checks the three files, falls
 * back to the built-in skin, and warns about sizes it keeps anyway.
 */
#include "ui/SkinLayout.h"

#include <algorithm>
#include <filesystem>

#include "platform/IniFile.h"
#include "songlist/MessageSink.h"
#include "ui/UiText.h"

namespace {

namespace fs = std::filesystem;

// One integer key. isSize chooses the 0..kSkinMaxSize range over the signed coordinate range.
struct IntKey {
    const char* section;
    const char* key;
    int32_t SkinLayout::*member;
    bool isSize;  // a window size: 0..kSkinMaxSize, else a coordinate
};

// A rectangle read from stem + "left", "top", "right" and "bottom". bottomKey replaces only the
// last of these.
struct RectKeys {
    const char* section;
    const char* stem;
    SkinRect SkinLayout::*member;
    const char* bottomKey;  // nullptr: stem + "bottom"
};

struct ByteKey {
    const char* section;
    const char* key;
    uint8_t SkinLayout::*member;
};

struct ColorKey {
    const char* section;
    const char* stem;
    SkinColor SkinLayout::*member;
};

}  // namespace

void SkinLayout::ComputeDerived() {
    // With the built-in values: strip width max(279-10, 279-10) = 269 and height 12+2 = 14. The
    // pitch is 10+2 = 12. The list area 119-21+1 = 99 gives 99/12 = 8 lines. The track is 103-37+1
    // = 67.
    textStripWidth = std::max(inforight - infoleft, musicinforight - musicinfoleft);
    textStripHeight = std::max<int32_t>(infofontsize, musicinfofontsize) + 2;
    linePitch = static_cast<uint8_t>(listfontsize + 2);
    // A font size of 254 or 255 wraps the byte pitch to 0 or 1; no line then fits
    // rather than dividing by zero.
    int32_t area = list.bottom - list.top + 1;
    visibleLines = (linePitch == 0 || area <= 0) ? 0 : static_cast<uint8_t>(area / linePitch);
    int32_t track = scrollbar.bottom - scrollbar.top + 1;
    // A scrollbar whose bottom lies above its top gives a negative track, and that is held at 0.
    trackLength = track < 0 ? 0 : track;
}

SkinLayout ReadSkinIni(const IniFile& ini) {
    static const IntKey kInts[] = {
        {"mainwindow", "width", &SkinLayout::mainWidth, true},
        {"mainwindow", "height", &SkinLayout::mainHeight, true},
        {"mainwindow", "infoleft", &SkinLayout::infoleft, false},
        {"mainwindow", "infotop", &SkinLayout::infotop, false},
        {"mainwindow", "inforight", &SkinLayout::inforight, false},
        {"mainwindow", "musicinfoleft", &SkinLayout::musicinfoleft, false},
        {"mainwindow", "musicinfotop", &SkinLayout::musicinfotop, false},
        {"mainwindow", "musicinforight", &SkinLayout::musicinforight, false},
        {"listwindow", "width", &SkinLayout::listWidth, true},
        {"listwindow", "height", &SkinLayout::listHeight, true},
        {"listwindow", "totalinfoleft", &SkinLayout::totalinfoleft, false},
        {"listwindow", "totalinfotop", &SkinLayout::totalinfotop, false},
    };
    static const RectKeys kRects[] = {
        {"mainwindow", "play", &SkinLayout::play, nullptr},
        {"mainwindow", "stop", &SkinLayout::stop, nullptr},
        {"mainwindow", "pause", &SkinLayout::pause, nullptr},
        {"mainwindow", "back", &SkinLayout::back, nullptr},
        {"mainwindow", "next", &SkinLayout::next, nullptr},
        {"mainwindow", "open", &SkinLayout::open, nullptr},
        {"mainwindow", "shuffle", &SkinLayout::shuffle, nullptr},
        {"mainwindow", "repeat", &SkinLayout::repeat, nullptr},
        {"mainwindow", "seekbar", &SkinLayout::seekbar, nullptr},
        {"mainwindow", "close", &SkinLayout::close, nullptr},
        {"listwindow", "list", &SkinLayout::list, nullptr},
        {"listwindow", "scrollbar", &SkinLayout::scrollbar, nullptr},
        {"listwindow", "scrollup", &SkinLayout::scrollup, nullptr},
        // The skin format has always spelled this key with "dpwn"; "scrolldownbottom"
        // is not read.
        {"listwindow", "scrolldown", &SkinLayout::scrolldown, "scrolldpwnbottom"},
    };
    static const ByteKey kBytes[] = {
        {"mainwindow", "infofontsize", &SkinLayout::infofontsize},
        {"mainwindow", "musicinfofontsize", &SkinLayout::musicinfofontsize},
        {"listwindow", "listfontsize", &SkinLayout::listfontsize},
        {"listwindow", "totalfontsize", &SkinLayout::totalfontsize},
    };
    static const ColorKey kColors[] = {
        {"mainwindow", "textcolor", &SkinLayout::textcolor},
        {"mainwindow", "seekbarcolor", &SkinLayout::seekbarcolor},
        {"listwindow", "listselectcolor", &SkinLayout::listselectcolor},
        {"listwindow", "listtextcolor", &SkinLayout::listtextcolor},
        {"listwindow", "playtextcolor", &SkinLayout::playtextcolor},
        {"listwindow", "movebarcolor", &SkinLayout::movebarcolor},
        {"listwindow", "scrollbarcolor", &SkinLayout::scrollbarcolor},
    };

    // The skin starts from the defaults. Each reader passes the member's current value to GetInt
    // as the fallback.
    SkinLayout skin;
    // A value no screen can show (a window of 2147483647 pixels, a corner wrapped from a
    // 12-digit number) keeps the built-in value, without a message, as an absent key does.
    auto readInt = [&](const char* section, const std::string& key, int32_t& out, int32_t min, int32_t max) {
        const int32_t v = ini.GetInt(section, key, out);
        // A value outside [min, max] leaves `out` as it was. A width of 20000 keeps 280.
        if (min <= v && v <= max) out = v;
    };
    auto readCoordinate = [&](const char* section, const std::string& key, int32_t& out) {
        readInt(section, key, out, -kSkinMaxCoordinate, kSkinMaxCoordinate);
    };
    // Bytes keep the low 8 bits of any number: every result is in range.
    auto readByte = [&](const char* section, const std::string& key, uint8_t& out) {
        const int32_t v = ini.GetInt(section, key, out);
        // Only the low byte is kept: 300 becomes 44, and -1 becomes 255.
        out = static_cast<uint8_t>(v & 0xFF);
    };
    for (const auto& k : kInts) {
        if (k.isSize) {
            readInt(k.section, k.key, skin.*k.member, 0, kSkinMaxSize);
        } else {
            readCoordinate(k.section, k.key, skin.*k.member);
        }
    }
    for (const auto& k : kRects) {
        SkinRect& r = skin.*k.member;
        std::string stem = k.stem;
        readCoordinate(k.section, stem + "left", r.left);
        readCoordinate(k.section, stem + "top", r.top);
        readCoordinate(k.section, stem + "right", r.right);
        readCoordinate(k.section, k.bottomKey ? std::string(k.bottomKey) : stem + "bottom", r.bottom);
    }
    for (const auto& k : kBytes) readByte(k.section, k.key, skin.*k.member);
    for (const auto& k : kColors) {
        SkinColor& c = skin.*k.member;
        std::string stem = k.stem;
        readByte(k.section, stem + "R", c.r);
        readByte(k.section, stem + "G", c.g);
        readByte(k.section, stem + "B", c.b);
    }
    // This runs last, because the derived values use the fonts and rectangles read above.
    skin.ComputeDerived();
    return skin;
}

std::string SkinFolderPath(const std::string& dataFolder, const std::string& name) {
    return (fs::path(dataFolder) / "skin" / name).string();
}

void LoadSkin(SkinLayout& skin, std::string& skinName, const std::string& dataFolder,
              MessageSink& messages) {
    // Falling back resets both the name and every value, including values read before, to the
    // built-in skin.
    auto fallback = [&] {
        skinName = kDefaultSkinName;
        skin = SkinLayout{};
    };
    // The default name is never looked up on disk.
    if (skinName == kDefaultSkinName) return fallback();
    const fs::path folder = SkinFolderPath(dataFolder, skinName);
    std::error_code ec;
    // exists with an error_code returns false when the check fails, so an unreadable folder also
    // falls back.
    if (!fs::exists(folder / "skin.ini", ec)) return fallback();
    if (!fs::exists(folder / "main.bmp", ec)) return fallback();
    if (!fs::exists(folder / "list.bmp", ec)) return fallback();

    skin = ReadSkinIni(IniFile::Load(folder / "skin.ini"));

    // These checks only warn: the values stay, and the list frame later raises a size of 0 to 1.
    if (skin.mainWidth < 10 || skin.mainHeight < 10 || skin.listWidth < 10 || skin.listHeight < 10) {
        messages.Show(UiText("SkinLayout", QT_TRANSLATE_NOOP("SkinLayout", "ウインドウのサイズ設定が小さすぎます")),
                      kTitleProgram, MsgIcon::Warning);
    }
    // With the defaults, 119-21 = 98 is not below 10+2 = 12, so there is no warning. A list font
    // size of 100 would warn.
    if (skin.list.bottom - skin.list.top < skin.listfontsize + 2) {
        messages.Show(UiText("SkinLayout", QT_TRANSLATE_NOOP("SkinLayout",
                                             "リスト内容が表示できません\nリストのフォントサイズを小さくしてください")),
                      kTitleProgram, MsgIcon::Warning);
    }
}
