// The tag editor on real files: loading, editing both pages, "更新", continuous editing,
// renaming, the playing song, backups, read-only tags, genre.txt and Enter in a page.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

#include "TagEditorFixture.h"
#include "dialogs/Cv1tagDlg.h"
#include "dialogs/Cv2tagDlg.h"
#include "dialogs/GenreList.h"
#include "mp3/Id3v1Writer.h"

namespace fs = std::filesystem;

namespace {

std::string Mutagen(const std::string& path) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, mutagen.id3 as m; t = m.ID3(sys.argv[1]); "
        "print('|'.join(str(t.get(k)) for k in ['TIT2','TPE1','TALB','TCON','TRCK','TCOM']))\" '" + path + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(TagEditorTest, EditBothPagesAndUpdateWritesBothTags) {
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    ASSERT_FALSE(dlg->closed());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ファイル情報"));
    EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("a"));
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
    EXPECT_EQ(info.v1Genre, 17);
    EXPECT_EQ(info.v2Title, "長いタイトル v2");
    EXPECT_EQ(info.v2Genre, "(13)Pop");
    EXPECT_EQ(Mutagen(path), "長いタイトル v2|Artist2||Pop|3/9|作曲者");
    EXPECT_EQ(Texts(), std::vector<std::string>{});  // name unchanged: no rename question
    EXPECT_NE(list.songTexts[0].find("Artist2 - 長いタイトル v2"), std::string::npos) << list.songTexts[0];
    // backup 1 (the default): a copy before the ID3v2 write, taken from the untagged file.
    ASSERT_TRUE(fs::exists(root / "data" / "backup.mp3"));
    EXPECT_EQ(fs::file_size(root / "data" / "backup.mp3"),
              fs::file_size(fs::path(REDOZ_TESTDATA_DIR) / "mp3" / "cbr128.mp3"));
}

TEST_F(TagEditorTest, Id3v1OnlyChangeMakesNoBackupAndEnterInAPageNeverWrites) {
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    dlg->show();
    dlg->v1Page()->SetPresent(1);
    dlg->v1Page()->SetTitle("x");
    QTest::keyClick(dlg->v1Page()->title, Qt::Key_Return);
    EXPECT_FALSE(dlg->closed());
    EXPECT_EQ(Read(path).hasV1, 0);
    QTest::keyClick(dlg->nameEdit(), Qt::Key_Return);  // swallowed
    EXPECT_FALSE(dlg->closed());
    QTest::keyClick(dlg->pathEdit(), Qt::Key_Return);  // presses "更新"
    EXPECT_TRUE(dlg->closed());
    EXPECT_EQ(Read(path).v1Title, "x");
    EXPECT_FALSE(fs::exists(root / "data" / "backup.mp3"));
}

TEST_F(TagEditorTest, UncheckedPresentBoxAsksBeforeDeleting) {
    struct Case { MsgAnswer answer; bool v2Kept; bool backup; } cases[] = {
        {MsgAnswer::Cancel, true, false},
        {MsgAnswer::Ok, false, true},
    };
    for (const Case& c : cases) {
        fs::remove(root / "data" / "backup.mp3");
        list.Clear();
        const std::string path = AddSong("mutagen_v23.mp3", "tagged.mp3");
        AddSong("cbr128.mp3", "plain.mp3");
        messages.messages.clear();
        messages.answers = {c.answer};
        auto dlg = Open(0);
        ASSERT_TRUE(dlg->v2Page()->present->isChecked());
        dlg->v2Page()->SetPresent(0);
        dlg->nameEdit()->setText("tagged");
        dlg->UpdateTags();
        EXPECT_EQ(Texts(), std::vector<std::string>{"ID3v2タグを削除しますか？"});
        EXPECT_EQ(Read(path).hasV2, c.v2Kept ? 1 : 0);
        EXPECT_EQ(fs::exists(root / "data" / "backup.mp3"), c.backup);
    }
    // A file without a tag and an unchecked box is left alone.
    messages.messages.clear();
    auto dlg = Open(1);
    dlg->UpdateTags();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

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
    for (int i = 0; i < 3; ++i) dlg->UpdateTags();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ID3タグ連続編集　4/4"));
    EXPECT_EQ(dlg->v1Page()->Track(), 4);
    EXPECT_EQ(dlg->v2Page()->Field(Cv2tagDlg::kFocusTrack), "4");
    EXPECT_TRUE(dlg->v1Page()->present->isChecked());  // hold rule
    for (int i = 0; i < 3; ++i) {
        const CMp3Info info = Read(paths[static_cast<size_t>(i)]);
        EXPECT_EQ(info.v1Title, "Held");
        EXPECT_EQ(info.v1Track, i + 1);
    }
    dlg->PreviousFile();  // going back switches auto-track off
    EXPECT_FALSE(dlg->autoTrack()->isChecked());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ID3タグ連続編集　3/4"));
    dlg->OnNext();
    dlg->OnCancelButton();  // past the last song: closes
    EXPECT_TRUE(dlg->closed());
}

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
    ASSERT_EQ(genre->count(), listed + 1);
    EXPECT_EQ(genre->currentText(), QStringLiteral("(200)"));
    dlg->v1Page()->hold[Cv1tagDlg::kHoldTitle]->setChecked(true);
    dlg->OnNext();
    EXPECT_EQ(genre->count(), listed);  // the extra item goes with its file
    EXPECT_EQ(dlg->v1Page()->Title(), "First");
    EXPECT_TRUE(dlg->v1Page()->present->isChecked());  // held values make the tag present
    EXPECT_FALSE(dlg->v2Page()->present->isChecked());
}

TEST_F(TagEditorTest, RenameFromPattern) {
    struct Case {
        const char* file; const char* title; const char* artist; int track; const char* pattern;
        const char* expectedName; std::vector<std::string> messages;
    } cases[] = {
        {"a.mp3", "Song", "X", 7, "%1tr3 - %1ti", "007 - Song.mp3",
         {"ファイル名を変更しますか？", "ファイル名を編集しました"}},
        {"b.MP3", "Song", "X", 7, "%1tr3 - %1ti", "007 - Song.MP3",
         {"ファイル名を変更しますか？", "ファイル名を編集しました"}},
        {"c.mp3", "T", "AC/DC", 1, "%1ar", "c.mp3",
         {"ファイル名を変更しますか？", "ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |"}},
        {"d.mp3", "T", "A", 1, "", "d.mp3", {"ファイル名が入力されていないので変更しません"}},
    };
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
        EXPECT_TRUE(fs::exists(root / "music" / c.expectedName)) << c.pattern;
        EXPECT_EQ(list.songPaths[0], (root / "music" / c.expectedName).string());
        EXPECT_EQ(Texts(), c.messages) << c.pattern;
        EXPECT_EQ(dlg->nameEdit()->text(), QString::fromUtf8(c.pattern));  // the pattern stays
    }
}

TEST_F(TagEditorTest, WritingThePlayingSongResumesIt) {
    struct Case { uint8_t state; uint64_t positionMs; bool paused; } cases[] = {
        {PlaybackController::kPlaying, 83000, false},
        {PlaybackController::kPaused, 83000, true},
    };
    const std::string path = AddSong("cbr128.mp3", "a.mp3");
    for (const Case& c : cases) {
        ASSERT_EQ(player.PlayIndex(0), 0);
        engine->positionMs = c.positionMs;
        if (c.state == PlaybackController::kPaused) player.PauseToggle();
        ASSERT_EQ(player.playState, c.state);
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
    EXPECT_EQ(Texts(), std::vector<std::string>{"未対応のフラグが設定されています\nID3v2タグの編集は行えません"});
    EXPECT_TRUE(dlg->v2Page()->present->isChecked());
    EXPECT_FALSE(dlg->v2Page()->title->isEnabled());
    dlg->nameEdit()->setText("flags");
    dlg->UpdateTags();
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), tag + audio);

    messages.messages.clear();
    messages.answers = {MsgAnswer::Ok};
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
    const std::string path = AddSong("v22.mp3", "v22.mp3");
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    const CMp3Info original = Read(path);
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
            EXPECT_EQ(now.v2Encoding, 1);
            EXPECT_EQ(now.v2Year, "2001");
            EXPECT_EQ(now.v2Title, original.v2Title);
            EXPECT_EQ(now.v2Artist, original.v2Artist);
        }
    }
}

// "更新" writes only what was edited: the other frames of a tag written by another program
// (several values, iTunes comments, cover, lyrics) keep their bytes.
TEST_F(TagEditorTest, UpdateWritesOnlyTheEditedField) {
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
    const size_t tit2 = 10, titleEnd = tit2 + 10 + 1 + std::string("タイトル").size();
    EXPECT_EQ(after.substr(titleEnd + 1, 400), before.substr(titleEnd, 400));
    const CMp3Info info = Read(path.string());
    EXPECT_EQ(info.v2Title, "タイトル2");
    EXPECT_EQ(info.v2Artist, "歌手A / 歌手B");
    EXPECT_EQ(info.v2Genre, "Rock / J-Pop");
    EXPECT_EQ(info.v2Comment, "ユーザーのコメント");
}

TEST_F(TagEditorTest, BadGenreLineDisablesBothGenreBoxes) {
    CopyData("genre_bad.txt", "genre.txt");
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    EXPECT_TRUE(dlg->genreListFailed());
    EXPECT_GE(dlg->v1Page()->genre->count(), 3);  // the lines read still fill the boxes
    dlg->v1Page()->SetPresent(1);
    dlg->v2Page()->SetPresent(1);
    EXPECT_TRUE(dlg->v1Page()->title->isEnabled());
    EXPECT_FALSE(dlg->v1Page()->genre->isEnabled());
    EXPECT_FALSE(dlg->v2Page()->genre->isEnabled());
}

TEST_F(TagEditorTest, ConversionsAndArtistList) {
    AddSong("cbr128.mp3", "a.mp3");
    auto dlg = Open(0);
    Cv2tagDlg* v2 = dlg->v2Page();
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
        EXPECT_EQ(dlg->v1Page()->title->validator()->validate(in.text, pos) == QValidator::Acceptable, in.fits);
    }

    dlg->v1Page()->SetTrack(0);
    dlg->v1Page()->genre->setCurrentIndex(3);
    dlg->OnV1ToV2();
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
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "alpha\r\nBeta\r\nGamma\r\nZeta\r\n");

    dlg->focusedField = Cv1tagDlg::kFocusTitle;  // "追加" from the ID3v1 title
    dlg->SelectTab(0);
    dlg->focusedField = Cv1tagDlg::kFocusTitle;
    dlg->nameEdit()->setText("n-");
    dlg->OnAddToName();
    EXPECT_EQ(dlg->nameEdit()->text(), QString::fromStdString("n-" + std::string(30, 't')));
    dlg->focusedField = Cv1tagDlg::kFocusYear;  // "ファイル名入力" into the year does nothing
    dlg->OnNameToField();
    EXPECT_EQ(dlg->v1Page()->Year(), "");
}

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
    EXPECT_EQ(V1GenreForSelection(codes, 0, "", 0), 247);
    EXPECT_EQ(V1GenreForSelection(codes, -1, "", 1), 255);
    EXPECT_EQ(V1GenreForSelection(codes, 1, "", 0), 17);
    EXPECT_EQ(V1GenreForSelection(codes, 3, "(200)", 0), 200);
    EXPECT_EQ(V1GenreForSelection({"(x)", "(1234)Long", "(Rock"}, 2, "", 0), 247);
    EXPECT_EQ(V2GenreForSelection(codes, 0, ""), "");
    EXPECT_EQ(V2GenreForSelection(codes, 2, ""), "(13)Pop");

    const GenreList bad = ParseGenreList("a/(1)A\n\nb\nc/(3)C\n");
    EXPECT_TRUE(bad.failed);
    EXPECT_EQ(bad.displays, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(bad.codes, (std::vector<std::string>{"(1)A", "(3)C"}));
    EXPECT_FALSE(ParseGenreList("a/(1)A\r\nb/(2)B\r\n").failed);
}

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
