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

SkinLayout FromIni(const std::string& text) { return ReadSkinIni(IniFile::Parse(text)); }

class SkinFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        std::ofstream(dir / "skin.ini") << ini;
        if (main) std::ofstream(dir / "main.bmp") << "BM";
        if (list) std::ofstream(dir / "list.bmp") << "BM";
    }

    fs::path data_;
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
    EXPECT_EQ(skin.play, (SkinRect{-4, 85, 71, 12}));
    EXPECT_EQ(skin.scrolldown.bottom, 119);
    EXPECT_EQ(FromIni("[listwindow]\nscrolldpwnbottom=50\n").scrolldown.bottom, 50);
    EXPECT_EQ(skin.listselectcolor, (SkinColor{100, 7, 100}));
    // Derived values.
    EXPECT_EQ(skin.textStripWidth, 269);   // musicinfo line is the wider one
    EXPECT_EQ(skin.textStripHeight, 22);
    EXPECT_EQ(skin.linePitch, 12);
    EXPECT_EQ(skin.visibleLines, 0);       // 10 px of list area for a 12 px line
    EXPECT_EQ(skin.trackLength, 0);        // reversed track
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
        sink_.messages.clear();
        MakeSkin("mine", c.ini);
        SkinLayout skin;
        std::string name = "mine";
        LoadSkin(skin, name, data_.string(), sink_);
        EXPECT_EQ(name, "mine");
        EXPECT_EQ(skin, FromIni(c.ini)) << c.ini;  // values stay as read
        ASSERT_EQ(sink_.messages.size(), c.warnings.size()) << c.ini;
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(sink_.messages[i].text, c.warnings[i]);
            EXPECT_EQ(sink_.messages[i].title, kTitleProgram);
            EXPECT_EQ(sink_.messages[i].icon, MsgIcon::Warning);
        }
    }
}

TEST(SkinIni, ShippedSkinIsComplete) {
    const fs::path dir = fs::path(REDOZ_SOURCE_DIR) / "resources" / "skin" / "yozora";
    for (const char* file : {"skin.ini", "main.bmp", "list.bmp", "icon.ico"}) {
        EXPECT_TRUE(fs::exists(dir / file)) << file;
    }
    const SkinLayout skin = ReadSkinIni(IniFile::Load(dir / "skin.ini"));
    EXPECT_EQ(skin.mainWidth, 320);
    EXPECT_EQ(skin.scrolldown.bottom, 177);
    EXPECT_GE(skin.visibleLines, 10);
}
