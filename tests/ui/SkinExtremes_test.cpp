// Both skinned windows built from a skin.ini full of values no screen can show: they open
// at the built-in sizes and draw every line without a signed overflow (the sanitizer
// build aborts on one).

#include "UiFixture.h"
#include "platform/IniFile.h"

using namespace uitest;

namespace {

class ExtremeSkin : public Windows {
protected:
    void SetUp() override {
        skin = ReadSkinIni(IniFile::Parse(
            "[mainwindow]\nwidth=2147483647\nheight=2147483647\ninfoleft=-2147483648\ninforight=2147483647\n"
            "seekbarleft=-2147483648\nseekbarright=2147483647\n"
            "[listwindow]\nwidth=2147483647\nheight=2147483647\ntotalinfoleft=2147483647\n"
            "totalinfotop=2147483647\nlisttop=-2147483648\nlistbottom=2147483647\n"
            "scrollbartop=-2147483648\nscrollbarbottom=2147483647\n"));
        Windows::SetUp();
    }
};

}  // namespace

TEST_F(ExtremeSkin, WindowsOpenAtTheBuiltInSizesAndDrawAFullList) {
    EXPECT_EQ(skin, SkinLayout{});
    EXPECT_EQ(player->size(), QSize(280, 120));
    EXPECT_EQ(listView->size(), QSize(280, 140));
    AddSongs(999);
    listView->RefreshList(true);
    // The totals line moved left to fit the window, as with the built-in skin.
    EXPECT_LT(skin.totalinfoleft, 155);
    EXPECT_TRUE(HasColour(listView->backBuffer(), QRect(skin.totalinfoleft, 125, 280 - skin.totalinfoleft - 5, 12),
                          kGreen));
}
