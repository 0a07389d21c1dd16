#pragma once
// SkinLayout: every value of a skin (skin.ini of the chosen skin folder, or the
// built-in defaults), read by both skinned windows; LoadSkin fills it.

#include <cstdint>
#include <string>

#include "platform/Settings.h"  // kDefaultSkinName

class IniFile;
class MessageSink;

// Left, top, right, bottom in window pixels. Hit tests include both edges.
struct SkinRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    constexpr bool Contains(int32_t x, int32_t y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    bool operator==(const SkinRect&) const = default;
};

struct SkinColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const SkinColor&) const = default;
};

struct SkinLayout {
    // Section mainwindow.
    int32_t mainWidth = 280;
    int32_t mainHeight = 120;
    SkinRect play{46, 85, 71, 110};
    SkinRect stop{118, 85, 143, 110};
    SkinRect pause{82, 85, 107, 110};
    SkinRect back{10, 85, 35, 110};
    SkinRect next{154, 85, 179, 110};
    SkinRect open{190, 85, 215, 110};
    SkinRect shuffle{226, 85, 262, 95};
    SkinRect repeat{226, 100, 262, 110};
    int32_t infoleft = 10;
    int32_t infotop = 15;
    int32_t inforight = 279;
    int32_t musicinfoleft = 10;
    int32_t musicinfotop = 35;
    int32_t musicinforight = 279;
    SkinColor textcolor{30, 225, 30};
    uint8_t infofontsize = 12;
    uint8_t musicinfofontsize = 12;
    SkinRect seekbar{11, 59, 268, 76};
    SkinColor seekbarcolor{30, 225, 30};
    SkinRect close{265, 3, 276, 14};

    // Section listwindow.
    int32_t listWidth = 280;
    int32_t listHeight = 140;
    SkinRect list{11, 21, 253, 119};
    SkinColor listselectcolor{100, 100, 100};
    SkinColor listtextcolor{30, 225, 30};
    SkinColor playtextcolor{255, 255, 0};
    SkinColor movebarcolor{30, 225, 30};
    SkinRect scrollbar{255, 37, 269, 103};
    SkinColor scrollbarcolor{30, 225, 30};
    SkinRect scrollup{255, 21, 269, 35};
    SkinRect scrolldown{255, 105, 269, 119};  // bottom comes from the key "scrolldpwnbottom"
    int32_t totalinfoleft = 155;  // the list window may move it left at run time
    int32_t totalinfotop = 125;
    uint8_t listfontsize = 10;
    uint8_t totalfontsize = 10;

    // Derived values (ComputeDerived).
    int32_t textStripWidth = 269;
    int32_t textStripHeight = 14;
    uint8_t linePitch = 12;
    uint8_t visibleLines = 8;
    int32_t trackLength = 67;

    void ComputeDerived();
    bool operator==(const SkinLayout&) const = default;
};

// The range a skin value must lie in to be used: what a screen can show. A window size
// is 0..kSkinMaxSize, every other integer (corners, edges, the totals line) lies within
// -kSkinMaxCoordinate..kSkinMaxCoordinate. This bounds the memory of the window images
// and keeps every sum and difference of skin values far from 32-bit overflow.
inline constexpr int32_t kSkinMaxSize = 16384;
inline constexpr int32_t kSkinMaxCoordinate = 16384;

// The values of a skin.ini: every key of both sections, each absent key leaving its
// default, and so does a size or coordinate outside the ranges above (silently, as for
// an absent key); then the derived values.
SkinLayout ReadSkinIni(const IniFile& ini);

// The folder of skin `name` below the data folder.
std::string SkinFolderPath(const std::string& dataFolder, const std::string& name);

// Loads the skin named `skinName` from dataFolder/skin/<name>/. A missing skin.ini,
// main.bmp or list.bmp falls back silently to the built-in values and sets skinName
// to "デフォルト" (in memory only). Warns through `messages` about windows smaller
// than 10 pixels and about a list area lower than one line; those values stay.
void LoadSkin(SkinLayout& skin, std::string& skinName, const std::string& dataFolder,
              MessageSink& messages);
