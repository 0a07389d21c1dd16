#pragma once
// The tag editor's ID3v2 page: the write mode for a new tag, the ID3v2 fields with their
// hold boxes and the present/delete box. A v2.2 tag or one with frame flags the writer
// cannot keep leaves every field disabled: such a tag can only be deleted (v2.2) or is
// left alone.

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "mp3/CMp3Info.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tagfields { class PageEventFilter; }

class Cv2tagDlg : public QWidget {
    Q_OBJECT
public:
    enum Hold {
        kHoldTitle, kHoldArtist, kHoldAlbum, kHoldYear, kHoldGenre, kHoldComment,
        kHoldComposer, kHoldOrigArtist, kHoldCopyright, kHoldUrl, kHoldEncodedBy, kHoldCount
    };
    enum FocusCode : uint8_t {
        kFocusTitle = 10, kFocusArtist, kFocusAlbum, kFocusYear, kFocusComment, kFocusTrack,
        kFocusComposer, kFocusOrigArtist, kFocusCopyright, kFocusUrl, kFocusEncodedBy
    };

    Cv2tagDlg(uint8_t& focusedField, uint8_t& pageEnterMarker, QWidget* parent = nullptr);

    void SetPresent(int state);
    bool AnyHoldChecked() const;

    // The field (by focus code 10 to 20) as UTF-8, and setting it.
    std::string Field(int code) const;
    void SetField(int code, const std::string& value);
    QWidget* FieldWidget(int code) const;
    // Shows the version and encoding of the file's own tag beside the write mode.
    void ShowFileTag(const CMp3Info& info);

    uint8_t GenreListUnavailable = 0;
    // Copy of the record of the file being edited (version and flags decide the enabling).
    CMp3Info record;

    QCheckBox* present = nullptr;
    QComboBox* writeMode = nullptr;   // the form of a new tag (the setting)
    QLabel* fileTag = nullptr;        // the form of the file's own tag, e.g. "このファイル: ID3v2.4 UTF-8"
    QLabel* legacyNote = nullptr;     // which modes write the legacy code page
    QLineEdit* track = nullptr;
    QLineEdit* title = nullptr;
    QComboBox* artist = nullptr;
    QLineEdit* album = nullptr;
    QLineEdit* year = nullptr;
    QComboBox* genre = nullptr;
    QPlainTextEdit* comment = nullptr;
    QLineEdit* composer = nullptr;
    QLineEdit* origArtist = nullptr;
    QLineEdit* copyright = nullptr;
    QLineEdit* url = nullptr;
    QLineEdit* encodedBy = nullptr;
    std::array<QCheckBox*, kHoldCount> hold{};

private:
    tagfields::PageEventFilter* filter_ = nullptr;
};

// "このファイル: ID3v2.3 UTF-16", "このファイル: ID3v2.4 CP932", … or "このファイル: ID3v2タグなし".
std::string FileTagText(const CMp3Info& info);
