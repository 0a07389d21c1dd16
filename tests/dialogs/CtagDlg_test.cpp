// The tag editor on real files: loading, editing both pages, "更新", continuous editing,
// renaming, the playing song, backups, read-only tags, genre.txt and Enter in a page.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "DialogChecks.h"
#include "TagEditorFixture.h"
#include "dialogs/Cv1tagDlg.h"
#include "dialogs/Cv2tagDlg.h"
#include "dialogs/GenreList.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Convert.h"

namespace fs = std::filesystem;

namespace {

// The tag is read back by an independent reader, python3's mutagen module. It prints six frames in
// a fixed order joined by '|', and an empty field still leaves its separator in place.
std::string Mutagen(const std::string& path) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, mutagen.id3 as m; t = m.ID3(sys.argv[1]); "
        "print('|'.join(str(t.get(k)) for k in ['TIT2','TPE1','TALB','TCON','TRCK','TCOM']))\" '" + path + "'";
    // All of the child's standard output is read until fread returns 0. The trailing newline that
    // print adds is then removed so the result can be compared directly.
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Both pages of an untagged file are filled in and "更新" is pressed. The dialog then closes as
// accepted and both tags are read back, by the program's own reader and by mutagen.
TEST_F(TagEditorTest, EditBothPagesAndUpdateWritesBothTags) {
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    ASSERT_FALSE(dlg->closed());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ファイル情報"));
    EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("a"));
    // cbr128.mp3 carries no tag, so the ID3v1 present box starts unticked.
    EXPECT_FALSE(dlg->v1Page()->present->isChecked());
    // The artist boxes hold artist.txt sorted without regard to case.
    ASSERT_EQ(dlg->v1Page()->artist->count(), 3);
    EXPECT_EQ(dlg->v1Page()->artist->itemText(0), QStringLiteral("alpha"));

    Cv1tagDlg* v1 = dlg->v1Page();
    v1->SetPresent(1);
    v1->SetTitle("題名");
    v1->SetArtist("Artist1");
    v1->SetTrack(3);
    v1->genre->setCurrentIndex(1);  // Rock
    Cv2tagDlg* v2 = dlg->v2Page();
    v2->SetPresent(1);
    v2->SetField(Cv2tagDlg::kFocusTitle, "長いタイトル v2");
    v2->SetField(Cv2tagDlg::kFocusArtist, "Artist2");
    v2->SetField(Cv2tagDlg::kFocusTrack, "3/9");
    v2->SetField(Cv2tagDlg::kFocusComposer, "作曲者");
    v2->genre->setCurrentIndex(2);  // Pop
    v2->writeMode->setCurrentIndex(4);  // v2.4(UTF-8): readable by any tag reader
    dlg->UpdateTags();

    EXPECT_TRUE(dlg->closed());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const CMp3Info info = Read(path);
    EXPECT_EQ(info.v1Title, "題名");
    EXPECT_EQ(info.v1Artist, "Artist1");
    EXPECT_EQ(info.v1Track, 3);
    // 17 is the code of the "(17)Rock" entry at index 1 of genre.txt. The ID3v2 genre is stored as
    // the full entry "(13)Pop", and mutagen reads it as Pop.
    EXPECT_EQ(info.v1Genre, 17);
    EXPECT_EQ(info.v2Title, "長いタイトル v2");
    EXPECT_EQ(info.v2Genre, "(13)Pop");
    EXPECT_EQ(Mutagen(path), "長いタイトル v2|Artist2||Pop|3/9|作曲者");
    // The name edit still holds the file's own stem "a", so no rename question is asked and no
    // message appears.
    EXPECT_EQ(Texts(), std::vector<std::string>{});  // name unchanged: no rename question
    // The song's list text is rebuilt from the new ID3v2 artist and title.
    EXPECT_NE(list.songTexts[0].find("Artist2 - 長いタイトル v2"), std::string::npos) << list.songTexts[0];
    // backup 1 (the default): a copy before the ID3v2 write, taken from the untagged file.
    ASSERT_TRUE(fs::exists(root / "data" / "backup.mp3"));
    // The backup has the size of the untagged source, which shows it was copied before the ID3v2
    // tag was added.
    EXPECT_EQ(fs::file_size(root / "data" / "backup.mp3"),
              fs::file_size(fs::path(REDOZ_TESTDATA_DIR) / "mp3" / "cbr128.mp3"));
}

// Return inside a page and in the name edit must not write. Return in the path edit presses "更新".
// Because only ID3v1 changed, no backup file is made.
TEST_F(TagEditorTest, Id3v1OnlyChangeMakesNoBackupAndEnterInAPageNeverWrites) {
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    dlg->show();
    dlg->v1Page()->SetPresent(1);
    dlg->v1Page()->SetTitle("x");
    QTest::keyClick(dlg->v1Page()->title, Qt::Key_Return);
    EXPECT_FALSE(dlg->closed());
    // hasV1 is still 0, so Return in the title edit wrote nothing.
    EXPECT_EQ(Read(path).hasV1, 0);
    QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);  // swallowed
    EXPECT_FALSE(dlg->closed());
    QTest::keyClick(dlg->pathEdit(), Qt::Key_Return);  // presses "更新"
    EXPECT_TRUE(dlg->closed());
    EXPECT_EQ(Read(path).v1Title, "x");
    EXPECT_FALSE(fs::exists(root / "data" / "backup.mp3"));
}

TEST_F(TagEditorTest, UncheckedPresentBoxAsksBeforeDeleting) {
    // Each case gives the answer to the delete question. Cancel keeps the ID3v2 tag and makes no
    // backup. Ok deletes the tag and makes the backup first.
    struct Case { MsgAnswer answer; bool v2Kept; bool backup; } cases[] = {
        {MsgAnswer::Cancel, true, false},
        {MsgAnswer::Ok, false, true},
    };
    for (const Case& c : cases) {
        // The backup, the list and the sink are reset for each case, so each check sees only this
        // case's effects.
        fs::remove(root / "data" / "backup.mp3");
        list.Clear();
        const std::string path = AddSong("mutagen_v23.mp3", "tagged.mp3");
        AddSong("cbr128.mp3", "plain.mp3");
        messages.messages.clear();
        // The queued answer is consumed by the single question that UpdateTags asks.
        messages.answers = {c.answer};
        auto dlg = Open(0);
        ASSERT_TRUE(dlg->v2Page()->present->isChecked());
        dlg->v2Page()->SetPresent(0);
        // The name is set to the file's current stem, so no rename question is added to the
        // expected message list.
        dlg->nameEdit()->setText("tagged");
        dlg->UpdateTags();
        EXPECT_EQ(Texts(), std::vector<std::string>{"ID3v2タグを削除しますか？"});
        EXPECT_EQ(Read(path).hasV2, c.v2Kept ? 1 : 0);
        EXPECT_EQ(fs::exists(root / "data" / "backup.mp3"), c.backup);
    }
    // A file without a tag and an unchecked box is left alone.
    messages.messages.clear();
    // Index 1 is plain.mp3, which has no tag. An unticked box there means nothing to delete, so no
    // question is asked.
    auto dlg = Open(1);
    dlg->UpdateTags();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

// Four untagged copies are opened in continuous mode, which the title shows as position/count.
TEST_F(TagEditorTest, ContinuousModeHoldsTitleAndCountsTracks) {
    std::vector<std::string> paths;
    for (const char* n : {"1.mp3", "2.mp3", "3.mp3", "4.mp3"}) paths.push_back(AddSong("cbr128.mp3", n));
    auto dlg = Open(0, true);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ID3タグ連続編集　1/4"));
    dlg->v1Page()->SetPresent(1);
    dlg->v1Page()->SetTitle("Held");
    dlg->v1Page()->hold[Cv1tagDlg::kHoldTitle]->setChecked(true);
    dlg->autoTrack()->setChecked(true);
    dlg->OnAutoTrackClicked(true);  // track 0 → counter 1
    EXPECT_EQ(dlg->v1Page()->Track(), 1);
    // Each update writes the current file and moves on. With auto-track the counter goes 1, 2, 3
    // for the three written files and shows 4 on the fourth.
    for (int i = 0; i < 3; ++i) dlg->UpdateTags();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ID3タグ連続編集　4/4"));
    EXPECT_EQ(dlg->v1Page()->Track(), 4);
    // The ID3v2 track field follows the counter as plain text, without a total.
    EXPECT_EQ(dlg->v2Page()->Field(Cv2tagDlg::kFocusTrack), "4");
    // The held title keeps the ID3v1 tag marked present on the next, untagged file.
    EXPECT_TRUE(dlg->v1Page()->present->isChecked());  // hold rule
    for (int i = 0; i < 3; ++i) {
        const CMp3Info info = Read(paths[static_cast<size_t>(i)]);
        EXPECT_EQ(info.v1Title, "Held");
        EXPECT_EQ(info.v1Track, i + 1);
    }
    dlg->PreviousFile();  // going back switches auto-track off
    EXPECT_FALSE(dlg->autoTrack()->isChecked());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ID3タグ連続編集　3/4"));
    // OnNext moves from 3/4 to the last file, and the cancel button there closes the dialog.
    dlg->OnNext();
    dlg->OnCancelButton();  // past the last song: closes
    EXPECT_TRUE(dlg->closed());
}

// WriteId3v1 stores genre 200 directly, bypassing the dialog. That code has no entry in genre.txt,
// so the dialog must show it as an extra item.
TEST_F(TagEditorTest, ExtraGenreItemAndHeldTitleAcrossFiles) {
    const std::string first = AddSong("cbr128.mp3", "1.mp3");
    AddSong("cbr128.mp3", "2.mp3");
    CMp3Info tagged;
    tagged.path = first;
    tagged.v1Title = "First";
    tagged.v1Genre = 200;  // not in genre.txt
    ASSERT_EQ(WriteId3v1(tagged, false), Id3v1WriteResult::Ok);

    auto dlg = Open(0, true);
    QComboBox* genre = dlg->v1Page()->genre;
    const int listed = static_cast<int>(dlg->genreCodes().size());
    // The extra item is added after the listed genres and is the one selected.
    ASSERT_EQ(genre->count(), listed + 1);
    EXPECT_EQ(genre->currentText(), QStringLiteral("(200)"));
    dlg->v1Page()->hold[Cv1tagDlg::kHoldTitle]->setChecked(true);
    dlg->OnNext();
    EXPECT_EQ(genre->count(), listed);  // the extra item goes with its file
    // The held title is carried to the second file, which has no tag of its own. The held value
    // makes the ID3v1 tag present there, while the ID3v2 page stays absent.
    EXPECT_EQ(dlg->v1Page()->Title(), "First");
    EXPECT_TRUE(dlg->v1Page()->present->isChecked());  // held values make the tag present
    EXPECT_FALSE(dlg->v2Page()->present->isChecked());
}

// Worked case: "%1tr3" is the ID3v1 track padded to three digits, so 7 gives "007" and the name is
// "007 - Song". The extension is kept with its original case. "AC/DC" contains '/', so the
// question is asked and then the rename is refused with the list of forbidden characters. An empty
// name or an empty field is refused without a question.
TEST_F(TagEditorTest, RenameFromPattern) {
    struct Case {
        const char* file; const char* title; const char* artist; int track; const char* pattern;
        const char* expectedName; std::vector<std::string> messages;
    } cases[] = {
        {"a.mp3", "Song", "X", 7, "%1tr3 - %1ti", "007 - Song.mp3",
         {"ファイル名を変更しますか？\n変更前: a.mp3\n変更後: 007 - Song.mp3", "ファイル名を編集しました"}},
        {"b.MP3", "Song", "X", 7, "%1tr3 - %1ti", "007 - Song.MP3",
         {"ファイル名を変更しますか？\n変更前: b.MP3\n変更後: 007 - Song.MP3", "ファイル名を編集しました"}},
        {"c.mp3", "T", "AC/DC", 1, "%1ar", "c.mp3",
         {"ファイル名を変更しますか？\n変更前: c.mp3\n変更後: AC/DC.mp3",
          "ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |"}},
        // A field the pattern names is empty (no ID3v1 tag, so no track either): refused.
        {"e.mp3", "", "A", 0, "%1tr3 - %1ti", "e.mp3",
         {"パターンの次の項目が空なので、ファイル名を変更しません: %1ti (ID3v1 タイトル), %1tr (ID3v1 トラック)"}},
        {"d.mp3", "T", "A", 1, "", "d.mp3", {"ファイル名が入力されていないので変更しません"}},
    };
    // The music folder is rebuilt for each case, so a file renamed in an earlier case cannot
    // collide with this one.
    for (const Case& c : cases) {
        fs::remove_all(root / "music");
        fs::create_directories(root / "music");
        list.Clear();
        AddSong("cbr128.mp3", c.file);
        messages.messages.clear();
        auto dlg = Open(0);
        dlg->v1Page()->SetPresent(1);
        dlg->v1Page()->SetTitle(c.title);
        dlg->v1Page()->SetArtist(c.artist);
        dlg->v1Page()->SetTrack(c.track);
        dlg->nameEdit()->setText(QString::fromUtf8(c.pattern));
        dlg->UpdateTags();
        // In the refused cases the expected name is the original one, so this also checks that the
        // file stayed where it was.
        EXPECT_TRUE(fs::exists(root / "music" / c.expectedName)) << c.pattern;
        EXPECT_EQ(list.songPaths[0], (root / "music" / c.expectedName).string());
        EXPECT_EQ(Texts(), c.messages) << c.pattern;
        EXPECT_EQ(dlg->nameEdit()->text(), QString::fromUtf8(c.pattern));  // the pattern stays
    }
}

// The song being edited is playing or paused at 83000 ms. After the write it must be played again
// from that position and left in the same play state.
TEST_F(TagEditorTest, WritingThePlayingSongResumesIt) {
    struct Case { uint8_t state; uint64_t positionMs; bool paused; } cases[] = {
        {PlaybackController::kPlaying, 83000, false},
        {PlaybackController::kPaused, 83000, true},
    };
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    for (const Case& c : cases) {
        // PlayIndex returns 0 on success here. The pause toggle is applied only for the paused
        // case, before the dialog opens.
        ASSERT_EQ(player.PlayIndex(0), 0);
        engine->positionMs = c.positionMs;
        if (c.state == PlaybackController::kPaused) player.PauseToggle();
        ASSERT_EQ(player.playState, c.state);
        // playedFrom is cleared first, so its last entry shows the resume that happened during
        // this update.
        engine->playedFrom.clear();
        auto dlg = Open(0, false, 1);
        dlg->v2Page()->SetPresent(1);
        dlg->v2Page()->SetField(Cv2tagDlg::kFocusTitle, "Playing");
        dlg->UpdateTags();
        EXPECT_EQ(Read(path).v2Title, "Playing");
        EXPECT_EQ(player.playState, c.state);
        EXPECT_EQ(engine->paused, c.paused);
        ASSERT_FALSE(engine->playedFrom.empty());
        EXPECT_EQ(engine->playedFrom.back(), c.positionMs);
    }
}

// A tag whose frame flags cannot be kept is read only: ticked, nothing is written; unticked,
// the editor asks and deletes it (deleting is always possible).
TEST_F(TagEditorTest, UnsupportedFlagsKeepId3v2ReadOnlyButDeletable) {
    // An ID3v2.3 tag whose TIT2 frame carries the "read only" status flag.
    const std::string path = (root / "music" / "flags.mp3").string();
    // The file is built by hand: a version-3 tag header, a one-byte size, then a single TIT2 frame
    // and the cbr128 audio. The frame is 4+4+2+4 = 14 bytes, so its length fits in the last size
    // byte, and the other size bytes stay zero.
    std::ifstream in(fs::path(REDOZ_TESTDATA_DIR) / "mp3" / "cbr128.mp3", std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), {});
    const std::string frame = std::string("TIT2") + std::string("\0\0\0\4", 4) + std::string("\x20\0", 2) +
                              std::string("\0abc", 4);
    const std::string tag = std::string("ID3\3\0\0", 6) + std::string("\0\0\0", 3) + char(frame.size()) + frame;
    std::ofstream(path, std::ios::binary) << tag << audio;
    std::string failures;
    list.AddPath(path, failures);

    auto dlg = Open(0);
    ASSERT_FALSE(dlg->closed());
    // The notice is shown when the dialog opens, and it greys out the ID3v2 fields.
    EXPECT_EQ(Texts(), std::vector<std::string>{"未対応のフラグが設定されています\nID3v2タグの編集は行えません"});
    EXPECT_TRUE(dlg->v2Page()->present->isChecked());
    EXPECT_FALSE(dlg->v2Page()->title->isEnabled());
    dlg->nameEdit()->setText("flags");
    dlg->UpdateTags();
    std::ifstream after(path, std::ios::binary);
    // With the box still ticked, "更新" leaves every byte of the file unchanged.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), tag + audio);

    messages.messages.clear();
    messages.answers = {MsgAnswer::Ok};
    // The notice is shown again on this second open. Clearing the sink after Open leaves only the
    // delete question to check.
    dlg = Open(0);
    messages.messages.clear();
    dlg->v2Page()->SetPresent(0);
    dlg->nameEdit()->setText("flags");
    dlg->UpdateTags();
    EXPECT_EQ(Texts(), std::vector<std::string>{"ID3v2タグを削除しますか？"});
    EXPECT_EQ(Read(path).hasV2, 0);
}

// A v2.2 tag can be edited: the editor asks, then replaces it by a tag of the write mode
// carrying its texts; answered "cancel", the file is left as it was.
TEST_F(TagEditorTest, V22TagIsReplacedAfterAsking) {
    // The v2.2 file is edited twice. With Cancel its bytes must not change. With Ok the tag is
    // rewritten in the write mode while its title and artist are kept.
    const std::string path = AddSong("v22.mp3", "v22.mp3");
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    const CMp3Info original = Read(path);
    // unicode=1 selects the "v2.3(UTF-16)" write mode, as the write-mode test below shows, so the
    // replaced tag reads back as version 3.
    settings.unicode = 1;
    for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        auto dlg = Open(0);
        ASSERT_FALSE(dlg->closed());
        messages.messages.clear();
        messages.answers = {answer};
        ASSERT_TRUE(dlg->v2Page()->title->isEnabled());
        dlg->v2Page()->SetField(Cv2tagDlg::kFocusYear, "2001");
        dlg->nameEdit()->setText("v22");
        dlg->UpdateTags();
        ASSERT_EQ(Texts().size(), 1u);
        const CMp3Info now = Read(path);
        if (answer == MsgAnswer::Cancel) {
            std::ifstream again(path, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
        } else {
            EXPECT_EQ(now.v2Version, 3);
            EXPECT_EQ(now.v2Year, "2001");
            EXPECT_EQ(now.v2Title, original.v2Title);
            EXPECT_EQ(now.v2Artist, original.v2Artist);
        }
    }
}

// A v2.2 tag whose size reaches into the audio right after its frames cannot be replaced
// without losing what the frame walk cannot pass: the editor does not ask, the update refuses
// and says why, and the file is left as it was.
TEST_F(TagEditorTest, V22TagThatCannotBeReplacedIsRefusedWithTheReason) {
    // The two frames are 12 and 13 bytes, 25 in all, but the declared size is 25+1000 = 1025. The
    // tag therefore claims 1000 bytes of what follows. The size is written as four 7-bit groups:
    // 1025 gives 0, 0, 8, 1.
    const std::string frames = std::string("TT2\0\0\x06\0Title", 12) + std::string("TP1\0\0\x07\0Artist", 13);
    const size_t size = frames.size() + 1000;
    // The audio is thirty copies of a 417-byte block beginning with the given four bytes. It
    // follows the frames at once, so the declared tag spans part of the audio.
    std::string audioFrame(417, '\x11');
    audioFrame.replace(0, 4, "\xFF\xFB\x90\x44");
    std::string before = std::string("ID3\x02\0\0", 6);
    for (int shift : {21, 14, 7, 0}) before += char((size >> shift) & 0x7F);
    before += frames;
    for (int i = 0; i < 30; ++i) before += audioFrame;
    const std::string path = (root / "music" / "v22_into_audio.mp3").string();
    std::ofstream(path, std::ios::binary) << before;
    std::string failures;
    list.AddPath(path, failures);
    ASSERT_EQ(Read(path).v2Version, 2);

    auto dlg = Open(0);
    messages.messages.clear();
    // Ok is queued but no question is expected. The one message is the refusal, which must name
    // the frames that cannot be read.
    messages.answers = {MsgAnswer::Ok};
    dlg->v2Page()->SetField(Cv2tagDlg::kFocusYear, "2001");
    dlg->UpdateTags();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("読み取れないフレーム"), std::string::npos) << Texts()[0];
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}) == before);
}

// Replacing an old iTunes v2.2 tag keeps its cover, lyrics and every other frame; the question
// says so, and no empty frame is added.
TEST_F(TagEditorTest, V22ReplacementKeepsEveryFrame) {
    // The iTunes v2.2 fixture carries cover, lyrics and many other frames. After replacement every
    // one must still be there, and the question must say that all frames are carried over.
    const std::string path = AddSong("../legacy/v22_itunes.mp3", "itunes22.mp3");
    auto dlg = Open(0);
    messages.messages.clear();
    messages.answers = {MsgAnswer::Ok};
    dlg->v2Page()->SetField(Cv2tagDlg::kFocusYear, "1996");
    dlg->UpdateTags();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find("すべて引き継がれます"), std::string::npos) << Texts()[0];
    const auto frames = id3v2convert::ReadTagFrames(path);
    ASSERT_TRUE(frames);
    std::vector<std::string> ids;
    // Each frame payload must be longer than one byte, so no frame was added with empty content.
    for (const auto& [id, payload] : *frames) {
        ids.push_back(id);
        EXPECT_GT(payload.size(), 1u) << id;  // no empty frame
    }
    for (const char* id : {"APIC", "USLT", "TPE2", "TPOS", "TCMP", "TBPM", "TIT1", "TSOP", "UFID", "POPM", "RVAD"}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "COMM"), 2);  // iTunNORM kept beside the comment
    EXPECT_EQ(Read(path).v2Year, "1996");
    EXPECT_EQ(Read(path).v2Title, "ロビンソン");
}

// ID3v1 text that no legacy code page holds is never written as '?' without asking; text that
// Windows-1252 holds is written in it.
TEST_F(TagEditorTest, Id3v1TextWithoutLegacyFormAsksFirst) {
    // "東京" has no form in any legacy code page, so the question names the title but not the
    // artist. The title is written only when the answer is Ok.
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    for (MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        auto dlg = Open(0);
        messages.messages.clear();
        messages.answers = {answer};
        dlg->v1Page()->SetPresent(1);
        dlg->v1Page()->SetTitle("Café 東京");
        dlg->v1Page()->SetArtist("Björk");
        dlg->UpdateTags();
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_NE(Texts()[0].find("タイトル"), std::string::npos) << Texts()[0];
        EXPECT_EQ(Texts()[0].find("アーティスト"), std::string::npos) << Texts()[0];
        EXPECT_EQ(Read(path).hasV1, answer == MsgAnswer::Ok ? 1 : 0);
    }
    EXPECT_EQ(Read(path).v1Artist, "Björk");  // Windows-1252 holds all but the title's kanji
    auto dlg = Open(0);
    messages.messages.clear();
    // The second dialog reads the tag just written, so the present box is already ticked. "Café"
    // fits Windows-1252 and is written without a question.
    dlg->v1Page()->SetTitle("Café");
    dlg->UpdateTags();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(Read(path).v1Title, "Café");
    EXPECT_EQ(Read(path).v1Artist, "Björk");
}

// "更新" writes only what was edited: the other frames of a tag written by another program
// (several values, iTunes comments, cover, lyrics) keep their bytes.
TEST_F(TagEditorTest, UpdateWritesOnlyTheEditedField) {
    // The fixture was written by another program with several values, iTunes comments, cover and
    // lyrics. Only the title is edited.
    const fs::path path = root / "music" / "itunes.mp3";
    fs::copy_file(fs::path(REDOZ_TESTDATA_DIR) / "tagupdate" / "mutagen_itunes.mp3", path);
    std::string failures;
    list.AddPath(path.string(), failures);
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    auto dlg = Open(0, false, 1);
    ASSERT_FALSE(dlg->closed());
    EXPECT_EQ(dlg->v2Page()->Field(Cv2tagDlg::kFocusArtist), "歌手A / 歌手B");
    dlg->v2Page()->SetField(Cv2tagDlg::kFocusTitle, "タイトル2");
    dlg->nameEdit()->setText("itunes");
    dlg->UpdateTags();
    std::ifstream again(path, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(again)), {});
    // TIT2 is the first frame: "タイトル" and "タイトル2" differ in their last byte and the
    // frame grows by one byte, taken from the padding; everything else stays where it was.
    ASSERT_EQ(after.size(), before.size());
    // TIT2 starts right after the 10-byte tag header. The title ends after the 10-byte frame
    // header, 1 encoding byte and the 12 UTF-8 bytes of "タイトル", at offset 33. The bytes after it
    // must match the old ones shifted by one.
    const size_t tit2 = 10, titleEnd = tit2 + 10 + 1 + std::string("タイトル").size();
    EXPECT_EQ(after.substr(titleEnd + 1, 400), before.substr(titleEnd, 400));
    const CMp3Info info = Read(path.string());
    EXPECT_EQ(info.v2Title, "タイトル2");
    EXPECT_EQ(info.v2Artist, "歌手A / 歌手B");
    EXPECT_EQ(info.v2Genre, "Rock / J-Pop");
    EXPECT_EQ(info.v2Comment, "ユーザーのコメント");
}

TEST_F(TagEditorTest, BadGenreLineIsSkippedAndNamedOnce) {
    CopyData("genre_bad.txt", "genre.txt");  // line 3 blank, line 4 "Jazz" without a code
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    EXPECT_FALSE(dlg->genreListFailed());
    // Only lines in "name/code" form are kept. The first shown item is the one with code (255),
    // and "Pop" sits at index 2 on both pages.
    EXPECT_EQ(dlg->genreCodes(), (std::vector<std::string>{"(255)", "(17)Rock", "(13)Pop"}));
    EXPECT_EQ(dlg->v1Page()->genre->count(), 3);
    EXPECT_EQ(dlg->v2Page()->genre->itemText(2), QStringLiteral("Pop"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"genre.txt の 4 行目は「表示名/コード」の形ではないため読み飛ばしました"});
    dlg->v1Page()->SetPresent(1);
    dlg->v2Page()->SetPresent(1);
    EXPECT_TRUE(dlg->v1Page()->genre->isEnabled());
    EXPECT_TRUE(dlg->v2Page()->genre->isEnabled());
}

TEST(GenreList, ParsesGoodLinesAndNamesTheBadOnes) {
    struct Case {
        const char* text;
        std::vector<std::string> codes;
        std::vector<int> skipped;
        bool failed;
    };
    const Case cases[] = {
        {"なし/(255)\r\nRock/(17)Rock\r\n", {"(255)", "(17)Rock"}, {}, false},
        {"なし/(255)\n/(17)Rock\nPop\n\nJazz/(8)Jazz", {"(255)", "(8)Jazz"}, {2, 3}, false},
        {"Pop\n", {}, {1}, true},
        {"", {}, {}, true},
    };
    for (const Case& c : cases) {
        const GenreList list = ParseGenreList(c.text);
        EXPECT_EQ(list.codes, c.codes) << c.text;
        EXPECT_EQ(list.displays.size(), list.codes.size()) << c.text;
        EXPECT_EQ(list.skippedLines, c.skipped) << c.text;
        EXPECT_EQ(list.failed, c.failed) << c.text;
    }
    GenreList two;
    two.skippedLines = {2, 3};
    // Skipped line numbers are joined by ", " in one message. With none skipped the message is "".
    EXPECT_EQ(SkippedGenreLinesMessage(two), "genre.txt の 2, 3 行目は「表示名/コード」の形ではないため読み飛ばしました");
    EXPECT_EQ(SkippedGenreLinesMessage(GenreList{}), "");
}

// ID3v1 holds a single-byte track. Typed values above 255 show as 255 with a note, and input that
// is not a digit, such as the 'x' in "7x", is refused.
TEST_F(TagEditorTest, V1TrackIsCappedAt255AndSaysSo) {
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    Cv1tagDlg* v1 = dlg->v1Page();
    Cv2tagDlg* v2 = dlg->v2Page();
    v1->SetPresent(1);
    v2->SetPresent(1);
    struct Case {
        const char* typed;
        const char* shown;
        bool note;
    } cases[] = {{"255", "255", false}, {"300", "255", true}, {"1000", "255", true}, {"12", "12", false}, {"7x", "7", false}};
    for (const Case& c : cases) {
        v1->track->clear();
        // The note is cleared before each typing case, so a note shown by the previous case cannot
        // pass as this case's.
        v1->ShowTrackCut(false);
        QTest::keyClicks(v1->track, c.typed);
        EXPECT_EQ(v1->track->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(!v1->trackNote->text().isEmpty(), c.note) << c.typed;
    }
    v1->SetTrack(300);
    EXPECT_EQ(v1->Track(), 255);
    EXPECT_FALSE(v1->trackNote->text().isEmpty());
    v1->SetTrack(3);
    EXPECT_TRUE(v1->trackNote->text().isEmpty());

    // ID3v2 keeps what was typed; converting to ID3v1 cuts it to 255, with the note.
    v2->SetField(Cv2tagDlg::kFocusTrack, "300");
    // The ID3v2 field keeps "300". Only the ID3v1 copy made by the conversion is cut to 255, and
    // the note appears.
    dlg->OnV2ToV1();
    EXPECT_EQ(v1->Track(), 255);
    EXPECT_FALSE(v1->trackNote->text().isEmpty());
    CMp3Info stored;
    // Page 1 stores the ID3v1 fields and page 2 the ID3v2 fields into the same record.
    dlg->StorePage(1, stored);
    dlg->StorePage(2, stored);
    EXPECT_EQ(stored.v1Track, 255);
    EXPECT_EQ(stored.v2Track, "300");

    // What "更新" writes: 255 in ID3v1 (never 300 & 0xFF = 44), "300" in ID3v2.
    v1->track->clear();
    QTest::keyClicks(v1->track, "300");
    dlg->UpdateTags();
    const CMp3Info written = Read(path);
    EXPECT_EQ(written.v1Track, 255);
    EXPECT_EQ(written.v2Track, "300");
}

// A paste keeps as much of the clipboard as fits within the field's byte limit in CP932.
// Multi-byte characters are cut whole, never split, and the text after the cursor is kept.
TEST_F(TagEditorTest, PasteIntoAnId3v1FieldKeepsWhatFits) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    Cv1tagDlg* v1 = dlg->v1Page();
    v1->SetPresent(1);
    struct Case {
        QLineEdit* edit;
        QString before;
        int cursor;
        QString pasted;
        QString after;
    };
    const Case cases[] = {
        // 25 bytes + 日本 (4) = 29; the next kanji would need 31.
        {v1->title, QString(25, 'a'), 25, QStringLiteral("日本語日本語"), QString(25, 'a') + QStringLiteral("日本")},
        // In the middle: the pasted text is cut, the text after the cursor stays.
        {v1->album, QStringLiteral("abcdef"), 3, QString(40, 'x'), QStringLiteral("abc") + QString(24, 'x') + QStringLiteral("def")},
        // A kanji that would straddle the limit is left out whole.
        {v1->comment, QString(29, 'c'), 29, QStringLiteral("語x"), QString(29, 'c')},
        {v1->artist->lineEdit(), QString(), 0, QString(31, 'z'), QString(30, 'z')},
        {v1->year, QStringLiteral("19"), 2, QStringLiteral("9999"), QStringLiteral("1999")},
        // A character outside CP932 counts as one byte and is never split.
        {v1->title, QString(28, 'a'), 28, QStringLiteral("😀😀😀"), QString(28, 'a') + QStringLiteral("😀😀")},
    };
    for (const Case& c : cases) {
        c.edit->setText(c.before);
        c.edit->setCursorPosition(c.cursor);
        QApplication::clipboard()->setText(c.pasted);
        c.edit->paste();
        EXPECT_EQ(c.edit->text(), c.after) << c.pasted.toStdString();
    }
    // Typing at the limit still changes nothing.
    v1->title->setText(QString(30, 'a'));
    QTest::keyClicks(v1->title, "b");
    EXPECT_EQ(v1->title->text(), QString(30, 'a'));
}

TEST_F(TagEditorTest, HoldBoxesOfBothPagesSayHold) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    // All the hold check boxes of both pages carry the same tooltip.
    for (const QCheckBox* h : dlg->v1Page()->hold) EXPECT_EQ(h->toolTip(), QStringLiteral("保持"));
    for (const QCheckBox* h : dlg->v2Page()->hold) EXPECT_EQ(h->toolTip(), QStringLiteral("保持"));
}

TEST(FileTag, VersionAndEncodingOfTheFilesOwnTag) {
    // Text without a Unicode encoding is named by the code page it was read in (legacy:
    // 0 ASCII, 1 UTF-8, 2 CP932, 3 Windows-1252).
    struct Case {
        uint8_t hasV2, version, encoding, legacy;
        const char* text;
    } cases[] = {
        {0, 0, 0, 0, "このファイル: ID3v2タグなし"},
        {1, 3, 0, 2, "このファイル: ID3v2.3 CP932"},
        {1, 3, 0, 3, "このファイル: ID3v2.3 Windows-1252"},
        {1, 4, 0, 0, "このファイル: ID3v2.4 ASCII"},
        {1, 3, 0, 1, "このファイル: ID3v2.3 UTF-8"},
        {1, 3, 1, 3, "このファイル: ID3v2.3 UTF-16"},
        {1, 4, 2, 2, "このファイル: ID3v2.4 UTF-8"},
        {1, 2, 1, 0, "このファイル: ID3v2.2"},
    };
    // Each case sets only the four fields FileTagText reads. A v2.2 tag is named without any
    // encoding.
    for (const Case& c : cases) {
        CMp3Info info;
        info.hasV2 = c.hasV2;
        info.v2Version = c.version;
        info.v2Encoding = c.encoding;
        info.v2Legacy = c.legacy;
        EXPECT_EQ(FileTagText(info), c.text);
    }
}

// The ID3v2 page names the code page the tag's text was read in: a Western tag is not CP932.
TEST_F(TagEditorTest, Id3v2PageNamesTheCodePageTheTagWasReadIn) {
    // Each fixture was written by a different program. The label must name the code page its text
    // was read in, not a fixed CP932.
    const std::pair<const char*, const char*> files[] = {
        {"eyed3_latin1.mp3", "このファイル: ID3v2.3 Windows-1252"},
        {"cp932.mp3", "このファイル: ID3v2.3 CP932"},
        {"ffmpeg.mp3", "このファイル: ID3v2.3 UTF-16"},
    };
    for (const auto& [fixture, label] : files) {
        const fs::path path = root / "music" / fixture;
        fs::copy_file(fs::path(REDOZ_TESTDATA_DIR) / "tagupdate" / fixture, path);
        std::string failures;
        list.AddPath(path.string(), failures);
        // The dialog opens on the song just added, the last one in the list.
        auto dlg = Open(list.songCount() - 1);
        EXPECT_EQ(dlg->v2Page()->fileTag->text().toStdString(), label) << fixture;
    }
}

// A file without a tag gets the write mode from settings, and the box is enabled. A file with its
// own tag shows that tag's version in the label and disables the box.
TEST_F(TagEditorTest, WriteModeBoxShowsTheFilesOwnTagBesideIt) {
    AddSong("cbr128.mp3", "plain.mp3");
    AddSong("mutagen_v24.mp3", "tagged.mp3");
    settings.unicode = 1;
    auto plain = Open(0);
    EXPECT_EQ(plain->v2Page()->fileTag->text(), QStringLiteral("このファイル: ID3v2タグなし"));
    EXPECT_TRUE(plain->v2Page()->writeMode->isEnabled());
    EXPECT_EQ(plain->v2Page()->writeMode->currentText(), QStringLiteral("v2.3(UTF-16)"));  // item texts as they were
    EXPECT_EQ(plain->v2Page()->legacyNote->text(), QStringLiteral("v2.3/v2.4はCP932(旧形式)"));
    auto tagged = Open(1);
    const CMp3Info& r = tagged->record();
    ASSERT_EQ(r.hasV2, 1);
    EXPECT_EQ(tagged->v2Page()->fileTag->text(), QString::fromStdString(FileTagText(r)));
    EXPECT_TRUE(tagged->v2Page()->fileTag->text().startsWith(QStringLiteral("このファイル: ID3v2.4")));
    EXPECT_FALSE(tagged->v2Page()->writeMode->isEnabled());
    // The label's text does not move the columns below it.
    for (CtagDlg* dlg : {plain.get(), tagged.get()}) {
        dlg->show();
        dlg->tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        dlg->v2Page()->layout()->activate();
    }
    // The label texts have different lengths, yet the composer and title edits must have the same
    // geometry in both dialogs.
    EXPECT_EQ(plain->v2Page()->composer->geometry(), tagged->v2Page()->composer->geometry());
    EXPECT_EQ(plain->v2Page()->title->geometry(), tagged->v2Page()->title->geometry());
}

// The focus chain of a shown widget, from `first`, over the widgets Tab reaches, while they
// lie inside `within`.
std::vector<QWidget*> TabChain(QWidget* first, QWidget* within) {
    // The walk follows nextInFocusChain until it comes back to first, so it covers the whole cycle
    // once. Only widgets inside within that take Tab focus, have no proxy, are visible and are
    // enabled are kept.
    std::vector<QWidget*> chain;
    QWidget* w = first;
    do {
        // A combo box's own line edit passes its focus to the box: the box stands for both.
        if (within->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
            w->isEnabled())
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != first);
    return chain;
}

// Reading order: rows top to bottom (a widget starts a new row when its top lies below the
// previous widget's middle), left to right within a row.
void ExpectReadingOrder(const std::vector<QWidget*>& chain, QWidget* within, const char* what) {
    // Worked check: for a at y=10 with height 20, the centre is at y=20. b with top 25 starts a
    // new row. b with top 12, which is at most a's bottom of 29, counts as the same row only if it
    // lies further right.
    ASSERT_GE(chain.size(), 2u) << what;
    for (size_t i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(within, QPoint(0, 0)), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(within, QPoint(0, 0)), chain[i]->size());
        const bool nextRow = b.top() > a.center().y();
        const bool sameRowRightwards = !nextRow && b.top() <= a.bottom() && b.left() > a.left();
        EXPECT_TRUE(nextRow || sameRowRightwards)
            << what << ": " << chain[i - 1]->metaObject()->className() << " at " << a.x() << "," << a.y() << " before "
            << chain[i]->metaObject()->className() << " at " << b.x() << "," << b.y();
    }
}

// The ID3v1 page must have 14 Tab stops and the ID3v2 page 25, each in reading order. The rows
// below the tabs must start at the path edit.
TEST_F(TagEditorTest, TabOrderFollowsTheLayoutAndTheFrameIsFixed) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0, true);
    ExpectFixedFrame(*dlg);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    Cv1tagDlg* v1 = dlg->v1Page();
    v1->SetPresent(1);
    dlg->tabs()->setCurrentIndex(0);
    ExpectReadingOrder(TabChain(v1->present, v1), v1, "ID3v1 page");
    EXPECT_EQ(TabChain(v1->present, v1).size(), 14u);
    Cv2tagDlg* v2 = dlg->v2Page();
    v2->SetPresent(1);
    // The write-mode box is enabled by hand, because TabChain skips disabled widgets and the count
    // of 25 includes it.
    v2->writeMode->setEnabled(true);
    dlg->tabs()->setCurrentIndex(1);
    ExpectReadingOrder(TabChain(v2->present, v2), v2, "ID3v2 page");
    EXPECT_EQ(TabChain(v2->present, v2).size(), 25u);
    // Below the pages: the path, the name row, the tool row, the buttons.
    std::vector<QWidget*> rest;
    // Widgets inside the tab widget, and the tab widget itself, are left out, so only the rows
    // below the pages are checked.
    for (QWidget* w : TabChain(dlg->pathEdit(), dlg.get()))
        if (!dlg->tabs()->isAncestorOf(w) && w != dlg->tabs()) rest.push_back(w);
    ExpectReadingOrder(rest, dlg.get(), "rows below the pages");
    EXPECT_EQ(rest.front(), dlg->pathEdit());
    dlg->reject();
}

TEST_F(TagEditorTest, Id3v1PageKeepsItsLayoutWhateverTheFileInformation) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    Cv1tagDlg* v1 = dlg->v1Page();
    // processEvents and activate make the layout settle before the geometries are read, so both
    // readings compare finished layouts.
    auto geometry = [&] {
        QApplication::processEvents();
        v1->layout()->activate();
        return std::vector<QRect>{v1->title->geometry(), v1->hold[0]->geometry(),
                                  v1->infoStream->parentWidget()->geometry(), dlg->geometry()};
    };
    CMp3Info shortInfo;
    shortInfo.fileSize = 1000;
    v1->ShowFileInfo(shortInfo);
    const auto before = geometry();
    CMp3Info longInfo;
    // The long information has a 98765432101-byte size, the longest length in seconds and a v2.4
    // UTF-16 tag. These texts must not move the title, the hold box, the info panel or the dialog.
    longInfo.fileSize = 98765432101ull;
    longInfo.mpegVersion = 3;
    longInfo.bitrate = 320;
    longInfo.sampleRate = 48000;
    longInfo.channelMode = 2;
    longInfo.lengthSeconds = 59999;
    longInfo.v2TagSize = 123456;
    longInfo.v2Version = 4;
    longInfo.v2Encoding = 1;
    v1->ShowFileInfo(longInfo);
    EXPECT_EQ(geometry(), before);
    // The longest texts are shown whole.
    EXPECT_GE(v1->infoStream->width(), v1->infoStream->sizeHint().width());
    EXPECT_GE(v1->infoSize->width(), v1->infoSize->sizeHint().width());
    dlg->reject();
}

TEST_F(TagEditorTest, ConversionsAndArtistList) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    Cv2tagDlg* v2 = dlg->v2Page();
    // Worked: the 40-byte title is cut to 30 bytes. "12/20" gives track 12. The comment of 12
    // bytes plus 9 kanji, 30 bytes, keeps 8 kanji, 12+16 = 28 bytes, because a track is set.
    v2->SetField(Cv2tagDlg::kFocusTitle, std::string(40, 't'));
    v2->SetField(Cv2tagDlg::kFocusComment, std::string(12, 'c') + "日本語日本語日本語");  // 30 bytes in CP932
    v2->SetField(Cv2tagDlg::kFocusTrack, "12/20");
    dlg->OnV2ToV1();
    EXPECT_EQ(dlg->v1Page()->Title(), std::string(30, 't'));
    EXPECT_EQ(dlg->v1Page()->Track(), 12);
    EXPECT_EQ(dlg->v1Page()->Comment(), std::string(12, 'c') + "日本語日本語日本");  // 28 bytes with a track
    EXPECT_EQ(dlg->currentPage(), 1);
    // The ID3v1 inputs take what the tag holds: 30 bytes of CP932 (a kanji is 2 bytes).
    struct Input { QString text; bool fits; } inputs[] = {
        {QString(30, 'a'), true}, {QString(31, 'a'), false},
        {QString::fromUtf8("日本語日本語日本語日本語日本語"), true}, {QString::fromUtf8("日本語日本語日本語日本語日本語x"), false},
    };
    for (Input& in : inputs) {
        int pos = 0;
        // The title validator accepts up to 30 CP932 bytes. 30 'a' and 15 kanji fit exactly, while
        // one more character makes the input not acceptable.
        EXPECT_EQ(dlg->v1Page()->title->validator()->validate(in.text, pos) == QValidator::Acceptable, in.fits);
    }

    dlg->v1Page()->SetTrack(0);
    dlg->v1Page()->genre->setCurrentIndex(3);
    dlg->OnV1ToV2();
    // ID3v1 track 0 becomes an empty ID3v2 track. The genre index carries over unchanged, and the
    // dialog moves to page 2.
    EXPECT_EQ(v2->Field(Cv2tagDlg::kFocusTrack), "");
    EXPECT_EQ(v2->genre->currentIndex(), 3);
    EXPECT_EQ(dlg->currentPage(), 2);

    v2->SetField(Cv2tagDlg::kFocusArtist, "beta");  // already listed (case ignored)
    messages.messages.clear();
    dlg->OnAddArtist();
    EXPECT_EQ(Texts(), std::vector<std::string>{"すでにリストにあります"});
    v2->SetField(Cv2tagDlg::kFocusArtist, "Gamma");
    messages.messages.clear();
    dlg->OnAddArtist();
    EXPECT_EQ(Texts(), std::vector<std::string>{"リストに追加しました"});
    std::ifstream in(root / "data" / "artist.txt", std::ios::binary);
    // "beta" was refused as a duplicate of "Beta" regardless of case. "Gamma" is inserted in
    // sorted order, and the file is rewritten with CRLF after each line.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "alpha\r\nBeta\r\nGamma\r\nZeta\r\n");

    dlg->focusedField = Cv1tagDlg::kFocusTitle;  // "追加" from the ID3v1 title
    dlg->SelectTab(0);
    dlg->focusedField = Cv1tagDlg::kFocusTitle;
    dlg->nameEdit()->setText("n-");
    // The text of the focused ID3v1 title, 30 't' after the conversion, is appended to what the
    // name edit already holds.
    dlg->OnAddToName();
    EXPECT_EQ(dlg->nameEdit()->text(), QString::fromStdString("n-" + std::string(30, 't')));
    dlg->focusedField = Cv1tagDlg::kFocusYear;  // "ファイル名入力" into the year does nothing
    dlg->OnNameToField();
    EXPECT_EQ(dlg->v1Page()->Year(), "");
}

// Worked cases: a name alone ("Rock") or a code alone ("(17)") finds entry 1. Code 200 is not
// listed, so the ID3v1 box selects index 3, one past the list, with the extra item "(200)". 247
// with setting 0 and 255 with setting 1 both select index 0. An unknown ID3v2 name with setting 1
// gives index 3.
TEST(GenreList, MatchesAndStoresGenres) {
    const std::vector<std::string> codes = {"(255)", "(17)Rock", "(13)Pop"};
    struct Case { uint8_t v1; const char* v2; uint8_t setting; int v1Index; int v2Index; const char* v1Extra; } cases[] = {
        {17, "Rock", 0, 1, 1, ""},
        {17, "(17)", 0, 1, 1, ""},
        {13, "(13)Pop", 0, 2, 2, ""},
        {200, "Pop", 0, 3, 2, "(200)"},
        {247, "", 0, 0, 0, ""},
        {255, "", 1, 0, 0, ""},
        {247, "Unknown", 1, 0, 3, ""},
    };
    for (const Case& c : cases) {
        const GenreSelection s = MatchGenres(codes, c.v1, c.v2, c.setting);
        EXPECT_EQ(s.v1Index, c.v1Index) << int(c.v1) << c.v2;
        EXPECT_EQ(s.v2Index, c.v2Index) << int(c.v1) << c.v2;
        EXPECT_EQ(s.v1Extra, c.v1Extra);
    }
    // The reverse mapping: index 0 gives 247 with setting 0, and index -1 gives 255 with setting
    // 1. A listed entry gives its code. The extra item gives the number in its text. Entries whose
    // code cannot be read give 247.
    EXPECT_EQ(V1GenreForSelection(codes, 0, "", 0), 247);
    EXPECT_EQ(V1GenreForSelection(codes, -1, "", 1), 255);
    EXPECT_EQ(V1GenreForSelection(codes, 1, "", 0), 17);
    EXPECT_EQ(V1GenreForSelection(codes, 3, "(200)", 0), 200);
    EXPECT_EQ(V1GenreForSelection({"(x)", "(1234)Long", "(Rock"}, 2, "", 0), 247);
    EXPECT_EQ(V2GenreForSelection(codes, 0, ""), "");
    EXPECT_EQ(V2GenreForSelection(codes, 2, ""), "(13)Pop");
}

// Sizes are bytes divided by 1048576 and cut to one decimal: 4600000 gives 4.38, shown 4.3, and
// 2097151 gives 1.99, shown 1.9. 191 s is 3分11秒. The VBR bitrate marker is shown as "VBR", and no
// ID3v2 tag shows 0bytes and なし.
TEST(FileInfoTexts, PanelTexts) {
    CMp3Info a;
    a.fileSize = 4600000; a.mpegVersion = 1; a.bitrate = 192; a.sampleRate = 44100; a.channelMode = 1;
    a.lengthSeconds = 191; a.v2TagSize = 2048; a.v2Version = 3; a.v2Encoding = 1; a.originalBit = 1;
    const auto t = FileInfoTexts(a);
    EXPECT_EQ(t[0], "4.3MB (4600000Bytes)");
    EXPECT_EQ(t[1], "2048bytes");
    EXPECT_EQ(t[2], "v2.3 (UTF-16)");
    EXPECT_EQ(t[3], "3分11秒 (191秒)");
    EXPECT_EQ(t[4], "MPEG1  192kbps  44100Hz  ジョイントステレオ");
    EXPECT_EQ(t[5], "なし");
    EXPECT_EQ(t[6], "オリジナル");
    CMp3Info b;
    b.fileSize = 2097151; b.mpegVersion = 2; b.bitrate = CMp3Info::kVbrBitrate; b.sampleRate = 22050; b.channelMode = 3;
    const auto u = FileInfoTexts(b);
    EXPECT_EQ(u[0], "1.9MB (2097151Bytes)");
    EXPECT_EQ(u[1], "0bytes");
    EXPECT_EQ(u[2], "なし");
    EXPECT_EQ(u[4], "MPEG2  VBR  22050Hz  モノラル");
    EXPECT_EQ(u[6], "コピー");
    b.fileSize = 1048576;
    EXPECT_EQ(FileInfoTexts(b)[0], "1.0MB (1048576Bytes)");
}

}  // namespace
