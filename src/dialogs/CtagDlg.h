#pragma once
// The tag editor ("ファイル情報"): the ID3v1 and ID3v2 pages of one file in a tab control,
// the genre and artist lists, the hold boxes, conversion between the two tags, the file
// name edit with its rename pattern, and "更新", which writes both tags (with an optional
// backup copy), renames the file, refreshes its list line and keeps the player going.
// In continuous mode it walks the song list from the opener's song to the last one.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "mp3/CMp3Info.h"
#include "tagupdate/TagUpdate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class Cv1tagDlg;
class Cv2tagDlg;
class MessageSink;
class PlaybackController;
class SongList;
struct Settings;

// What the tag editor works with; all of it belongs to the application.
struct TagEditorContext {
    Settings& settings;
    SongList& list;
    PlaybackController& player;
    MessageSink& messages;
    std::string dataFolder;  // genre.txt, artist.txt and backup.mp3 live here
};

class CtagDlg : public QDialog {
    Q_OBJECT
public:
    // listIndex: the song to edit; continuous: walk the list; initialPage 0 ID3v1, 1 ID3v2.
    CtagDlg(TagEditorContext context, int32_t listIndex, bool continuous, int initialPage,
            QWidget* parent = nullptr);
    ~CtagDlg() override;

    // Loads the lists and the first file. False when the dialog closed at once (the file
    // could not be loaded in a single-file mode, or no loadable file was left).
    bool Initialize();
    int exec() override;
    bool closed() const { return closed_; }

    // The buttons.
    void UpdateTags();        // "更新"
    void OnAddToName();       // "追加"
    void OnNameToField();     // "ファイル名入力"
    void OnClearName();       // "クリア"
    void OnAddArtist();       // "アーティスト追加"
    void OnRevert();          // "元に戻す"
    void OnV1ToV2();          // "ID3v1→ID3v2"
    void OnV2ToV1();          // "ID3v2→ID3v1"
    void OnClearHolds();      // "保持全解除"
    void OnAutoTrackClicked(bool checked);  // "自動Track"
    void PreviousFile();      // "<<"
    void OnNext();            // ">>"
    void OnCancelButton();    // "キャンセル"
    void NextFile();
    void SelectTab(int index);

    // Application-wide bytes of the editor (see the pages).
    uint8_t focusedField = 0;
    uint8_t pageEnterMarker = 0;

    Cv1tagDlg* v1Page() const { return v1_; }
    Cv2tagDlg* v2Page() const { return v2_; }
    QLineEdit* pathEdit() const { return pathEdit_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLabel* nameNote() const { return nameNote_; }
    QCheckBox* nameHold() const { return nameHold_; }
    QCheckBox* autoTrack() const { return autoTrack_; }
    QTabWidget* tabs() const { return tabs_; }
    const std::string& path() const { return path_; }
    int32_t listIndex() const { return listIndex_; }
    uint16_t autoTrackCounter() const { return autoTrackCounter_; }
    uint8_t currentPage() const { return currentPage_; }
    bool genreListFailed() const { return genreListFailed_; }
    const CMp3Info& record() const { return record_; }
    const std::vector<std::string>& genreCodes() const { return genreCodes_; }

    // The record's fields as the pages show them now (for the rename pattern).
    void StorePage(int page, CMp3Info& into);
    // Expands the rename pattern with the pages' values.
    std::string ExpandNameFormat(const std::string& pattern);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void LoadGenreList();
    void LoadArtistList();
    bool LoadTagFile();
    bool FillFromRecord();
    void SelectGenres();
    void ApplyHoldRule();
    void SetCaption();
    // The tag update "更新" asks for: the changed fields and the answers to its questions.
    tagupdate::TagUpdateRequest BuildRequest();
    void ShowUpdateResult(const tagupdate::TagUpdateRequest& request, const tagupdate::TagUpdateResult& result);
    void CopyGenreSelection(bool v1ToV2);
    // Whether the name box holds something else than the file's own name as loaded.
    bool NameEdited() const;
    void UpdateNameNote();

    TagEditorContext ctx_;
    Cv1tagDlg* v1_ = nullptr;
    Cv2tagDlg* v2_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* nameNote_ = nullptr;
    QCheckBox* nameHold_ = nullptr;
    QCheckBox* autoTrack_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;

    bool continuousMode_;
    uint16_t positionInList_ = 0;
    uint16_t autoTrackCounter_ = 1;
    uint8_t currentPage_ = 1;
    std::string path_;
    bool genreListFailed_ = false;
    int initialPage_;
    bool isCurrentSong_ = false;
    int32_t listIndex_;
    std::vector<std::string> genreCodes_;
    bool v1HasExtra_ = false;
    bool v2HasExtra_ = false;
    // The genre boxes' selections for the file's own genres (a different one is a change).
    int v1GenreLoaded_ = -1;
    int v2GenreLoaded_ = -1;
    CMp3Info record_;
    // The file's own name without its extension as the name box shows it (bytes it cannot
    // show as U+FFFD), and whether that differs from the name's bytes. The box holding this
    // text is no change: only an edited box or a pattern renames the file.
    QString loadedName_;
    bool loadedNameInexact_ = false;
    // The rename pattern's empty fields at the last "更新" (the rename was refused).
    std::vector<tagupdate::NameToken> emptyNameFields_;
    bool initialized_ = false;
    bool closed_ = false;
};
