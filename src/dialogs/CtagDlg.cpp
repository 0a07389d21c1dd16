/*
 * Implements the ID3 tag editor for one song-list entry, either alone or stepping through the list
 * in continuous mode. Initialize loads the genre and artist lists, then LoadTagFile reads the
 * file's tags (or the player's info when it is the playing song) into the ID3v1 and ID3v2 pages
 * through FillFromRecord, respecting each field's hold box. The pages share focusedField and
 * pageEnterMarker with this dialog; the name buttons and the Enter handling read them. UpdateTags
 * asks every question through BuildRequest, runs the update with an EditorPlayer that stops and
 * resumes playback, then moves to the next file or closes.
 */
#include "dialogs/CtagDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/Cv1tagDlg.h"
#include "dialogs/Cv2tagDlg.h"
#include "dialogs/DialogCommon.h"
#include "dialogs/GenreList.h"
#include "dialogs/TagFieldWidgets.h"
#include "dialogs/TagUpdateMessages.h"
#include "mp3/Id3v1Writer.h"
#include "mp3/Id3v2Convert.h"
#include "mp3/Id3v2Writer.h"
#include "mp3/Mp3Analyzer.h"
#include "mp3/NameFormat.h"
#include "mp3/TextCodec.h"
#include "mp3/TagFields.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"
#include "playback/PlaybackController.h"
#include "songlist/MessageSink.h"
#include "songlist/SongList.h"
#include "songlist/SongText.h"

using dialogs::Q;
using dialogs::S;
namespace fs = std::filesystem;

namespace {

// Decimal value of the first three bytes of a track text ("12/15" → 12).
int LeadingTrack(const std::string& text) {
    // Reads digits until the first non-digit or until three characters: "12/15" gives 12, "007"
    // gives 7, "1234" gives 123, and "/5" gives 0.
    int n = 0;
    for (size_t i = 0; i < text.size() && i < 3 && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    return n;
}

// Buttons made here never become default on focus, so Enter reaches only the one default button,
// "更新", or is swallowed by the Enter handling.
QPushButton* Button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The constructor only builds widgets and connections; nothing is read until Initialize, which
// exec runs on first use.
CtagDlg::CtagDlg(TagEditorContext context, int32_t listIndex, bool continuous, int initialPage, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), continuousMode_(continuous), initialPage_(initialPage),
      listIndex_(listIndex) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(tr("ファイル情報"));

    tabs_ = new QTabWidget(this);
    // Both pages get references to focusedField and pageEnterMarker, the same members read by
    // OnAddToName, OnNameToField, UpdateTags and keyPressEvent.
    v1_ = new Cv1tagDlg(focusedField, pageEnterMarker, tabs_);
    v2_ = new Cv2tagDlg(focusedField, pageEnterMarker, tabs_);
    // "&&" shows one literal ampersand, because a single '&' in tab text marks a mnemonic.
    tabs_->addTab(v1_, tr("INFO&&ID3v1"));
    tabs_->addTab(v2_, QStringLiteral("ID3v2"));

    pathEdit_ = new QLineEdit(this);
    pathEdit_->setReadOnly(true);
    nameEdit_ = new QLineEdit(this);
    // This filter lets eventFilter swallow Enter in the name edit, so typing a name and pressing
    // Enter cannot trigger "更新".
    nameEdit_->installEventFilter(this);
    nameNote_ = new QLabel(tr("このファイル名には表示できないバイトがあります。編集した名前では、それらのバイトは「�」に置き換わります"), this);
    nameNote_->setWordWrap(true);
    // The note comes and goes with the edits: its line stays reserved so nothing moves.
    {
        QSizePolicy keep = nameNote_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        nameNote_->setSizePolicy(keep);
    }
    nameNote_->hide();
    nameHold_ = new QCheckBox(this);
    nameHold_->setToolTip(tr("ファイル名を保持"));
    autoTrack_ = new QCheckBox(tr("自動Track"), this);
    auto* add = Button(tr("追加"), this);
    auto* clear = Button(tr("クリア"), this);
    auto* nameInput = Button(tr("ファイル名入力"), this);
    auto* addArtist = Button(tr("アーティスト追加"), this);
    auto* update = Button(tr("更新"), this);
    // "更新" is the only default button. An Enter that a page has marked still reaches keyPressEvent
    // first, which consumes it.
    update->setDefault(true);
    auto* cancel = Button(dialogs::CancelText(), this);
    auto* revert = Button(dialogs::RevertText(), this);
    auto* v1ToV2 = Button(QStringLiteral("ID3v1→ID3v2"), this);
    auto* v2ToV1 = Button(QStringLiteral("ID3v2→ID3v1"), this);
    auto* clearHolds = Button(tr("保持全解除"), this);
    prevButton_ = Button(QStringLiteral("<<"), this);
    nextButton_ = Button(QStringLiteral(">>"), this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameHold_);
    nameRow->addWidget(nameEdit_, 1);
    nameRow->addWidget(new QLabel(QStringLiteral(".mp3"), this));
    nameRow->addWidget(add);
    nameRow->addWidget(nameInput);
    nameRow->addWidget(clear);

    auto* tools = new QHBoxLayout;
    tools->addWidget(autoTrack_);
    tools->addWidget(addArtist);
    tools->addWidget(v1ToV2);
    tools->addWidget(v2ToV1);
    tools->addWidget(clearHolds);
    tools->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(prevButton_);
    bottom->addWidget(nextButton_);
    bottom->addStretch(1);
    bottom->addWidget(revert);
    bottom->addWidget(update);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(pathEdit_);
    layout->addLayout(nameRow);
    layout->addWidget(nameNote_);
    layout->addLayout(tools);
    layout->addLayout(bottom);

    // The lists are filled later from user files: their longest item must not size the page.
    for (QComboBox* box : {v1_->artist, v1_->genre, v2_->artist, v2_->genre}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(12);
    }
    // Tab order as the dialog reads: the tab bar and the pages (created first, each in its
    // own order), then the rows below them.
    QWidget* chain[] = {pathEdit_, nameHold_, nameEdit_, add, nameInput, clear, autoTrack_,
                        addArtist, v1ToV2, v2ToV1, clearHolds, prevButton_, nextButton_, revert, update, cancel};
    // setTabOrder links each pair of neighbours, so focus runs from pathEdit_ through to cancel in
    // this array's order, after the tab bar and pages.
    for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
    dialogs::FixDialogSize(this, QSize(760, 470));

    // textChanged also fires for setText, so loading another file updates the note as well.
    connect(nameEdit_, &QLineEdit::textChanged, this, [this] { UpdateNameNote(); });
    // A tab clicked by the user arrives here with that tab already current, so SelectTab only
    // moves the focus and sets currentPage_.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { SelectTab(index); });
    connect(update, &QPushButton::clicked, this, &CtagDlg::UpdateTags);
    connect(add, &QPushButton::clicked, this, &CtagDlg::OnAddToName);
    connect(nameInput, &QPushButton::clicked, this, &CtagDlg::OnNameToField);
    connect(clear, &QPushButton::clicked, this, &CtagDlg::OnClearName);
    connect(addArtist, &QPushButton::clicked, this, &CtagDlg::OnAddArtist);
    connect(revert, &QPushButton::clicked, this, &CtagDlg::OnRevert);
    connect(v1ToV2, &QPushButton::clicked, this, &CtagDlg::OnV1ToV2);
    connect(v2ToV1, &QPushButton::clicked, this, &CtagDlg::OnV2ToV1);
    connect(clearHolds, &QPushButton::clicked, this, &CtagDlg::OnClearHolds);
    connect(autoTrack_, &QCheckBox::clicked, this, &CtagDlg::OnAutoTrackClicked);
    connect(prevButton_, &QPushButton::clicked, this, &CtagDlg::PreviousFile);
    connect(nextButton_, &QPushButton::clicked, this, &CtagDlg::OnNext);
    connect(cancel, &QPushButton::clicked, this, &CtagDlg::OnCancelButton);
}

CtagDlg::~CtagDlg() = default;

// The result tells whether the dialog is still open; exec checks closed_ instead of using this
// value.
bool CtagDlg::Initialize() {
    initialized_ = true;
    currentPage_ = 1;
    pageEnterMarker = 0;
    LoadGenreList();
    LoadArtistList();
    for (const char* mode : dialogs::kWriteModeNames) v2_->writeMode->addItem(QString::fromUtf8(mode));
    // Values 0 to 4 of the unicode setting select that write mode; any other value falls back to
    // index 0.
    v2_->writeMode->setCurrentIndex(ctx_.settings.unicode < 5 ? ctx_.settings.unicode : 0);

    if (continuousMode_) {
        // positionInList_ counts from one: list index 0 is position 1, so the caption reads "1/N".
        positionInList_ = static_cast<uint16_t>(listIndex_ + 1);
        SetCaption();
        autoTrackCounter_ = 1;
    } else {
        // In single-file mode, navigation, name hold, auto-track and every field hold are
        // disabled, so none of them can be checked.
        for (QWidget* w : std::initializer_list<QWidget*>{prevButton_, nextButton_, nameHold_, autoTrack_}) w->setEnabled(false);
        for (QCheckBox* h : v1_->hold) h->setEnabled(false);
        for (QCheckBox* h : v2_->hold) h->setEnabled(false);
    }
    // An index outside the list closes the dialog as Rejected straight away. done sets closed_, so
    // exec returns without showing anything.
    if (listIndex_ < 0 || listIndex_ >= ctx_.list.songCount()) {
        done(Rejected);
        return false;
    }
    path_ = ctx_.list.songPaths[static_cast<size_t>(listIndex_)];
    // If the first file cannot be read, continuous mode moves on to the next readable file, or
    // closes as Accepted past the end; single mode closes as Rejected.
    if (!LoadTagFile()) {
        focusedField = 0;
        if (continuousMode_) NextFile();
        else done(Rejected);
    }
    return !closed_;
}

int CtagDlg::exec() {
    if (!initialized_) Initialize();
    // Initialize may already have closed the dialog (bad index, unreadable file, end of list); the
    // stored result is then returned without entering an event loop.
    if (closed_) return result();
    return QDialog::exec();
}

void CtagDlg::done(int r) {
    // closed_ records every close, including those made during loading, which is what exec and
    // Initialize check.
    closed_ = true;
    QDialog::done(r);
}

void CtagDlg::SetCaption() {
    setWindowTitle(tr("ID3タグ連続編集　%1/%2").arg(positionInList_).arg(ctx_.list.songCount()));
}

// Both genre boxes get the same items in the same order, so an index below genreCodes_.size()
// names the same list entry in either box. On a failed load, both pages are flagged through
// GenreListUnavailable.
void CtagDlg::LoadGenreList() {
    const GenreList genres = LoadGenreFile(ctx_.dataFolder);
    const std::string skipped = SkippedGenreLinesMessage(genres);
    // Lines skipped in the genre file are reported once, in an information box.
    if (!skipped.empty()) ctx_.messages.Show(skipped, kTitleConfirm, MsgIcon::Information);
    genreListFailed_ = genres.failed;
    genreCodes_ = genres.codes;
    for (const std::string& d : genres.displays) {
        v1_->genre->addItem(Q(d));
        v2_->genre->addItem(Q(d));
    }
    if (genreListFailed_) {
        v1_->GenreListUnavailable = 1;
        v2_->GenreListUnavailable = 1;
        v1_->SetPresent(2);
        v2_->SetPresent(2);
    }
}

// A missing artist.txt leaves both boxes unchanged. Otherwise the whole file is read in binary and
// decoded as legacy text. Each line has trailing CR and LF removed and is inserted, sorted, into
// both artist boxes, so the two boxes hold the same items.
void CtagDlg::LoadArtistList() {
    std::ifstream in(ctx_.dataFolder + "/artist.txt", std::ios::binary);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = text::DecodeLegacyText(buffer.str());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        tagfields::InsertSorted(v1_->artist, Q(line));
        tagfields::InsertSorted(v2_->artist, Q(line));
        // If the last line has no newline, end equals the text size, so this step ends the loop.
        start = end + 1;
    }
}

bool CtagDlg::LoadTagFile() {
    pathEdit_->setText(Q(path_));
    const int32_t current = ctx_.list.currentIndex;
    // The playing song is recognised by comparing its list path with path_, so FillFromRecord can
    // take the player's already-read info instead of reading the file again.
    isCurrentSong_ = current >= 0 && current < ctx_.list.songCount() &&
                     ctx_.list.songPaths[static_cast<size_t>(current)] == path_;
    if (!FillFromRecord()) {
        ctx_.messages.Show(S(tr("ID3タグを読み込めませんでした")), kTitleError, MsgIcon::Warning);
        return false;
    }
    v1_->ShowFileInfo(record_);
    // The name box starts from the file's own bytes. Bytes it cannot show become U+FFFD in
    // the box only: left as loaded, the box is no change and the file keeps its name.
    const std::string name = FileNameOf(path_);
    // The stem drops the last four bytes (the ".mp3" shown beside the edit). A name shorter than
    // four bytes gives an empty stem.
    const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    const std::string shown = DisplayText(stem);
    loadedName_ = Q(shown);
    // True when DisplayText had to change any byte; this is the only case in which UpdateNameNote
    // can show the note.
    loadedNameInexact_ = shown != stem;
    // A checked name hold keeps the box's text from one file to the next.
    if (!nameHold_->isChecked()) nameEdit_->setText(loadedName_);
    UpdateNameNote();
    v1_->present->setChecked(record_.hasV1 == 1);
    v2_->present->setChecked(record_.hasV2 == 1);
    tabs_->setCurrentIndex(initialPage_ == 1 ? 1 : 0);
    // SelectTab is also called directly, because setCurrentIndex emits no signal when that tab is
    // already current. An initialPage_ of 1 opens the ID3v2 tab; any other value opens ID3v1.
    SelectTab(initialPage_ == 1 ? 1 : 0);
    pathEdit_->setCursorPosition(pathEdit_->text().size());
    if (record_.v2Version == 2)
        ctx_.messages.Show(S(tr("v2.2タグを読み込みました\n編集して更新すると、書き込みモードのID3v2タグに置き換えます（削除もできます）")),
                           kTitleConfirm, MsgIcon::Warning);
    if (record_.v2UnsupportedFlags == 1)
        ctx_.messages.Show(S(tr("未対応のフラグが設定されています\nID3v2タグの編集は行えません")), kTitleError, MsgIcon::Warning);
    return true;
}

// Returns false only when a file that is not playing fails to analyse; record_ and the pages then
// keep what they held. Genres are selected first and the present boxes cleared. Each field is then
// set unless it is held, and finally the present states are set from the loaded flags.
bool CtagDlg::FillFromRecord() {
    if (isCurrentSong_) {
        record_ = ctx_.player.currentInfo();
    } else {
        CMp3Info fresh;
        if (ctx_.settings.v1genre == 1) fresh.v1Genre = CMp3Info::kV1GenreNone;
        fresh.path = path_;
        if (AnalyzeFile(fresh, path_, TagReadLevel::Full, LegacyCodepageFromSetting(ctx_.settings.legacy)) !=
            AnalyzeResult::Ok)
            return false;
        record_ = fresh;
    }
    v2_->record = record_;
    SelectGenres();
    v1_->present->setChecked(false);
    v2_->present->setChecked(false);
    // Each artist box keeps its text but has no list item selected, so the text is not tied to a
    // list entry.
    for (QComboBox* box : {v1_->artist, v2_->artist}) {
        const QString text = box->currentText();
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
    using H1 = Cv1tagDlg;
    using H2 = Cv2tagDlg;
    auto held1 = [this](int h) { return v1_->hold[static_cast<size_t>(h)]->isChecked(); };
    auto held2 = [this](int h) { return v2_->hold[static_cast<size_t>(h)]->isChecked(); };
    if (!held1(H1::kHoldTitle)) v1_->SetTitle(record_.v1Title);
    if (!held1(H1::kHoldArtist)) v1_->SetArtist(record_.v1Artist);
    if (!held1(H1::kHoldAlbum)) v1_->SetAlbum(record_.v1Album);
    if (!held1(H1::kHoldYear)) v1_->SetYear(record_.v1Year);
    if (!held1(H1::kHoldComment)) v1_->SetComment(record_.v1Comment);
    // The track fields follow the auto-track box rather than a hold: while it is checked, the
    // counter's value stays in place.
    if (!autoTrack_->isChecked()) v1_->SetTrack(record_.v1Track);
    // Each entry pairs an ID3v2 hold box with its field code and a reference into record_; record_
    // is not reassigned while the loop runs.
    struct V2Field { int hold; int code; const std::string& value; } v2Fields[] = {
        {H2::kHoldTitle, H2::kFocusTitle, record_.v2Title},
        {H2::kHoldArtist, H2::kFocusArtist, record_.v2Artist},
        {H2::kHoldAlbum, H2::kFocusAlbum, record_.v2Album},
        {H2::kHoldYear, H2::kFocusYear, record_.v2Year},
        {H2::kHoldComment, H2::kFocusComment, record_.v2Comment},
        {H2::kHoldComposer, H2::kFocusComposer, record_.v2Composer},
        {H2::kHoldOrigArtist, H2::kFocusOrigArtist, record_.v2OrigArtist},
        {H2::kHoldCopyright, H2::kFocusCopyright, record_.v2Copyright},
        {H2::kHoldUrl, H2::kFocusUrl, record_.v2Url},
        {H2::kHoldEncodedBy, H2::kFocusEncodedBy, record_.v2EncodedBy},
    };
    for (const V2Field& f : v2Fields)
        if (!held2(f.hold)) v2_->SetField(f.code, f.value);
    if (!autoTrack_->isChecked()) v2_->SetField(H2::kFocusTrack, record_.v2Track);
    v1_->GenreListUnavailable = genreListFailed_ ? 1 : 0;
    v2_->GenreListUnavailable = genreListFailed_ ? 1 : 0;
    v1_->SetPresent(record_.hasV1);
    v2_->SetPresent(record_.hasV2);
    // The write mode can be chosen only for a file with no ID3v2 tag or with a v2.2 tag, the two
    // cases in which BuildRequest writes a whole tag in that mode.
    v2_->writeMode->setEnabled(record_.hasV2 == 0 || record_.v2Version == 2);
    v2_->ShowFileTag(record_);
    return true;
}

// Any extra item left from the previous file is removed first; if that item was selected, its
// genre hold is cleared because the held entry is gone. MatchGenres returns one index per tag. An
// index equal to the list size means the genre is not in the list, and its text is appended as the
// new last item. For example, with 148 codes, index 148 selects that appended item.
void CtagDlg::SelectGenres() {
    const int extra = static_cast<int>(genreCodes_.size());
    struct Box { QComboBox* box; bool& hasExtra; QCheckBox* hold; } boxes[] = {
        {v1_->genre, v1HasExtra_, v1_->hold[Cv1tagDlg::kHoldGenre]},
        {v2_->genre, v2HasExtra_, v2_->hold[Cv2tagDlg::kHoldGenre]},
    };
    for (Box& b : boxes) {
        if (!b.hasExtra) continue;
        const int last = b.box->count() - 1;
        if (b.box->currentIndex() == last) b.hold->setChecked(false);
        b.box->removeItem(last);
        b.hasExtra = false;
    }
    const GenreSelection sel = MatchGenres(genreCodes_, record_.v1Genre, record_.v2Genre, ctx_.settings.v1genre);
    if (sel.v1Index == extra) {
        v1_->genre->addItem(Q(sel.v1Extra));
        v1HasExtra_ = true;
    }
    if (sel.v2Index == extra) {
        v2_->genre->addItem(Q(sel.v2Extra));
        v2HasExtra_ = true;
    }
    auto indexIn = [extra](QComboBox* box, int index, bool hasExtra) {
        // Without a usable list the extra item is the box's last item.
        return index == extra && hasExtra ? box->count() - 1 : index;
    };
    // The loaded indexes are kept so that BuildRequest can tell whether a genre selection moved.
    v1GenreLoaded_ = indexIn(v1_->genre, sel.v1Index, v1HasExtra_);
    v2GenreLoaded_ = indexIn(v2_->genre, sel.v2Index, v2HasExtra_);
    if (!v1_->hold[Cv1tagDlg::kHoldGenre]->isChecked()) v1_->genre->setCurrentIndex(v1GenreLoaded_);
    if (!v2_->hold[Cv2tagDlg::kHoldGenre]->isChecked()) v2_->genre->setCurrentIndex(v2GenreLoaded_);
}

// Signals are blocked so that setting the tab does not re-enter SelectTab through currentChanged.
// currentPage_ is 1 for ID3v1 and 2 for ID3v2, the numbering that the name buttons, auto-track and
// StorePage use.
void CtagDlg::SelectTab(int index) {
    focusedField = 0;
    if (tabs_->currentIndex() != index) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    if (index == 0) {
        v1_->present->setFocus();
        currentPage_ = 1;
    } else {
        v2_->present->setFocus();
        currentPage_ = 2;
    }
}

// After moving to another file in continuous mode, a page with any held field is set present, even
// when the new file lacks that tag.
void CtagDlg::ApplyHoldRule() {
    if (v1_->AnyHoldChecked()) v1_->SetPresent(1);
    if (v2_->AnyHoldChecked()) v2_->SetPresent(1);
}

// Moves forward to the next readable file; unreadable files are skipped after LoadTagFile has
// shown their error. At position 5 of 5 it closes as Accepted. With auto-track checked, the
// counter replaces both track fields of the newly loaded file.
void CtagDlg::NextFile() {
    for (;;) {
        if (positionInList_ >= ctx_.list.songCount()) {
            done(Accepted);
            return;
        }
        ++positionInList_;
        listIndex_ = positionInList_ - 1;
        SetCaption();
        path_ = ctx_.list.songPaths[static_cast<size_t>(listIndex_)];
        if (!LoadTagFile()) {
            focusedField = 0;
            if (!continuousMode_) {
                done(Rejected);
                return;
            }
            continue;
        }
        if (autoTrack_->isChecked()) {
            v1_->SetTrack(autoTrackCounter_);
            v2_->SetField(Cv2tagDlg::kFocusTrack, std::to_string(autoTrackCounter_));
        }
        ApplyHoldRule();
        return;
    }
}

// Steps back over unreadable files. Auto-track is unchecked so the earlier file shows its own
// track numbers. At position 1 it does nothing.
void CtagDlg::PreviousFile() {
    focusedField = 0;
    if (!continuousMode_) return;
    while (positionInList_ > 1) {
        --positionInList_;
        listIndex_ = positionInList_ - 1;
        path_ = ctx_.list.songPaths[static_cast<size_t>(listIndex_)];
        SetCaption();
        autoTrack_->setChecked(false);
        if (LoadTagFile()) {
            ApplyHoldRule();
            return;
        }
    }
}

void CtagDlg::OnNext() {
    focusedField = 0;
    // At the last position "次へ" does nothing instead of closing; only the update or cancel path
    // closes past the end.
    if (continuousMode_ && positionInList_ < ctx_.list.songCount()) NextFile();
}

void CtagDlg::OnCancelButton() {
    focusedField = 0;
    // In continuous mode, cancel skips the current file without writing anything and moves on,
    // closing only after the last file.
    if (continuousMode_) NextFile();
    else done(Rejected);
}

// Appends the value of the field last focused on the current page to the name edit. Title "Song"
// added to "01 " gives "01 Song". The ID3v1 track is added as a number, so 0 adds "0". On the
// ID3v2 page, only codes from kFocusTitle to kFocusEncodedBy are taken. focusedField is reset, so
// a second click adds nothing until another field takes focus.
void CtagDlg::OnAddToName() {
    if (focusedField == 0) return;
    std::string value;
    const int code = focusedField;
    if (currentPage_ == 1) {
        switch (code) {
            case Cv1tagDlg::kFocusTitle: value = v1_->Title(); break;
            case Cv1tagDlg::kFocusArtist: value = v1_->Artist(); break;
            case Cv1tagDlg::kFocusAlbum: value = v1_->Album(); break;
            case Cv1tagDlg::kFocusYear: value = v1_->Year(); break;
            case Cv1tagDlg::kFocusComment: value = v1_->Comment(); break;
            case Cv1tagDlg::kFocusTrack: value = std::to_string(v1_->Track()); break;
            default: break;
        }
    } else if (currentPage_ == 2 && code >= Cv2tagDlg::kFocusTitle && code <= Cv2tagDlg::kFocusEncodedBy) {
        value = v2_->Field(code);
    }
    nameEdit_->setText(nameEdit_->text() + Q(value));
    nameEdit_->setCursorPosition(nameEdit_->text().size());
    nameEdit_->setFocus();
    focusedField = 0;
}

// The reverse of OnAddToName: appends the whole name edit to the focused field and puts the cursor
// at its end. Year and track are never targets on either page. focusedField is not reset here, so
// each further click appends the name again.
void CtagDlg::OnNameToField() {
    if (focusedField == 0) return;
    const std::string name = S(nameEdit_->text());
    const int code = focusedField;
    if (currentPage_ == 1) {
        QWidget* target = nullptr;
        switch (code) {
            case Cv1tagDlg::kFocusTitle: v1_->SetTitle(v1_->Title() + name); target = v1_->title; break;
            case Cv1tagDlg::kFocusArtist: v1_->SetArtist(v1_->Artist() + name); target = v1_->artist; break;
            case Cv1tagDlg::kFocusAlbum: v1_->SetAlbum(v1_->Album() + name); target = v1_->album; break;
            case Cv1tagDlg::kFocusComment: v1_->SetComment(v1_->Comment() + name); target = v1_->comment; break;
            default: return;
        }
        target->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(target)) e->setCursorPosition(e->text().size());
    } else if (currentPage_ == 2) {
        if (code == Cv2tagDlg::kFocusYear || code == Cv2tagDlg::kFocusTrack || code < Cv2tagDlg::kFocusTitle ||
            code > Cv2tagDlg::kFocusEncodedBy)
            return;
        v2_->SetField(code, v2_->Field(code) + name);
        QWidget* target = v2_->FieldWidget(code);
        target->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(target)) e->setCursorPosition(e->text().size());
        if (auto* t = qobject_cast<QPlainTextEdit*>(target)) t->moveCursor(QTextCursor::End);
    }
}

void CtagDlg::OnClearName() {
    focusedField = 0;
    nameEdit_->clear();
}

void CtagDlg::OnAddArtist() {
    focusedField = 0;
    // The artist is taken from the page being shown. The duplicate check ignores case
    // (MatchFixedString) and uses the ID3v1 list, which holds the same items as the ID3v2 one.
    const QString artist = currentPage_ == 2 ? v2_->artist->currentText() : v1_->artist->currentText();
    if (artist.isEmpty()) return;
    if (v1_->artist->findText(artist, Qt::MatchFixedString) >= 0) {
        ctx_.messages.Show(S(tr("すでにリストにあります")), kTitleError, MsgIcon::Information);
        return;
    }
    tagfields::InsertSorted(v1_->artist, artist);
    tagfields::InsertSorted(v2_->artist, artist);
    std::string content;
    // The whole list is rewritten from the ID3v1 box, one item per line with CRLF endings.
    for (int i = 0; i < v1_->artist->count(); ++i) content += S(v1_->artist->itemText(i)) + "\r\n";
    if (WriteFileAtomically(ctx_.dataFolder + "/artist.txt", content)) {
        ctx_.messages.Show(S(tr("リストに追加しました")), kTitleDone, MsgIcon::Information);
        v1_->artist->setCurrentIndex(v1_->artist->findText(artist, Qt::MatchExactly));
    } else {
        // On a failed write, the new item stays in both boxes for this session but is not in the
        // file.
        ctx_.messages.Show(S(tr("リストを更新できませんでした")), kTitleError, MsgIcon::Information);
    }
}

// Reloads from the player's info for the playing song, or from the file on disk otherwise. Held
// fields keep their values, and a failed read leaves the pages as they are.
void CtagDlg::OnRevert() {
    focusedField = 0;
    FillFromRecord();
}

void CtagDlg::CopyGenreSelection(bool v1ToV2) {
    QComboBox* from = v1ToV2 ? v1_->genre : v2_->genre;
    QComboBox* to = v1ToV2 ? v2_->genre : v1_->genre;
    bool& toHasExtra = v1ToV2 ? v2HasExtra_ : v1HasExtra_;
    const int index = from->currentIndex();
    const int extra = static_cast<int>(genreCodes_.size());
    // Indexes below the list size are the same genre in both boxes and are copied as they stand.
    if (index < extra) {
        to->setCurrentIndex(index);
        return;
    }
    // The source shows a genre the list does not hold: the target gets the same extra item.
    if (toHasExtra) to->setItemText(to->count() - 1, from->currentText());
    else to->addItem(from->currentText());
    // The target now ends with an extra item, which is reused rather than added again on the next
    // copy.
    toHasExtra = true;
    to->setCurrentIndex(to->count() - 1);
}

void CtagDlg::OnV1ToV2() {
    focusedField = 0;
    v2_->present->setChecked(true);
    using H = Cv2tagDlg;
    auto held = [this](int h) { return v2_->hold[static_cast<size_t>(h)]->isChecked(); };
    if (!held(H::kHoldTitle)) v2_->SetField(H::kFocusTitle, v1_->Title());
    if (!held(H::kHoldArtist)) v2_->SetField(H::kFocusArtist, v1_->Artist());
    if (!held(H::kHoldAlbum)) v2_->SetField(H::kFocusAlbum, v1_->Album());
    if (!held(H::kHoldYear)) v2_->SetField(H::kFocusYear, v1_->Year());
    if (!held(H::kHoldComment)) v2_->SetField(H::kFocusComment, v1_->Comment());
    if (!held(H::kHoldGenre)) CopyGenreSelection(true);
    // With auto-track on, the counter is copied instead of the ID3v1 track. A track of 0 becomes
    // empty text rather than "0".
    const int track = autoTrack_->isChecked() ? autoTrackCounter_ : v1_->Track();
    v2_->SetField(H::kFocusTrack, track == 0 ? std::string() : std::to_string(track));
    v2_->SetPresent(1);
    SelectTab(1);
}

void CtagDlg::OnV2ToV1() {
    focusedField = 0;
    v1_->present->setChecked(true);
    using H = Cv1tagDlg;
    auto held = [this](int h) { return v1_->hold[static_cast<size_t>(h)]->isChecked(); };
    using tagfields::CutToCp932;
    // Text is cut by CutToCp932 to the ID3v1 byte widths: 30 for title, artist and album, and 4
    // for the year.
    if (!held(H::kHoldTitle)) v1_->SetTitle(CutToCp932(v2_->Field(Cv2tagDlg::kFocusTitle), 30));
    if (!held(H::kHoldArtist)) v1_->SetArtist(CutToCp932(v2_->Field(Cv2tagDlg::kFocusArtist), 30));
    if (!held(H::kHoldAlbum)) v1_->SetAlbum(CutToCp932(v2_->Field(Cv2tagDlg::kFocusAlbum), 30));
    if (!held(H::kHoldYear)) v1_->SetYear(CutToCp932(v2_->Field(Cv2tagDlg::kFocusYear), 4));
    if (!held(H::kHoldGenre)) CopyGenreSelection(false);
    // The track is set before the comment because the comment's width depends on it: "3/12" gives
    // 3. A nonzero track leaves 28 bytes for the comment, as in the ID3v1.1 layout, whose last two
    // comment bytes hold the track.
    v1_->SetTrack(autoTrack_->isChecked() ? autoTrackCounter_ : LeadingTrack(v2_->Field(Cv2tagDlg::kFocusTrack)));
    const int track = v1_->Track();
    if (!held(H::kHoldComment))
        v1_->SetComment(CutToCp932(v2_->Field(Cv2tagDlg::kFocusComment), track == 0 ? 30 : 28));
    v1_->SetPresent(1);
    SelectTab(0);
}

void CtagDlg::OnClearHolds() {
    focusedField = 0;
    for (QCheckBox* h : v1_->hold) h->setChecked(false);
    for (QCheckBox* h : v2_->hold) h->setChecked(false);
}

void CtagDlg::OnAutoTrackClicked(bool checked) {
    focusedField = 0;
    if (checked) {
        // The counter starts from the shown page's track: an ID3v2 "7/12" gives 7, and an empty or
        // zero track gives 1. Unchecking restores both tracks as loaded from the record.
        int counter = currentPage_ == 1 ? (v1_->Track() & 0xFFFF) : LeadingTrack(v2_->Field(Cv2tagDlg::kFocusTrack));
        if (counter == 0) counter = 1;
        autoTrackCounter_ = static_cast<uint16_t>(counter);
        v1_->SetTrack(autoTrackCounter_);
        v2_->SetField(Cv2tagDlg::kFocusTrack, std::to_string(autoTrackCounter_));
    } else {
        v1_->SetTrack(record_.v1Track);
        v2_->SetField(Cv2tagDlg::kFocusTrack, record_.v2Track);
    }
}

void CtagDlg::StorePage(int page, CMp3Info& into) {
    if (page == 1) {
        into.v1Title = v1_->Title();
        into.v1Artist = v1_->Artist();
        into.v1Album = v1_->Album();
        into.v1Year = v1_->Year();
        into.v1Comment = v1_->Comment();
        // The ID3v1 track is clamped to one byte: 300 is stored as 255, and a negative value as 0.
        into.v1Track = static_cast<uint8_t>(std::clamp(v1_->Track(), 0, 255));
        const int s = v1_->genre->currentIndex();
        // The extra item's text is passed only when the box has one, so a selection outside the
        // list can still be turned into a code.
        into.v1Genre = V1GenreForSelection(genreCodes_, s, v1HasExtra_ ? S(v1_->genre->itemText(v1_->genre->count() - 1)) : "",
                                           ctx_.settings.v1genre);
    } else {
        using H = Cv2tagDlg;
        into.v2Title = v2_->Field(H::kFocusTitle);
        into.v2Artist = v2_->Field(H::kFocusArtist);
        into.v2Album = v2_->Field(H::kFocusAlbum);
        into.v2Year = v2_->Field(H::kFocusYear);
        const int s = v2_->genre->currentIndex();
        into.v2Genre = V2GenreForSelection(genreCodes_, s, v2HasExtra_ ? S(v2_->genre->itemText(v2_->genre->count() - 1)) : "");
        into.v2Comment = v2_->Field(H::kFocusComment);
        into.v2Track = v2_->Field(H::kFocusTrack);
        into.v2Composer = v2_->Field(H::kFocusComposer);
        into.v2OrigArtist = v2_->Field(H::kFocusOrigArtist);
        into.v2Copyright = v2_->Field(H::kFocusCopyright);
        into.v2Url = v2_->Field(H::kFocusUrl);
        into.v2EncodedBy = v2_->Field(H::kFocusEncodedBy);
    }
}

std::string CtagDlg::ExpandNameFormat(const std::string& pattern) {
    // Works on a copy of record_, so fields not on the pages come from the file while page fields
    // reflect the current edits. record_ itself does not change.
    CMp3Info shown = record_;
    StorePage(1, shown);
    StorePage(2, shown);
    return ::ExpandNameFormat(pattern, shown);
}

namespace {

// The player's side of the tag update: the song being edited, when it is the one playing,
// is stopped before the file changes and played again from where it was afterwards.
class EditorPlayer : public tagupdate::TagUpdatePlayer {
public:
    // Lives only for one UpdateTags call and refers to the dialog's context.
    EditorPlayer(TagEditorContext& ctx, int32_t listIndex) : ctx_(ctx), listIndex_(listIndex) {}

    void Release() override {
        // Acts only when the list's current entry is the one being edited. The position and state
        // are saved before StopAndClose, and stopped_ records that playback must be started again.
        if (ctx_.list.currentIndex != listIndex_) return;
        savedPositionMs_ = ctx_.player.SavePlayback();
        savedState_ = ctx_.player.playState;
        ctx_.player.StopAndClose();
        stopped_ = true;
    }

    void Reacquire(const std::string& path, const CMp3Info* reread) override {
        const auto index = static_cast<size_t>(listIndex_);
        // The list's path is updated even when nothing was read back, so a renamed file stays
        // reachable from the list.
        ctx_.list.songPaths[index] = path;
        if (!reread) return;
        ctx_.list.songTexts[index] = BuildSongText(*reread, ctx_.list.musicinfo(), ctx_.list.musicinfoFlags());
        if (!stopped_) return;
        // A nonzero result from PlayIndex is treated as failure: failedTries is set to 1 and the
        // player moves on to the next song. Otherwise the saved position and state are restored.
        if (ctx_.player.PlayIndex(listIndex_) != 0) {
            ctx_.player.failedTries = 1;
            ctx_.player.NextSong();
        } else {
            ctx_.player.RestorePlayback(savedPositionMs_, savedState_);
        }
    }

private:
    TagEditorContext& ctx_;
    int32_t listIndex_;
    bool stopped_ = false;
    uint64_t savedPositionMs_ = 0;
    uint8_t savedState_ = 0;
};

// The names of the ID3v1 fields in mask, as the ID3v1 page labels them.
QString V1FieldNames(tagfields::FieldMask mask) {
    using tagfields::V1Field;
    static constexpr std::pair<V1Field, const char*> kNames[] = {
        {V1Field::Title, QT_TRANSLATE_NOOP("TagFields", "タイトル")},
        {V1Field::Artist, QT_TRANSLATE_NOOP("TagFields", "アーティスト")},
        {V1Field::Album, QT_TRANSLATE_NOOP("TagFields", "アルバム")},
        {V1Field::Year, QT_TRANSLATE_NOOP("TagFields", "リリース年")},
        {V1Field::Comment, QT_TRANSLATE_NOOP("TagFields", "コメント")},
    };
    QStringList names;
    // Fields are named in table order and joined with the translated "、"; Title and Comment give
    // "タイトル、コメント". Genre and track are never named.
    for (const auto& [field, name] : kNames) {
        if (mask & tagfields::Bit(field)) names << QCoreApplication::translate("TagFields", name);
    }
    return names.join(QCoreApplication::translate("CtagDlg", "、"));
}

bool Confirm(MessageSink& messages, const std::string& text) {
    // Only OK counts as yes; Cancel, or closing the box, gives false.
    return messages.Show(text, kTitleConfirm, MsgIcon::Question, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

}  // namespace

tagupdate::TagUpdateRequest CtagDlg::BuildRequest() {
    using tagfields::Bit;
    using tagupdate::TagAction;
    tagupdate::TagUpdateRequest request;
    request.path = path_;
    // The request starts from the loaded record with both pages stored over it, so data not on the
    // pages is carried from the file.
    request.fields = record_;
    StorePage(1, request.fields);
    StorePage(2, request.fields);
    // A write-mode box with no selection (index -1) is read as mode 0.
    request.mode = static_cast<Id3v2WriteMode>(std::max(0, v2_->writeMode->currentIndex()));
    request.unsync = ctx_.settings.unsync == 1;
    request.legacy = LegacyCodepageFromSetting(ctx_.settings.legacy);
    if (ctx_.settings.backup == 1) request.backupPath = (fs::path(ctx_.dataFolder) / "backup.mp3").string();

    // A field counts as changed when its box no longer shows the text it was loaded with;
    // a genre when its selection moved (the box's text for a multi-value genre differs from
    // the frame's even when nobody touched it).
    request.v2Changed = tagfields::ChangedV2Fields(record_, request.fields) & ~Bit(tagfields::V2Field::Genre);
    if (v2_->genre->currentIndex() != v2GenreLoaded_) request.v2Changed |= Bit(tagfields::V2Field::Genre);
    request.v1Changed = tagfields::ChangedV1Fields(record_, request.fields) & ~Bit(tagfields::V1Field::Genre);
    if (v1_->genre->currentIndex() != v1GenreLoaded_) request.v1Changed |= Bit(tagfields::V1Field::Genre);

    // ID3v2
    if (record_.hasV2 == 1 && !v2_->present->isChecked()) {
        // Deleting is possible whatever the tag's flags or version.
        if (Confirm(ctx_.messages, S(tr("ID3v2タグを削除しますか？")))) request.v2 = TagAction::Delete;
    } else if (v2_->present->isChecked() && (record_.hasV2 == 0 || request.v2Changed != 0)) {
        // A tag is written when it is new or when any of its fields changed; an unchanged existing
        // tag leaves request.v2 at its default.
        request.v2 = TagAction::Write;
        if (record_.hasV2 == 1 && record_.v2Version == 2) {
            // Every frame is carried over; the question names those without a form in the new version.
            const auto probe = id3v2convert::ConvertFile(path_, id3v2convert::Target::V23Utf16, request.legacy, true);
            std::string lost;
            for (const std::string& id : probe.framesWithoutForm) lost += (lost.empty() ? "" : ", ") + id;
            // A tag that cannot be replaced (frames the walk cannot pass, audio inside the tag
            // with no room before it) is not asked about: the update refuses it and says why.
            const bool refused = probe.status == id3v2convert::Status::UnreadableTag ||
                                 probe.status == id3v2convert::Status::TailNotPadding;
            const QString question =
                lost.empty() ? tr("v2.2タグを書き込みモードのID3v2タグに置き換えますか？\n"
                                  "画像や歌詞などのフレームはすべて引き継がれます")
                             : tr("v2.2タグを書き込みモードのID3v2タグに置き換えますか？\n"
                                  "次のフレームは新しい版に対応する形がないため失われます: %1").arg(Q(lost));
            // A refused tag skips the question but still sets replaceV22, so the update itself
            // reports the reason. A declined question keeps the v2.2 tag as it is.
            if (refused || Confirm(ctx_.messages, S(question))) {
                request.replaceV22 = true;
            } else {
                request.v2 = TagAction::Keep;
            }
        }
    }
    // ID3v1 (no backup copy for it)
    if (record_.hasV1 == 1 && !v1_->present->isChecked()) {
        if (Confirm(ctx_.messages, S(tr("ID3v1タグを削除しますか？")))) request.v1 = TagAction::Delete;
    } else if (v1_->present->isChecked() && (record_.hasV1 == 0 || request.v1Changed != 0)) {
        request.v1 = TagAction::Write;
        // Text no legacy code page holds would turn into '?': never without asking.
        const tagfields::FieldMask lost =
            V1FieldsWithoutForm(request.fields, record_.hasV1 == 1 ? request.v1Changed : tagfields::kAllV1Fields);
        if (lost != 0 && !Confirm(ctx_.messages, S(tr("ID3v1タグの%1には旧形式の文字コードで書けない文字があり、?になります\n"
                                                        "書き込みますか？").arg(V1FieldNames(lost))))) {
            request.v1 = TagAction::Keep;
        }
    }
    // The file name: only a box that no longer holds the file's own name renames the file,
    // to exactly the text typed (with the pattern's tokens expanded). A pattern naming an
    // empty field is refused, naming the fields.
    emptyNameFields_.clear();
    const std::string pattern = S(nameEdit_->text());
    // An empty box never renames the file; ShowUpdateResult reports that the name was emptied.
    if (NameEdited() && !pattern.empty()) {
        emptyNameFields_ = tagupdate::EmptyNameFields(pattern, request.fields);
        if (emptyNameFields_.empty()) {
            const std::string name = ::ExpandNameFormat(pattern, request.fields);
            const std::string target = RenamedPath(path_, name);
            // The question shows the new name as typed (a '/' in it included) with the
            // file's extension. A name that holds a forbidden character is tried too, so
            // that its message is shown.
            const std::string oldName = FileNameOf(path_);
            // The typed name plus whatever RenamedPath placed after it. With path "/a/old.mp3" and
            // name "new", the target "/a/new.mp3" is cut at 10-7+3=6, which gives ".mp3", so
            // newName is "new.mp3".
            const std::string newName = name + target.substr(path_.size() - oldName.size() + name.size());
            // A target equal to the current path is not a rename, so no question is asked.
            if (target != path_ &&
                Confirm(ctx_.messages, S(RenameConfirmText(Q(DisplayText(oldName)), Q(DisplayText(newName)))))) {
                request.rename = true;
                request.newName = name;
            }
        }
    }
    return request;
}

void CtagDlg::ShowUpdateResult(const tagupdate::TagUpdateRequest& request, const tagupdate::TagUpdateResult& result) {
    const bool nameEmptied = NameEdited() && nameEdit_->text().isEmpty();
    // One message box is shown for each entry TagUpdateBoxes returns, in order.
    for (const ResultBox& box : TagUpdateBoxes(request, result, nameEmptied, emptyNameFields_))
        ctx_.messages.Show(box.text.toStdString(), box.title, box.icon);
}

// Compares with the name as displayed, not with the file's bytes, so an untouched box whose bytes
// were replaced counts as unchanged.
bool CtagDlg::NameEdited() const { return nameEdit_->text() != loadedName_; }

void CtagDlg::UpdateNameNote() { nameNote_->setVisible(loadedNameInexact_ && NameEdited()); }

void CtagDlg::UpdateTags() {
    // An Enter that a page marked and that reached the default button ends here: the marker is
    // cleared and nothing is written.
    if (pageEnterMarker == 1) {
        pageEnterMarker = 0;
        return;
    }
    focusedField = 0;
    // The typed pattern is saved before the update and put back afterwards. In continuous mode,
    // LoadTagFile then replaces it unless the name hold is checked.
    const std::string pattern = S(nameEdit_->text());
    // Every question is asked before the file is touched; the writes then run in one go.
    tagupdate::TagUpdateRequest request = BuildRequest();
    EditorPlayer player(ctx_, listIndex_);
    const tagupdate::TagUpdateResult result = tagupdate::RunTagUpdate(request, &player);
    // The record and path take the state after the update, so a later revert or update compares
    // against what was written.
    path_ = result.path;
    pathEdit_->setText(Q(path_));
    record_ = result.after;
    record_.path = path_;
    ShowUpdateResult(request, result);
    nameEdit_->setText(Q(pattern));
    if (continuousMode_) {
        // The counter stops at 255, the largest ID3v1 track value.
        if (autoTrack_->isChecked() && autoTrackCounter_ < 255) ++autoTrackCounter_;
        NextFile();
    } else {
        done(Accepted);
    }
}

void CtagDlg::keyPressEvent(QKeyEvent* e) {
    // An Enter that a page marked is consumed here. Any other Enter goes to QDialog, which presses
    // the default "更新".
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter inside a page: marked by the page, never writes.
        if (pageEnterMarker == 1) {
            pageEnterMarker = 0;
            e->accept();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool CtagDlg::eventFilter(QObject* watched, QEvent* e) {
    // Enter in the file-name edit is swallowed.
    if (watched == nameEdit_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true drops the key, so Enter in the name box reaches neither the edit nor the
        // dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, e);
}
