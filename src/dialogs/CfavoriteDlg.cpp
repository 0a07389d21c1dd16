/*
 * Lets the user edit the favourites on a working copy. The favourites are a flat list of strings
 * in which entry n is the name at index 2n and the path at 2n+1. On OK the copy is saved to the
 * data folder, and only if saving succeeds is the caller's vector reloaded from what was saved;
 * Cancel leaves it untouched. The list widget shows one row per name. Add, Delete, Up and Down
 * rebuild the rows through FillFavoriteList, then pick a row with select, which also fills or
 * clears the name and path fields.
 */
#include "dialogs/CfavoriteDlg.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/DialogCommon.h"
#include "dialogs/Favorites.h"
#include "songlist/SongText.h"

using dialogs::Q;
using dialogs::S;

CfavoriteDlg::CfavoriteDlg(std::vector<std::string>& favourites, std::string dataFolder,
                           MessageSink& messages, Hooks hooks, QWidget* parent)
    : QDialog(parent), favourites_(favourites), working_(favourites),
      dataFolder_(std::move(dataFolder)), messages_(messages), hooks_(std::move(hooks)) {
    dialogs::ApplyDialogFont(this);
    setWindowTitle(tr("お気に入り"));
    // Default choosers are installed only for empty hooks, so hooks given by the caller take
    // precedence.
    if (!hooks_.chooseFile)
        hooks_.chooseFile = [this] {
            return dialogs::ChooseExistingFile(this, tr("お気に入りに登録するファイルを選択してください"),
                                               tr("MP3ファイル(*.mp3),M3Uファイル(*.m3u) (*.mp3 *.m3u)"));
        };
    if (!hooks_.chooseFolder)
        hooks_.chooseFolder = [this] {
            return dialogs::ChooseFolder(this, dialogs::Tr(dialogs::kMp3FolderChooserTitle));
        };

    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    nameEdit_ = new QLineEdit(this);
    pathEdit_ = new QLineEdit(this);
    auto* fileButton = new QPushButton(tr("ファイル"), this);
    auto* folderButton = new QPushButton(tr("フォルダ"), this);
    auto* add = new QPushButton(tr("追加"), this);
    auto* edit = new QPushButton(tr("編集"), this);
    auto* del = new QPushButton(tr("削除"), this);
    auto* up = new QPushButton(QStringLiteral("↑"), this);
    auto* down = new QPushButton(QStringLiteral("↓"), this);
    auto* ok = new QPushButton(dialogs::OkText(), this);
    auto* cancel = new QPushButton(dialogs::CancelText(), this);
    // No button becomes default by taking the focus, so OK stays the default button.
    for (QPushButton* b : {fileButton, folderButton, add, edit, del, up, down, ok, cancel})
        b->setAutoDefault(false);
    ok->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("一覧"), this));
    left->addWidget(list_, 1);
    auto* moves = new QHBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    moves->addWidget(del);
    left->addLayout(moves);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(tr("名前"), this));
    right->addWidget(nameEdit_);
    right->addWidget(new QLabel(tr("読み込むファイル、フォルダ"), this));
    right->addWidget(pathEdit_);
    auto* choose = new QHBoxLayout;
    choose->addStretch(1);
    choose->addWidget(fileButton);
    choose->addWidget(folderButton);
    right->addLayout(choose);
    auto* addEdit = new QHBoxLayout;
    addEdit->addStretch(1);
    addEdit->addWidget(add);
    addEdit->addWidget(edit);
    right->addLayout(addEdit);
    right->addStretch(1);
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch(1);
    okCancel->addWidget(ok);
    okCancel->addWidget(cancel);
    right->addLayout(okCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    dialogs::FixDialogSize(this, QSize(560, 300));

    FillFavoriteList();
    // The fields follow the selection, not the current row: the list makes its first row
    // current (without selecting it) when it first takes the focus, and the dialog opens
    // with empty fields and nothing selected.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = selectedLine();
        if (row >= 0) ShowFavoriteEntry(row);
    });
    connect(fileButton, &QPushButton::clicked, this, &CfavoriteDlg::OnFile);
    connect(folderButton, &QPushButton::clicked, this, &CfavoriteDlg::OnFolder);
    connect(add, &QPushButton::clicked, this, &CfavoriteDlg::OnAdd);
    connect(edit, &QPushButton::clicked, this, &CfavoriteDlg::OnEdit);
    connect(del, &QPushButton::clicked, this, &CfavoriteDlg::OnDelete);
    connect(up, &QPushButton::clicked, this, &CfavoriteDlg::OnUp);
    connect(down, &QPushButton::clicked, this, &CfavoriteDlg::OnDown);
    connect(ok, &QPushButton::clicked, this, &CfavoriteDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CfavoriteDlg::reject);
}

// Signals are blocked so that clearing and refilling do not fire the selection handler. Each even
// index gives one row, so a trailing name without a path still gets a row. shown_ counts the rows.
void CfavoriteDlg::FillFavoriteList() {
    const QSignalBlocker block(list_);
    list_->clear();
    shown_ = 0;
    for (size_t i = 0; i < working_.size(); i += 2) {
        list_->addItem(Q(favorites::ListLabel(working_[i], static_cast<int>(i / 2))));
        ++shown_;
    }
}

// Entry n is read from indices 2n and 2n+1. A missing path shows as empty, and a negative or too
// large n clears both fields.
void CfavoriteDlg::ShowFavoriteEntry(int n) {
    const size_t i = static_cast<size_t>(2 * n);
    if (n >= 0 && i < working_.size()) {
        nameEdit_->setText(Q(working_[i]));
        pathEdit_->setText(i + 1 < working_.size() ? Q(working_[i + 1]) : QString());
        // The cursor goes to the end so that the end of a long path is visible.
        pathEdit_->setCursorPosition(pathEdit_->text().size());
    } else {
        nameEdit_->clear();
        pathEdit_->clear();
    }
}

// Empty fields are refused with an error. After that, every stored string equal to the new name
// (even indices) or path (odd indices) asks one question. The entry being edited is skipped, and
// the first Cancel stops with false.
bool CfavoriteDlg::CheckFavoriteInput(int n) {
    const std::string name = S(nameEdit_->text());
    const std::string path = S(pathEdit_->text());
    if (name.empty()) {
        messages_.Show(S(tr("名前が入力されていません")), kTitleError, MsgIcon::Information);
        return false;
    }
    if (path.empty()) {
        messages_.Show(S(tr("読み込むパスが入力されていません")), kTitleError, MsgIcon::Information);
        return false;
    }
    // For example, adding ("A", "p") when entry 0 is ("A", "p") asks twice: once for the name,
    // once for the path.
    for (size_t i = 0; i < working_.size(); ++i) {
        const bool isName = i % 2 == 0;
        if (working_[i] != (isName ? name : path)) continue;
        const bool own = n >= 0 && static_cast<int>(i / 2) == n;
        if (own) continue;
        // Whole sentences, one per case.
        QString question;
        if (isName) question = n < 0 ? tr("この名前はすでに登録されています\nさらに追加しますか？")
                                     : tr("この名前はすでに登録されています\n編集しますか？");
        else question = n < 0 ? tr("このパスはすでに登録されています\nさらに追加しますか？")
                              : tr("このパスはすでに登録されています\n編集しますか？");
        if (messages_.Show(S(question), kTitleConfirm, MsgIcon::Question, MsgButtons::OkCancel) != MsgAnswer::Ok)
            return false;
    }
    return true;
}

// Returns the selected row, or -1 when nothing is selected; the current row alone does not count.
int CfavoriteDlg::selectedLine() const {
    const auto items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->row(items.front());
}

// An out-of-range line, such as -1, clears the selection, the current row and both fields.
void CfavoriteDlg::select(int line) {
    if (line < 0 || line >= list_->count()) {
        list_->clearSelection();
        list_->setCurrentRow(-1);
        ShowFavoriteEntry(-1);
        return;
    }
    list_->setCurrentRow(line);
    // The fields are filled here directly as well as through the selection handler.
    ShowFavoriteEntry(line);
}

// The chosen file becomes the path. Its name is what FileNameOf returns minus its last four
// characters, so "song.mp3" gives "song", and a name of four characters or fewer gives an empty
// name.
void CfavoriteDlg::OnFile() {
    const QString file = hooks_.chooseFile();
    if (file.isEmpty()) return;
    pathEdit_->setText(file);
    std::string name = FileNameOf(S(file));
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    nameEdit_->setText(Q(name));
    pathEdit_->setCursorPosition(pathEdit_->text().size());
}

void CfavoriteDlg::OnFolder() {
    const QString folder = hooks_.chooseFolder();
    if (folder.isEmpty()) return;
    pathEdit_->setText(folder);
    // A folder's name is its last component; the root folder is named by its path.
    const std::string folderPath = S(QDir::cleanPath(folder));
    const std::string name = FileNameOf(folderPath);
    nameEdit_->setText(Q(name.empty() ? folderPath : name));
    pathEdit_->setCursorPosition(pathEdit_->text().size());
}

void CfavoriteDlg::OnAdd() {
    // The limit is checked against the shown rows before the input is checked.
    if (shown_ >= favorites::kMaxEntries) {
        messages_.Show(S(tr("50個までしか設定できません")), kTitleConfirm, MsgIcon::Information);
        return;
    }
    if (!CheckFavoriteInput(-1)) return;
    // A trailing name without a path (hand-edited file) gets its empty path first, so
    // that the new pair stays a pair.
    if (working_.size() % 2 == 1) working_.push_back(std::string());
    working_.push_back(S(nameEdit_->text()));
    working_.push_back(S(pathEdit_->text()));
    FillFavoriteList();
    // After adding, both fields are cleared and nothing is selected.
    select(-1);
}

void CfavoriteDlg::OnEdit() {
    const int n = selectedLine();
    if (n < 0 || !CheckFavoriteInput(n)) return;
    const size_t i = static_cast<size_t>(2 * n);
    // An incomplete last entry is padded. For example, a size of 5 with n = 2 gives i = 4, and the
    // vector is resized to 6, giving entry 2 an empty path.
    if (i + 1 >= working_.size()) working_.resize(i + 2);
    working_[i] = S(nameEdit_->text());
    working_[i + 1] = S(pathEdit_->text());
    {
        // Only the edited row's label changes; signals are blocked while it is set.
        const QSignalBlocker block(list_);
        list_->item(n)->setText(Q(favorites::ListLabel(working_[i], n)));
    }
    list_->setCurrentRow(n);
}

void CfavoriteDlg::OnDelete() {
    const int n = selectedLine();
    if (n < 0) return;
    const size_t i = static_cast<size_t>(2 * n);
    // std::min keeps the erase inside the vector when the last entry has no path.
    working_.erase(working_.begin() + static_cast<long>(i),
                   working_.begin() + static_cast<long>(std::min(i + 2, working_.size())));
    const bool wasLast = n == list_->count() - 1;
    FillFavoriteList();
    // The same row number now holds the next entry; after deleting the last row, the row above it
    // is selected. Deleting the only entry gives select(-1).
    select(wasLast ? n - 1 : n);
}

void CfavoriteDlg::OnUp() {
    const int n = selectedLine();
    // The first row cannot move up, and entry n must have its path (index 2n+1) before it is
    // moved.
    if (n <= 0 || static_cast<size_t>(2 * n + 1) >= working_.size()) return;
    favorites::MoveFavoriteUp(working_, n);
    FillFavoriteList();
    select(n - 1);
}

void CfavoriteDlg::OnDown() {
    const int n = selectedLine();
    // Moving entry n down is done as MoveFavoriteUp on entry n+1. The guard needs entry n+1's path
    // at 2n+3; for example, with six strings n = 1 passes because 5 < 6.
    if (n < 0 || n + 1 >= list_->count() || static_cast<size_t>(2 * n + 3) >= working_.size()) return;
    favorites::MoveFavoriteUp(working_, n + 1);
    FillFavoriteList();
    select(n + 1);
}

void CfavoriteDlg::OnOk() {
    // On a failed save the warning is shown and the caller's vector stays as it was. The dialog
    // closes as accepted either way.
    if (favorites::SaveFavorites(dataFolder_, working_))
        favorites::LoadFavorites(dataFolder_, favourites_);
    else
        messages_.Show(S(tr("お気に入りリストの更新に失敗しました")), kTitleError, MsgIcon::Warning);
    accept();
}
