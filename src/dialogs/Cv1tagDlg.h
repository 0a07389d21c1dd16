#pragma once
// The tag editor's ID3v1 page ("INFO&&ID3v1"): the ID3v1 fields with their hold boxes,
// the present/delete box, and the file information panel. The page has no logic beyond
// its controls; the tag editor moves values between it and the file's record.

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "mp3/CMp3Info.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tagfields { class PageEventFilter; }

class Cv1tagDlg : public QWidget {
    Q_OBJECT
public:
    // Hold boxes, in the order of their fields.
    enum Hold { kHoldTitle, kHoldArtist, kHoldAlbum, kHoldYear, kHoldGenre, kHoldComment, kHoldCount };
    // Focus codes reported through the tag editor's FocusedField.
    enum FocusCode : uint8_t { kFocusTitle = 1, kFocusArtist, kFocusAlbum, kFocusYear, kFocusComment, kFocusTrack };

    Cv1tagDlg(uint8_t& focusedField, uint8_t& pageEnterMarker, QWidget* parent = nullptr);

    // 0 unchecked and fields disabled, 1 checked and enabled, 2 only disables the genre box.
    void SetPresent(int state);
    bool AnyHoldChecked() const;
    // Fills the file information panel from a record.
    void ShowFileInfo(const CMp3Info& info);

    // Field values (UTF-8).
    std::string Title() const;
    std::string Artist() const;
    std::string Album() const;
    std::string Year() const;
    std::string Comment() const;
    int Track() const;  // the track edit as an integer, 0 to 255 (empty: 0)
    void SetTitle(const std::string& v);
    void SetArtist(const std::string& v);
    void SetAlbum(const std::string& v);
    void SetYear(const std::string& v);
    void SetComment(const std::string& v);
    // A value above 255 shows as 255, with the note beside the field.
    void SetTrack(int v);
    // Shows or clears the note that a track number was cut to 255.
    void ShowTrackCut(bool cut);

    uint8_t GenreListUnavailable = 0;

    QCheckBox* present = nullptr;
    QLineEdit* track = nullptr;
    QLabel* trackNote = nullptr;  // says when a larger track number was cut to 255
    QLineEdit* title = nullptr;
    QComboBox* artist = nullptr;
    QLineEdit* album = nullptr;
    QLineEdit* year = nullptr;
    QComboBox* genre = nullptr;
    QLineEdit* comment = nullptr;
    std::array<QCheckBox*, kHoldCount> hold{};
    // File information panel: size, tag size, version, length, stream, copyright, original.
    QLabel* infoSize = nullptr;
    QLabel* infoTagSize = nullptr;
    QLabel* infoVersion = nullptr;
    QLabel* infoLength = nullptr;
    QLabel* infoStream = nullptr;
    QLabel* infoCopyright = nullptr;
    QLabel* infoOriginal = nullptr;

private:
    tagfields::PageEventFilter* filter_ = nullptr;
};

// Texts of the file information panel: size, tag size, version, length, stream,
// copyright, original.
std::array<std::string, 7> FileInfoTexts(const CMp3Info& info);
