/*
 * Builds the ID3v2 tag page: a write-mode box, a label naming the file's own tag form, eleven
 * editable fields with hold boxes, and the present box. Fields are addressed by focus codes 10 to
 * 20. FieldWidget maps a code to its widget, and focus watching, enabling and the generic Field
 * and SetField accessors all go through that map. SetPresent enables fields only when the copied
 * record shows no unsupported frame flags, so the record must be set before calling it.
 * FileTagText formats the file's tag form both for display and for measuring the label's fixed
 * width.
 */
#include "dialogs/Cv2tagDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <iterator>

#include "dialogs/DialogCommon.h"
#include "dialogs/TagFieldWidgets.h"

using dialogs::Q;
using dialogs::S;

Cv2tagDlg::Cv2tagDlg(uint8_t& focusedField, uint8_t& pageEnterMarker, QWidget* parent) : QWidget(parent) {
    filter_ = new tagfields::PageEventFilter(focusedField, pageEnterMarker, this);
    present = new QCheckBox(QCoreApplication::translate("TagFields", "有/無、削除"), this);
    writeMode = new QComboBox(this);
    writeMode->setToolTip(tr("新しくID3v2タグを作るときの形式"));
    // Wide enough for the longest item ("v2.4(UTF-16)") whatever room the row has left.
    writeMode->setMinimumWidth(writeMode->fontMetrics().horizontalAdvance(QStringLiteral("v2.4(UTF-16)")) + 40);
    fileTag = new QLabel(this);
    // The label keeps the width of its longest text: the columns below must not move
    // from file to file.
    {
        int widest = 0;
        // Version 0 produces the no-tag text. Versions 3 and 4 are tried with every encoding and
        // legacy code page. The widest result fixes the label's minimum width.
        for (uint8_t version : {0, 3, 4})
            for (uint8_t encoding : {0, 1, 2})
                for (uint8_t legacy : {0, 1, 2, 3}) {
                    CMp3Info info;
                    info.hasV2 = version != 0;
                    info.v2Version = version;
                    info.v2Encoding = encoding;
                    info.v2Legacy = legacy;
                    widest = std::max(widest, fileTag->fontMetrics().horizontalAdvance(Q(FileTagText(info))));
                }
        fileTag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        fileTag->setMinimumWidth(widest + 8);
        // Right alignment keeps the text next to the write-mode box that follows it in the row.
        fileTag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    legacyNote = new QLabel(dialogs::Tr(dialogs::kLegacyWriteModeNote), this);
    track = new QLineEdit(this);
    track->setMaximumWidth(60);
    title = new QLineEdit(this);
    artist = new QComboBox(this);
    artist->setEditable(true);
    artist->setInsertPolicy(QComboBox::NoInsert);
    artist->setCompleter(nullptr);
    album = new QLineEdit(this);
    year = new QLineEdit(this);
    year->setMaximumWidth(60);
    genre = new QComboBox(this);
    comment = new QPlainTextEdit(this);
    // Tab moves focus out of the comment instead of inserting a tab character.
    comment->setTabChangesFocus(true);
    comment->setProperty("takesEnter", true);
    comment->setFixedHeight(48);
    composer = new QLineEdit(this);
    origArtist = new QLineEdit(this);
    copyright = new QLineEdit(this);
    url = new QLineEdit(this);
    encodedBy = new QLineEdit(this);
    for (auto& h : hold) h = tagfields::NewHoldBox(this);

    // Relies on the codes from kFocusTitle to kFocusEncodedBy being contiguous, with FieldWidget
    // returning a widget for each one.
    for (int code = kFocusTitle; code <= kFocusEncodedBy; ++code) filter_->Watch(FieldWidget(code), code);
    filter_->Watch(genre, 0);
    filter_->Watch(present, -1);
    filter_->Watch(writeMode, -1);
    for (QCheckBox* h : hold) filter_->Watch(h, -1);

    // Two field columns: columns 0 to 2 for label, field and hold box on the left, and 3 to 5 on
    // the right.
    auto* grid = new QGridLayout(this);
    // The field names both pages show are translated in one shared context.
    auto label = [](const char* source) { return QCoreApplication::translate("TagFields", source); };
    auto place = [&](int row, int col, const QString& text, QWidget* field, QCheckBox* holdBox) {
        grid->addWidget(new QLabel(text, this), row, col);
        grid->addWidget(field, row, col + 1);
        if (holdBox) grid->addWidget(holdBox, row, col + 2);
    };
    grid->addWidget(present, 0, 0, 1, 2);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(fileTag, 1);
    modeRow->addWidget(writeMode);
    modeRow->addWidget(legacyNote);
    // The mode row spans the four columns to the right of the present box on row 0.
    grid->addLayout(modeRow, 0, 2, 1, 4);
    place(1, 0, label(QT_TRANSLATE_NOOP("TagFields", "Track")), track, nullptr);
    place(2, 0, label(QT_TRANSLATE_NOOP("TagFields", "タイトル")), title, hold[kHoldTitle]);
    place(3, 0, label(QT_TRANSLATE_NOOP("TagFields", "アーティスト")), artist, hold[kHoldArtist]);
    place(4, 0, label(QT_TRANSLATE_NOOP("TagFields", "アルバム")), album, hold[kHoldAlbum]);
    place(5, 0, label(QT_TRANSLATE_NOOP("TagFields", "リリース年")), year, hold[kHoldYear]);
    place(6, 0, label(QT_TRANSLATE_NOOP("TagFields", "ジャンル")), genre, hold[kHoldGenre]);
    // The comment spans both field areas. Its label and hold box are top-aligned because the edit
    // is taller than one line.
    grid->addWidget(new QLabel(label(QT_TRANSLATE_NOOP("TagFields", "コメント")), this), 7, 0, Qt::AlignTop);
    grid->addWidget(comment, 7, 1, 1, 4);
    grid->addWidget(hold[kHoldComment], 7, 5, Qt::AlignTop);
    place(1, 3, tr("作曲"), composer, hold[kHoldComposer]);
    place(2, 3, tr("Orig.ｱｰﾃｨｽﾄ"), origArtist, hold[kHoldOrigArtist]);
    place(3, 3, tr("著作権"), copyright, hold[kHoldCopyright]);
    place(4, 3, tr("URL"), url, hold[kHoldUrl]);
    place(5, 3, tr("エンコードした人or企業"), encodedBy, hold[kHoldEncodedBy]);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(8, 1);

    // Tab order as the page reads, row by row; a hold box follows its field.
    QWidget* chain[] = {present, writeMode, track, composer, hold[kHoldComposer], title, hold[kHoldTitle],
                        origArtist, hold[kHoldOrigArtist], artist, hold[kHoldArtist], copyright,
                        hold[kHoldCopyright], album, hold[kHoldAlbum], url, hold[kHoldUrl], year,
                        hold[kHoldYear], encodedBy, hold[kHoldEncodedBy], genre, hold[kHoldGenre], comment,
                        hold[kHoldComment]};
    // The tab order reads left then right within each row, with each hold box right after its
    // field.
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    connect(present, &QCheckBox::clicked, this, [this](bool checked) { SetPresent(checked ? 1 : 0); });
}

// State 2 disables only the genre box. For other values, 1 enables and anything else disables.
void Cv2tagDlg::SetPresent(int state) {
    if (state == 2) {
        genre->setEnabled(false);
        return;
    }
    present->setChecked(state == 1);
    // A v2.2 tag is edited into a replacement tag (the editor asks first); a tag whose frame
    // flags cannot be kept is read only.
    const bool on = state == 1 && record.v2UnsupportedFlags == 0;
    // Goes through the same code range as the focus watching, so every field, track and comment
    // included, follows the one flag.
    for (int code = kFocusTitle; code <= kFocusEncodedBy; ++code) FieldWidget(code)->setEnabled(on);
    // Unlike the ID3v1 page, an unavailable genre list forces the box off here.
    if (!GenreListUnavailable) genre->setEnabled(on);
    else genre->setEnabled(false);
}

std::string FileTagText(const CMp3Info& info) {
    if (info.hasV2 != 1 || info.v2Version == 0)
        return S(QCoreApplication::translate("Cv2tagDlg", "このファイル: ID3v2タグなし"));
    // The form is a format name in every language: "ID3v2.4 UTF-8". Text without a Unicode
    // encoding is named by the code page it was read in (ASCII, UTF-8, CP932, Windows-1252).
    std::string form = "ID3v2." + std::to_string(info.v2Version);
    static const char* const kLegacy[] = {" ASCII", " UTF-8", " CP932", " Windows-1252"};
    // A v2.2 tag is read-only: its encoding does not matter here.
    if (info.v2Version != 2) {
        // An encoding of 0 with a legacy index past the table gets no suffix, as does any encoding
        // other than 0, 1 or 2.
        if (info.v2Encoding == 0 && info.v2Legacy < std::size(kLegacy)) form += kLegacy[info.v2Legacy];
        else if (info.v2Encoding == 1) form += " UTF-16";
        else if (info.v2Encoding == 2) form += " UTF-8";
    }
    return S(QCoreApplication::translate("Cv2tagDlg", "このファイル: %1").arg(Q(form)));
}

void Cv2tagDlg::ShowFileTag(const CMp3Info& info) { fileTag->setText(Q(FileTagText(info))); }

bool Cv2tagDlg::AnyHoldChecked() const {
    for (const QCheckBox* h : hold)
        if (h->isChecked()) return true;
    return false;
}

// Returns nullptr for any code outside 10 to 20.
QWidget* Cv2tagDlg::FieldWidget(int code) const {
    switch (code) {
        case kFocusTitle: return title;
        case kFocusArtist: return artist;
        case kFocusAlbum: return album;
        case kFocusYear: return year;
        case kFocusComment: return comment;
        case kFocusTrack: return track;
        case kFocusComposer: return composer;
        case kFocusOrigArtist: return origArtist;
        case kFocusCopyright: return copyright;
        case kFocusUrl: return url;
        case kFocusEncodedBy: return encodedBy;
        default: return nullptr;
    }
}

// Picks the accessor by widget type: text for line edits, currentText for the artist box, and
// plain text for the comment. An unknown code gives a null widget, so every cast fails and the
// result is empty.
std::string Cv2tagDlg::Field(int code) const {
    QWidget* w = FieldWidget(code);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return S(e->text());
    if (auto* b = qobject_cast<QComboBox*>(w)) return S(b->currentText());
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return S(t->toPlainText());
    return {};
}

// Unknown codes change nothing. Line edits are scrolled to their start after the text is set.
void Cv2tagDlg::SetField(int code, const std::string& value) {
    QWidget* w = FieldWidget(code);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(Q(value));
        e->setCursorPosition(0);
    }
    else if (auto* b = qobject_cast<QComboBox*>(w)) b->setEditText(Q(value));
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->setPlainText(Q(value));
}
