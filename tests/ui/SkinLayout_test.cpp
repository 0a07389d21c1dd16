// Reading skin.ini and choosing a skin folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/IniFile.h"
#include "songlist/MessageSink.h"
#include "ui/SkinLayout.h"

namespace fs = std::filesystem;

namespace {

// Parses the text in memory, so no file is involved; an empty string gives a layout equal to a
// default-constructed one, which BuiltInDerivedValues checks.
SkinLayout FromIni(const std::string& text) { return ReadSkinIni(IniFile::Parse(text)); }

// Each test gets its own data folder holding an empty skin directory; LoadSkin is given that
// folder's path and finds a skin by name beneath its skin directory.
class SkinFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs and tests apart, and the folder is removed before
        // it is made so that files left by an aborted run cannot change the result.
        data_ = fs::temp_directory_path() / ("ui-skin." + std::to_string(::getpid()) + "." +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data_);
        fs::create_directories(data_ / "skin");
    }
    void TearDown() override { fs::remove_all(data_); }

    // A skin folder with the given files; skin.ini gets `ini`.
    void MakeSkin(const std::string& name, const std::string& ini, bool main = true, bool list = true) {
        const fs::path dir = data_ / "skin" / name;
        fs::create_directories(dir);
        // An ofstream truncates, so calling this again for the same name replaces skin.ini; the
        // case loop in ReadsTheSkinAndWarnsOnceForEachCheck relies on that.
        std::ofstream(dir / "skin.ini") << ini;
        if (main) std::ofstream(dir / "main.bmp") << "BM";
        if (list) std::ofstream(dir / "list.bmp") << "BM";
    }

    fs::path data_;
    // Collects what LoadSkin reports; tests check that it stays empty or holds exactly the
    // expected warnings.
    RecordingMessageSink sink_;
};

}  // namespace

TEST(SkinIni, AbsentKeysKeepTheirDefaults) {
    const SkinLayout skin = FromIni("[mainwindow]\nwidth=300\n");
    SkinLayout expected;
    expected.mainWidth = 300;
    EXPECT_EQ(skin, expected);
}

TEST(SkinIni, ReadsEveryKindOfValue) {
    // Section names match without regard to case, and a number stops at its first non-digit, so
    // 12abc reads as 12. Colour parts keep the low byte: 300 − 256 = 44.
    const SkinLayout skin = FromIni(
        "[MainWindow]\n"
        "textcolorR=300\n"          // byte: 300 keeps its low 8 bits
        "playleft=-4\nplaybottom=12abc\n"
        "infofontsize=20\nmusicinfofontsize=8\ninforight=200\n"
        "[listwindow]\n"
        "scrolldownbottom=50\n"     // not the key's name: ignored
        "listtop=21\nlistbottom=30\nlistfontsize=10\n"
        "scrollbartop=90\nscrollbarbottom=80\n"
        "listselectcolorG=7\n");
    EXPECT_EQ(skin.textcolor, (SkinColor{44, 225, 30}));
    // The first and last fields come from playleft and playbottom; the middle two, 85 and 71, keep
    // their built-in values.
    EXPECT_EQ(skin.play, (SkinRect{-4, 85, 71, 12}));
    EXPECT_EQ(skin.scrolldown.bottom, 119);
    // The key the reader knows is spelled scrolldpwnbottom, so the key in the text above leaves
    // the built-in 119.
    EXPECT_EQ(FromIni("[listwindow]\nscrolldpwnbottom=50\n").scrolldown.bottom, 50);
    EXPECT_EQ(skin.listselectcolor, (SkinColor{100, 7, 100}));
    // Derived values.
    EXPECT_EQ(skin.textStripWidth, 269);   // musicinfo line is the wider one
    EXPECT_EQ(skin.textStripHeight, 22);
    EXPECT_EQ(skin.linePitch, 12);
    // The list area counts both end rows, 30 − 21 + 1 = 10, and font size 10 gives a 12-pixel
    // pitch, so 10 / 12 = 0 lines.
    EXPECT_EQ(skin.visibleLines, 0);       // 10 px of list area for a 12 px line
    EXPECT_EQ(skin.trackLength, 0);        // reversed track
}

TEST(SkinIni, ValuesNoScreenCanShowKeepTheBuiltInValue) {
    struct Case {
        const char* ini;
        void (*expect)(SkinLayout&);  // applies the values that are taken
    };
    // Each case pairs ini text with a function that applies to a default layout only the values
    // the reader should accept; every other key in the text must be rejected and keep its built-in
    // value.
    const Case cases[] = {
        // Sizes: 0..16384.
        {"[mainwindow]\nwidth=2147483647\nheight=2147483647\n", [](SkinLayout&) {}},
        {"[listwindow]\nwidth=16385\nheight=-1\n", [](SkinLayout&) {}},
        {"[mainwindow]\nwidth=-2147483648\n", [](SkinLayout&) {}},
        {"[mainwindow]\nwidth=16384\nheight=0\n", [](SkinLayout& s) { s.mainWidth = 16384; s.mainHeight = 0; }},
        {"[listwindow]\nwidth=16384\nheight=16384\n",
         [](SkinLayout& s) { s.listWidth = 16384; s.listHeight = 16384; }},
        // Coordinates: -16384..16384, each key on its own.
        {"[listwindow]\ntotalinfoleft=2147483647\ntotalinfotop=-2147483648\n", [](SkinLayout&) {}},
        {"[listwindow]\ntotalinfoleft=-16384\ntotalinfotop=16385\n",
         [](SkinLayout& s) { s.totalinfoleft = -16384; }},
        {"[mainwindow]\ninfoleft=-2147483648\ninforight=2147483647\nmusicinforight=16384\n",
         [](SkinLayout& s) { s.musicinforight = 16384; }},
        {"[mainwindow]\nplayleft=99999999999\nplayright=-16385\nplaytop=-16384\n",
         [](SkinLayout& s) { s.play.top = -16384; }},
        {"[listwindow]\nlisttop=-2147483648\nlistbottom=2147483647\nscrollbartop=-99999\n"
         "scrolldpwnbottom=16385\n",
         [](SkinLayout&) {}},
        {"[listwindow]\nlisttop=-16384\nlistbottom=16384\nscrollbartop=-16384\nscrollbarbottom=16384\n",
         [](SkinLayout& s) {
             s.list.top = -16384;
             s.list.bottom = 16384;
             s.scrollbar.top = -16384;
             s.scrollbar.bottom = 16384;
         }},
    };
    for (const Case& c : cases) {
        SkinLayout expected;
        c.expect(expected);
        // The raw fields were changed after construction, so derived values must be recomputed or
        // the comparison would use those of the built-in list and bars.
        expected.ComputeDerived();
        EXPECT_EQ(FromIni(c.ini), expected) << c.ini;
    }
    // The largest values give derived values without overflow.
    const SkinLayout wide = FromIni(
        "[mainwindow]\ninfoleft=-16384\ninforight=16384\n"
        "[listwindow]\nlisttop=-16384\nlistbottom=16384\nlistfontsize=0\n"
        "scrollbartop=-16384\nscrollbarbottom=16384\n");
    // Worked through: 16384 − (−16384) = 32768 for the strip; the list and track both span 32769
    // rows with ends included, and font size 0 gives a 2-pixel pitch, so 16384 lines, whose low
    // byte is 0.
    EXPECT_EQ(wide.textStripWidth, 32768);
    EXPECT_EQ(wide.visibleLines, static_cast<uint8_t>(32769 / 2));
    EXPECT_EQ(wide.trackLength, 32769);
}

TEST(SkinIni, BuiltInDerivedValues) {
    const SkinLayout skin;
    EXPECT_EQ(skin.textStripWidth, 269);
    EXPECT_EQ(skin.visibleLines, 8);
    EXPECT_EQ(skin.trackLength, 67);
    EXPECT_EQ(FromIni(""), skin);
}

TEST_F(SkinFolderTest, MissingFilesFallBackSilentlyToTheBuiltInSkin) {
    MakeSkin("nolist", "[mainwindow]\nwidth=300\n", true, false);
    MakeSkin("nomain", "[mainwindow]\nwidth=300\n", false, true);
    fs::create_directories(data_ / "skin" / "noini");
    for (const char* name : {"nolist", "nomain", "noini", "absent"}) {
        // The layout starts at width 50 so that a fallback must overwrite it, not just leave it as
        // it was.
        SkinLayout skin = FromIni("[mainwindow]\nwidth=50\n");
        std::string skinName = name;
        LoadSkin(skin, skinName, data_.string(), sink_);
        EXPECT_EQ(skinName, kDefaultSkinName) << name;
        EXPECT_EQ(skin, SkinLayout{}) << name;
    }
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(SkinFolderTest, TheDefaultNameNeverReadsAFolder) {
    MakeSkin(kDefaultSkinName, "[mainwindow]\nwidth=300\n");
    SkinLayout skin;
    std::string name = kDefaultSkinName;
    LoadSkin(skin, name, data_.string(), sink_);
    // 280 is the built-in width; the folder's 300 is not read.
    EXPECT_EQ(skin.mainWidth, 280);
}

TEST_F(SkinFolderTest, ReadsTheSkinAndWarnsOnceForEachCheck) {
    struct Case {
        const char* ini;
        std::vector<std::string> warnings;
    };
    const std::string tooSmall = "ウインドウのサイズ設定が小さすぎます";
    const std::string noLine = "リスト内容が表示できません\nリストのフォントサイズを小さくしてください";
    const Case cases[] = {
        {"[mainwindow]\nwidth=300\n", {}},
        {"[mainwindow]\nwidth=5\n[listwindow]\nheight=5\n", {tooSmall}},
        {"[listwindow]\nlisttop=21\nlistbottom=30\n", {noLine}},
        {"[listwindow]\nlisttop=21\nlistbottom=33\n", {}},  // exactly one line pitch
        {"[mainwindow]\nheight=9\n[listwindow]\nlistbottom=22\n", {tooSmall, noLine}},
    };
    for (const Case& c : cases) {
        // The sink is shared by every case, so earlier warnings are dropped first.
        sink_.messages.clear();
        MakeSkin("mine", c.ini);
        SkinLayout skin;
        std::string name = "mine";
        LoadSkin(skin, name, data_.string(), sink_);
        EXPECT_EQ(name, "mine");
        // A layout that draws a warning is kept as read rather than replaced by the built-in one.
        EXPECT_EQ(skin, FromIni(c.ini)) << c.ini;  // values stay as read
        ASSERT_EQ(sink_.messages.size(), c.warnings.size()) << c.ini;
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(sink_.messages[i].text, c.warnings[i]);
            EXPECT_EQ(sink_.messages[i].title, kTitleProgram);
            EXPECT_EQ(sink_.messages[i].icon, MsgIcon::Warning);
        }
    }
}

TEST_F(SkinFolderTest, ExtremeValuesLoadSilently) {
    // Every value here is out of range, so each keeps its built-in value, nothing is left to warn
    // about, and the folder name stays chosen.
    MakeSkin("huge",
             "[mainwindow]\nwidth=2147483647\nheight=-5\ninfoleft=-2147483648\n"
             "[listwindow]\nwidth=99999999999\nheight=16385\ntotalinfoleft=2147483647\n"
             "listtop=2147483647\nlistbottom=-2147483648\n");
    SkinLayout skin;
    std::string name = "huge";
    LoadSkin(skin, name, data_.string(), sink_);
    EXPECT_EQ(name, "huge");
    EXPECT_EQ(skin, SkinLayout{});
    EXPECT_TRUE(sink_.messages.empty());
}

TEST(SkinIni, ShippedSkinIsComplete) {
    // REDOZ_SOURCE_DIR comes from the build; the test reads the skin shipped with the sources, not
    // a temporary copy.
    const fs::path dir = fs::path(REDOZ_SOURCE_DIR) / "resources" / "skin" / "yozora";
    for (const char* file : {"skin.ini", "main.bmp", "list.bmp", "icon.ico"}) {
        EXPECT_TRUE(fs::exists(dir / file)) << file;
    }
    const SkinLayout skin = ReadSkinIni(IniFile::Load(dir / "skin.ini"));
    EXPECT_EQ(skin.mainWidth, 320);
    EXPECT_EQ(skin.scrolldown.bottom, 177);
    EXPECT_GE(skin.visibleLines, 10);
}
