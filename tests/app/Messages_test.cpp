/*
 * These tests check how a Notice becomes the text, title and icon of a message box through
 * NoticeBoxFor, how TitleText words each title, and how JournalNoticesText lists journal notices.
 * Names and counts carried by a notice are placed into the text. Most tests expect the Japanese
 * source texts, so the test that installs the English catalogue through InstallTranslators must
 * remove it again before it ends, or every later test would read English.
 */
#include "app/Messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/Translations.h"

// Without a translator the boxes carry the Japanese source texts exactly.
TEST(NoticeBoxes, EveryNoticeHasItsTextTitleAndIcon) {
    // One row per notice that carries no name: the exact expected text, the title constant and the
    // icon.
    struct Case {
        NoticeId id;
        const char* text;
        MsgTitle title;
        MsgIcon icon;
    };
    const Case cases[] = {
        {NoticeId::ListFull, "総曲数が999曲に達しました、読み込みを終了します", kTitleError, MsgIcon::Information},
        {NoticeId::ListFullBeforeAdding, "999曲までしか読み込めません", kTitleError, MsgIcon::Information},
        {NoticeId::NoMp3InChosenFolder, "1曲もmp3ファイルを読み込めませんでした", kTitleError, MsgIcon::Information},
        {NoticeId::PlaylistNotOpened, "m3uファイルを読み込めませんでした", kTitleError, MsgIcon::Warning},
        {NoticeId::NothingToSave, "１曲も読み込まれていません", kTitleError, MsgIcon::Information},
        {NoticeId::SaveFailed, "m3uファイルを作成できませんでした", kTitleError, MsgIcon::Warning},
        {NoticeId::SaveDone, "m3uファイルを作成しました", kTitleDone, MsgIcon::Information},
        {NoticeId::OpenFailed, "再生できませんでした", kTitleError, MsgIcon::Warning},
        {NoticeId::PlayFailed, "再生に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::StopFailed, "停止に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::PauseFailed, "一時停止に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::SeekFailed, "位置移動に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::PositionFailed, "再生時間取得に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::RestoreFailed, "再生復帰に失敗しました", kTitleError, MsgIcon::Warning},
        {NoticeId::NothingLoaded, "1曲も読み込めませんでした", kTitleError, MsgIcon::Warning},
        {NoticeId::CannotDelete, "ファイル情報を取得できなかったので削除できません", kTitleError, MsgIcon::Warning},
    };
    // The brace-built Notice sets only its id; streaming the id as an int names the failing row in
    // a failure message.
    for (const Case& c : cases) {
        const NoticeBox box = NoticeBoxFor({c.id});
        EXPECT_EQ(box.text.toStdString(), c.text) << int(c.id);
        EXPECT_EQ(box.title, c.title) << int(c.id);
        EXPECT_EQ(box.icon, c.icon) << int(c.id);
    }
    // A notice added to the core without a row would show an empty box.
    for (int id = 0; id <= int(NoticeId::CannotDelete); ++id)
        EXPECT_FALSE(NoticeBoxFor({NoticeId(id)}).text.isEmpty()) << id;
}

TEST(NoticeBoxes, FolderAndFailureNoticesShowTheirNames) {
    // The folder name keeps its "%1", so the name is inserted once and is not read again as a
    // placeholder.
    EXPECT_EQ(NoticeBoxFor({NoticeId::NoMp3BelowFolder, "/m/ド%1"}).text.toStdString(),
              "\"/m/ド%1\"フォルダ以下にmp3ファイルがありません");
    const NoticeBox favorite = NoticeBoxFor({NoticeId::NoMp3InFolder, "/fav"});
    EXPECT_EQ(favorite.text.toStdString(), "\"/fav\"フォルダにmp3ファイルがありません");
    EXPECT_EQ(favorite.icon, MsgIcon::Information);

    // A NotLoaded notice lists its file names one per line under the heading; the empty name in
    // the middle gives an empty line, hence "\n\n".
    Notice failed{NoticeId::NotLoaded};
    failed.names = {"a.mp3", "", "c.mp3"};
    const NoticeBox few = NoticeBoxFor(failed);
    EXPECT_EQ(few.text.toStdString(), "読み込めなかったファイルがあります\na.mp3\n\nc.mp3");
    EXPECT_EQ(few.title, kTitleError);
    EXPECT_EQ(few.icon, MsgIcon::Warning);
    // A nonzero `more` adds a closing line with that count, written as plain digits with no
    // grouping.
    failed.more = 99950;
    EXPECT_EQ(NoticeBoxFor(failed).text.toStdString(), "読み込めなかったファイルがあります\na.mp3\n\nc.mp3\n…ほか99950件");
}

// Each title constant maps to its own words; kTitleProgram gives the program's name.
TEST(NoticeBoxes, TitlesAreTheProgramsWords) {
    EXPECT_EQ(TitleText(kTitleError).toStdString(), "エラー");
    EXPECT_EQ(TitleText(kTitleConfirm).toStdString(), "確認");
    EXPECT_EQ(TitleText(kTitleDone).toStdString(), "完了");
    EXPECT_EQ(TitleText(kTitleProgram).toStdString(), "redoz3uduruv");
}

// In English the same notices read in English, names and counts put in their places.
TEST(NoticeBoxes, EnglishCatalogueTranslatesNoticesAndTitles) {
    // Installs the catalogue on the running application; RemoveTranslators below is needed to
    // restore the source texts that later tests expect, and the last check proves they are back.
    ASSERT_TRUE(InstallTranslators(*QCoreApplication::instance(), UiLanguage::English));
    Notice failed{NoticeId::NotLoaded};
    failed.names = {"a.mp3"};
    failed.more = 3;
    EXPECT_EQ(NoticeBoxFor(failed).text.toStdString(), "Some files could not be loaded:\na.mp3\n… and 3 more");
    EXPECT_EQ(NoticeBoxFor({NoticeId::NoMp3InFolder, "/fav"}).text.toStdString(), "There are no MP3 files in \"/fav\".");
    EXPECT_EQ(NoticeBoxFor({NoticeId::NothingLoaded}).text.toStdString(), "No song could be loaded.");
    EXPECT_EQ(TitleText(kTitleError).toStdString(), "Error");
    RemoveTranslators();
    EXPECT_EQ(TitleText(kTitleError).toStdString(), "エラー");
}

// What the undo journals' replay left alone: one paragraph per journal with its paths (a "%2"
// within a path stays as it is), at most ten, then how many more.
TEST(NoticeBoxes, JournalNoticesNameTheJournalAndItsFile) {
    using Kind = safefile::JournalNotice::Kind;
    // ForeignTarget names both the journal and its target file; UnsafeFolder has an empty target
    // and names only the folder. Paragraphs are separated by a blank line.
    std::vector<safefile::JournalNotice> notices = {
        {Kind::ForeignTarget, "/s/j%2.journal", "/m/song.mp3"},
        {Kind::UnsafeFolder, "/s/journal", ""},
    };
    EXPECT_EQ(JournalNoticesText(notices).toStdString(),
              "\"/m/song.mp3\" は他のユーザーのファイルなので、途中で止まった書き込みを元に戻しませんでした\n"
              "（取り消し記録 \"/s/j%2.journal\"）\n\n"
              "書き込みの取り消し記録のフォルダ \"/s/journal\" は、他のユーザーのもの、他のユーザーが書き込めるもの、"
              "またはリンクです\nその中の記録は使いません");
    // Twelve notices: ten are listed, so the journal path appears ten times, and the closing count
    // is 12 − 10 = 2.
    notices.assign(12, {Kind::TargetMissing, "/s/1.journal", "/m/a.mp3"});
    const QString many = JournalNoticesText(notices);
    EXPECT_EQ(many.count(QStringLiteral("/s/1.journal")), 10);
    EXPECT_TRUE(many.endsWith(QStringLiteral("\n\n…ほか2件")));
}
