/*
 * Builds the ID3v1 tag page, with its length-limited text fields, hold boxes, present box and a
 * file information panel, and formats an MP3 record into that panel's seven texts. FileInfoTexts
 * does all the formatting. The constructor uses it twice: once over a set of large sample records
 * to fix the panel's width, and once on a default record for the starting texts. ShowFileInfo
 * later writes its output into the labels in the same order. The getters and setters move values
 * in and out of the widgets. Each setter cuts a value to the ID3v1 byte limit that the field's
 * validator enforces while the user types.
 */
#include "dialogs/Cv1tagDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "dialogs/DialogCommon.h"
#include "dialogs/TagFieldWidgets.h"

using dialogs::Q;
using dialogs::S;

namespace {

// snprintf into a fixed 128-byte buffer: every format used in this file yields a short
// number-and-unit text.
std::string Format(const char* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Width of the widest text the file information panel shows for any plausible file; the
// panel takes it so that the page keeps its layout from file to file.
int WidestFileInfoText(const QFontMetrics& metrics) {
    // Tries every channel mode 0 to 3 with both bitrate forms, a number and VBR. Large sizes and a
    // five-digit length make each line as wide as it plausibly gets. Each of the seven texts is
    // measured and the largest advance is kept.
    int widest = 0;
    for (uint8_t mode = 0; mode <= 3; ++mode)
        for (uint16_t bitrate : {uint16_t{320}, CMp3Info::kVbrBitrate}) {
            CMp3Info info;
            info.fileSize = 99999999999ull;
            info.v2TagSize = 99999999;
            info.v2Version = 3;
            info.v2Encoding = 1;
            info.lengthSeconds = 99999;
            info.mpegVersion = 3;
            info.bitrate = bitrate;
            info.sampleRate = 48000;
            info.channelMode = mode;
            for (const std::string& text : FileInfoTexts(info))
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
        }
    return widest;
}

}  // namespace

// Builds the panel texts in a fixed order. Index i goes to the i-th label in both ShowFileInfo and
// the constructor's addInfo calls, so the three must keep the same order.
std::array<std::string, 7> FileInfoTexts(const CMp3Info& info) {
    std::array<std::string, 7> t;
    const uint64_t size = info.fileSize;
    const uint64_t mb = size / 1048576;
    // Tenths of a MiB, truncated. For 5000000 bytes: mb = 4, 5000000/1024 = 4882 KiB, minus 4096 =
    // 786, divided by 100 = 7, giving "4.7MB (5000000Bytes)". The leftover KiB reach 1023, so the
    // quotient can be 10; the cap keeps it a single digit.
    const uint64_t tenth = std::min<uint64_t>((size / 1024 - mb * 1024) / 100, 9);
    t[0] = Format("%llu.%lluMB (%lluBytes)", static_cast<unsigned long long>(mb),
                  static_cast<unsigned long long>(tenth), static_cast<unsigned long long>(size));
    t[1] = Format("%lubytes", static_cast<unsigned long>(info.v2TagSize));
    if (info.v2TagSize == 0) {
        t[2] = S(QCoreApplication::translate("Cv1tagDlg", "なし", "no ID3v2 tag"));
    } else {
        // Version 4 and 2 are named directly; any other nonzero version shows as v2.3. Encoding 1
        // adds UTF-16, 2 adds UTF-8, and any other value adds nothing.
        t[2] = info.v2Version == 4 ? "v2.4" : info.v2Version == 2 ? "v2.2" : "v2.3";
        if (info.v2Encoding == 1) t[2] += " (UTF-16)";
        else if (info.v2Encoding == 2) t[2] += " (UTF-8)";
    }
    // Minutes, seconds and total seconds. For example, 125 seconds fills %1 with 2, %2 with 5 and
    // %3 with 125.
    t[3] = S(QCoreApplication::translate("Cv1tagDlg", "%1分%2秒 (%3秒)")
                 .arg(info.lengthSeconds / 60)
                 .arg(info.lengthSeconds % 60)
                 .arg(info.lengthSeconds));
    // Index 0 is empty, so an mpegVersion of 0 shows no version name. Values above 3 are guarded
    // below and also show nothing.
    static const char* const kVersions[] = {"", "MPEG1  ", "MPEG2  ", "MPEG2.5  "};
    // QT_TRANSLATE_NOOP only marks these for extraction. The translation is looked up at run time
    // with the chosen entry.
    static const char* const kModes[] = {QT_TRANSLATE_NOOP("Cv1tagDlg", "ステレオ"),
                                         QT_TRANSLATE_NOOP("Cv1tagDlg", "ジョイントステレオ"),
                                         QT_TRANSLATE_NOOP("Cv1tagDlg", "デュアルチャンネル"),
                                         QT_TRANSLATE_NOOP("Cv1tagDlg", "モノラル")};
    t[4] = info.mpegVersion <= 3 ? kVersions[info.mpegVersion] : "";
    // A bitrate equal to kVbrBitrate prints "VBR" instead of a kbps figure. The sample rate
    // follows in either case.
    t[4] += info.bitrate == CMp3Info::kVbrBitrate ? Format("VBR  %uHz  ", info.sampleRate)
                                                  : Format("%ukbps  %uHz  ", info.bitrate, info.sampleRate);
    if (info.channelMode <= 3) t[4] += S(QCoreApplication::translate("Cv1tagDlg", kModes[info.channelMode]));
    t[5] = S(info.copyrightBit == 1 ? QCoreApplication::translate("Cv1tagDlg", "あり", "copyright bit")
                                    : QCoreApplication::translate("Cv1tagDlg", "なし", "copyright bit"));
    t[6] = S(info.originalBit == 1 ? QCoreApplication::translate("Cv1tagDlg", "オリジナル", "original bit")
                                   : QCoreApplication::translate("Cv1tagDlg", "コピー", "original bit"));
    return t;
}

// Creates every widget as a child of the page, then sets up focus watching, the layout and the tab
// order. The focusedField and pageEnterMarker references go to the event filter, so they must
// outlive the page.
Cv1tagDlg::Cv1tagDlg(uint8_t& focusedField, uint8_t& pageEnterMarker, QWidget* parent) : QWidget(parent) {
    filter_ = new tagfields::PageEventFilter(focusedField, pageEnterMarker, this);
    present = new QCheckBox(QCoreApplication::translate("TagFields", "有/無、削除"), this);
    track = new QLineEdit(this);
    track->setMaximumWidth(60);
    trackNote = new QLabel(this);
    trackNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The validator gets a callback that shows the cut note. Editing then clears the note for any
    // text other than kMaxTrack itself, so a note raised for a value shown as kMaxTrack stays
    // visible.
    track->setValidator(new tagfields::V1TrackValidator([this] { ShowTrackCut(true); }, track));
    connect(track, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != QString::number(tagfields::V1TrackValidator::kMaxTrack)) ShowTrackCut(false);
    });
    title = new QLineEdit(this);
    artist = new QComboBox(this);
    artist->setEditable(true);
    // The artist box is editable but never adds typed text to its list. With no completer, typing
    // is not auto-completed from the list items.
    artist->setInsertPolicy(QComboBox::NoInsert);
    artist->setCompleter(nullptr);
    album = new QLineEdit(this);
    year = new QLineEdit(this);
    year->setMaximumWidth(60);
    genre = new QComboBox(this);
    comment = new QLineEdit(this);
    // What the ID3v1 tag can hold, counted in CP932 bytes.
    title->setValidator(new tagfields::Cp932LimitValidator(30, title));
    artist->lineEdit()->setValidator(new tagfields::Cp932LimitValidator(30, artist));
    album->setValidator(new tagfields::Cp932LimitValidator(30, album));
    year->setValidator(new tagfields::Cp932LimitValidator(4, year));
    comment->setValidator(new tagfields::Cp932LimitValidator(30, comment));
    // One hold box for each Hold entry, kHoldTitle through kHoldComment.
    for (auto& h : hold) h = tagfields::NewHoldBox(this);

    // Text fields report their focus code. The genre box reports 0, and the present box and hold
    // boxes report -1.
    filter_->Watch(title, kFocusTitle);
    filter_->Watch(artist, kFocusArtist);
    filter_->Watch(album, kFocusAlbum);
    filter_->Watch(year, kFocusYear);
    filter_->Watch(comment, kFocusComment);
    filter_->Watch(track, kFocusTrack);
    filter_->Watch(genre, 0);
    filter_->Watch(present, -1);
    for (QCheckBox* h : hold) filter_->Watch(h, -1);

    auto* fields = new QGridLayout;
    int row = 0;
    // The field names both pages show are translated in one shared context.
    auto label = [](const char* source) { return QCoreApplication::translate("TagFields", source); };
    auto addRow = [&](const QString& text, QWidget* field, QCheckBox* holdBox) {
        fields->addWidget(new QLabel(text, this), row, 0);
        fields->addWidget(field, row, 1);
        if (holdBox) fields->addWidget(holdBox, row, 2);
        ++row;
    };
    // The present box spans the label and field columns of the first row.
    fields->addWidget(present, row++, 0, 1, 2);
    auto* trackRow = new QHBoxLayout;
    trackRow->addWidget(track);
    trackRow->addWidget(trackNote, 1);
    // The track row holds the edit plus its note. It spans the field and hold columns, because the
    // track has no hold box.
    fields->addWidget(new QLabel(label(QT_TRANSLATE_NOOP("TagFields", "Track")), this), row, 0);
    fields->addLayout(trackRow, row++, 1, 1, 2);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "タイトル")), title, hold[kHoldTitle]);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "アーティスト")), artist, hold[kHoldArtist]);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "アルバム")), album, hold[kHoldAlbum]);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "リリース年")), year, hold[kHoldYear]);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "ジャンル")), genre, hold[kHoldGenre]);
    addRow(label(QT_TRANSLATE_NOOP("TagFields", "コメント")), comment, hold[kHoldComment]);
    // The stretch row below the last field keeps the rows packed at the top. Column 1 takes any
    // extra width.
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(1, 1);

    auto* info = new QGroupBox(tr("ファイル情報"), this);
    auto* infoLayout = new QGridLayout(info);
    int infoRow = 0;
    // Measured once with the panel's font and shared by all seven value labels.
    const int valueWidth = WidestFileInfoText(info->fontMetrics());
    const auto initial = FileInfoTexts(CMp3Info{});
    auto addInfo = [&](const QString& name, QLabel*& target) {
        infoLayout->addWidget(new QLabel(name, info), infoRow, 0);
        // infoRow doubles as the index into the FileInfoTexts output, so each call must come in
        // that function's order.
        target = new QLabel(Q(initial[static_cast<size_t>(infoRow)]), info);
        // The width is fixed; the text never widens the panel.
        target->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The 8-pixel margin is added to the widest measured text.
        target->setMinimumWidth(valueWidth + 8);
        infoLayout->addWidget(target, infoRow++, 1);
    };
    // In the order of FileInfoTexts.
    addInfo(tr("ファイルサイズ"), infoSize);
    addInfo(tr("ID3v2サイズ"), infoTagSize);
    addInfo(QStringLiteral("ID3v2"), infoVersion);
    addInfo(tr("演奏時間"), infoLength);
    addInfo(tr("形式"), infoStream);
    addInfo(tr("著作権"), infoCopyright);
    addInfo(tr("オリジナル"), infoOriginal);
    infoLayout->setRowStretch(infoRow, 1);
    infoLayout->setColumnStretch(1, 1);

    // The field grid takes all spare width, and the information panel keeps its fixed width.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(info, 0);

    // Tab order as the page reads: the box, then each field followed by its hold box.
    QWidget* chain[] = {present, track, title, hold[kHoldTitle], artist, hold[kHoldArtist], album,
                        hold[kHoldAlbum], year, hold[kHoldYear], genre, hold[kHoldGenre], comment,
                        hold[kHoldComment]};
    // Links each widget to the next in the chain, so Tab follows the array's order.
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    // clicked fires only on user interaction, not on setChecked. SetPresent's own setChecked
    // therefore does not re-enter this handler.
    connect(present, &QCheckBox::clicked, this, [this](bool checked) { SetPresent(checked ? 1 : 0); });
}

// State 2 disables only the genre box and leaves the present box and other fields as they were.
// Any other value is treated as on when it equals 1 and off otherwise.
void Cv1tagDlg::SetPresent(int state) {
    if (state == 2) {
        genre->setEnabled(false);
        return;
    }
    present->setChecked(state == 1);
    const bool on = state == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{title, artist, album, year, comment, track}) w->setEnabled(on);
    // While GenreListUnavailable is nonzero, the genre box is not touched here and keeps whatever
    // state it had.
    if (!GenreListUnavailable) genre->setEnabled(on);
}

// Returns true at the first checked box, and false if none of the six is checked.
bool Cv1tagDlg::AnyHoldChecked() const {
    for (const QCheckBox* h : hold)
        if (h->isChecked()) return true;
    return false;
}

// Fills the seven labels from the record, in FileInfoTexts order.
void Cv1tagDlg::ShowFileInfo(const CMp3Info& info) {
    const auto t = FileInfoTexts(info);
    QLabel* labels[] = {infoSize, infoTagSize, infoVersion, infoLength, infoStream, infoCopyright, infoOriginal};
    for (size_t i = 0; i < t.size(); ++i) labels[i]->setText(Q(t[i]));
}

std::string Cv1tagDlg::Title() const { return S(title->text()); }
std::string Cv1tagDlg::Artist() const { return S(artist->currentText()); }
std::string Cv1tagDlg::Album() const { return S(album->text()); }
std::string Cv1tagDlg::Year() const { return S(year->text()); }
std::string Cv1tagDlg::Comment() const { return S(comment->text()); }
// toInt yields 0 for empty or non-numeric text.
int Cv1tagDlg::Track() const { return track->text().toInt(); }
void Cv1tagDlg::SetTitle(const std::string& v) {
    // Cut to the same 30 CP932 bytes the validator allows. The cursor is moved to 0 so a long
    // value shows from its start.
    title->setText(Q(tagfields::CutToCp932(v, 30)));
    title->setCursorPosition(0);
}
// setEditText writes the editable box's text without selecting a list item.
void Cv1tagDlg::SetArtist(const std::string& v) { artist->setEditText(Q(tagfields::CutToCp932(v, 30))); }
void Cv1tagDlg::SetAlbum(const std::string& v) {
    album->setText(Q(tagfields::CutToCp932(v, 30)));
    album->setCursorPosition(0);
}
void Cv1tagDlg::SetYear(const std::string& v) {
    year->setText(Q(tagfields::CutToCp932(v, 4)));
    year->setCursorPosition(0);
}
void Cv1tagDlg::SetComment(const std::string& v) {
    comment->setText(Q(tagfields::CutToCp932(v, 30)));
    comment->setCursorPosition(0);
}
// Clamps to the range 0 to kMaxTrack. For example, 300 shows kMaxTrack with the note, while -5
// shows 0 and clears the note.
void Cv1tagDlg::SetTrack(int v) {
    const bool cut = v > tagfields::V1TrackValidator::kMaxTrack;
    track->setText(QString::number(cut ? tagfields::V1TrackValidator::kMaxTrack : std::max(v, 0)));
    ShowTrackCut(cut);
}

// Both the note and its tooltip are set together. Passing false empties both.
void Cv1tagDlg::ShowTrackCut(bool cut) {
    trackNote->setText(cut ? tr("ID3v1のTrackは255まで") : QString());
    trackNote->setToolTip(cut ? tr("255より大きい値は255にしました (ID3v2のTrackはそのまま)") : QString());
}
