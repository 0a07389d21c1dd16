// The list information, format list and seek texts of the small dialog.
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "DialogChecks.h"
#include "dialogs/CsubDlg.h"

namespace {

// Worked cases: 2*3600+5*60+9 = 7509 s is shown as 2：05：09 with the total minutes 125：09 in
// brackets, and under an hour no brackets appear. Sizes are KB divided by 1024 and cut to one
// decimal place, not rounded: 1000 gives 0.9, 1048575 gives 1023.9, 524800 gives 512.5. 1572864 KB
// is 1.5 times 1024*1024 and is shown in GB.
TEST(CsubDlg, ListInformationText) {
    struct Case { int32_t count; int64_t seconds; int64_t kb; const char* text; } cases[] = {
        {12, 2 * 3600 + 5 * 60 + 9, 524800,
         "総曲数  12\n\n総時間  2：05：09 (125：09)\n\n総ファイルサイズ  512.5MB (524800KB)"},
        {1, 3599, 1000, "総曲数  1\n\n総時間  59：59\n\n総ファイルサイズ  0.9MB (1000KB)"},
        {1, 3600, 1048575, "総曲数  1\n\n総時間  1：00：00 (60：00)\n\n総ファイルサイズ  1023.9MB (1048575KB)"},
        {3, 0, 1572864, "総曲数  3\n\n総時間  0：00\n\n総ファイルサイズ  1.5GB (1572864KB)"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsubDlg::ListInfoText(c.count, c.seconds, c.kb), c.text);
}

// The seek mode shows the 245 s length as 4：05 with a full-width colon, but the position edit uses
// an ASCII colon: 65 s is "1:05". accept copies the edit's text into positionText. A dialog whose
// mode is left unset shows the list information.
TEST(CsubDlg, ModesSetTitleAndControls) {
    CsubDlg seek;
    seek.mode = CsubDlg::kSeek;
    seek.songLength = 245;
    seek.position = 65;
    seek.Prepare();
    EXPECT_EQ(seek.windowTitle(), QStringLiteral("シーク"));
    EXPECT_EQ(seek.lengthLabel()->text(), QStringLiteral("曲時間  4：05"));
    EXPECT_EQ(seek.positionEdit()->text(), QStringLiteral("1:05"));
    EXPECT_TRUE(seek.infoLabel()->isHidden());
    seek.positionEdit()->setText("2:30");
    seek.accept();
    EXPECT_EQ(seek.positionText, "2:30");

    CsubDlg formats;
    formats.mode = CsubDlg::kFormatList;
    formats.Prepare();
    EXPECT_EQ(formats.windowTitle(), QStringLiteral("曲情報書式一覧"));
    EXPECT_EQ(formats.infoLabel()->text().count('\n'), 3);

    CsubDlg info;
    info.songCount = 2;
    info.Prepare();
    EXPECT_EQ(info.windowTitle(), QStringLiteral("リスト情報"));
    EXPECT_FALSE(info.positionEdit()->isVisibleTo(&info));
    for (const CsubDlg* dlg : {&seek, &formats, &info}) ExpectFixedFrame(*dlg);
}

}  // namespace
