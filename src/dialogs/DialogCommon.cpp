/*
 * Holds helpers the dialogs share: font setup, a fixed-size frame, translation lookups in context
 * "Dialogs", non-native folder and file choosers with their own labels, and a line splitter for
 * text file contents. The choosers share PrepareChooser's labels. The folder chooser can add a
 * subfolder check box to the dialog's own grid, which works only because the dialog is not the
 * native one.
 */
#include "dialogs/DialogCommon.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QWidget>

namespace dialogs {

void ApplyDialogFont(QWidget* widget) {
    // The static initialiser runs once, on the first call, so the substitutions are registered
    // only once.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QString::fromUtf8(kDialogFontFace),
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
        return true;
    }();
    (void)substituted;
    QFont font(QString::fromUtf8(kDialogFontFace));
    font.setPointSize(10);
    widget->setFont(font);
}

// Call this after the layout is built. The size hint is read now, and widgets added later are not
// counted.
void FixDialogSize(QDialog* dialog, const QSize& atLeast) {
    // A plain dialog frame: title, system menu and close button, no maximise button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Takes the larger of each dimension. For example, a hint of 300×200 with atLeast 400×150
    // gives 400×200.
    dialog->setFixedSize(dialog->sizeHint().expandedTo(atLeast));
}

// The context must match the one in the QT_TRANSLATE_NOOP markers, or the lookup returns the
// source text.
QString Tr(const char* source) { return QCoreApplication::translate("Dialogs", source); }

QString OkText() { return QCoreApplication::translate("Dialogs", "OK"); }
QString CancelText() { return QCoreApplication::translate("Dialogs", "キャンセル"); }
QString RevertText() { return QCoreApplication::translate("Dialogs", "元に戻す"); }

namespace {

// Qt's own file dialog (the check box needs its widgets), with our own labels.
void PrepareChooser(QFileDialog& dialog) {
    // Without the non-native dialog there is no Qt layout, and ChooseFolder could not add its
    // check box.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, QCoreApplication::translate("Dialogs", "場所:"));
    dialog.setLabelText(QFileDialog::FileType, QCoreApplication::translate("Dialogs", "ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Reject, CancelText());
}

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& title, bool* includeSubfolders) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    PrepareChooser(dialog);
    dialog.setLabelText(QFileDialog::FileName, QCoreApplication::translate("Dialogs", "フォルダ:"));
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("Dialogs", "選択"));
    QCheckBox* box = nullptr;
    if (includeSubfolders) {
        box = new QCheckBox(QCoreApplication::translate("Dialogs", "サブフォルダも含む"), &dialog);
        // The box goes in a new bottom row spanning every column. If the layout is not a grid, the
        // box is created but never placed.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // On cancel or an empty selection the result is empty and *includeSubfolders is left
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (includeSubfolders) *includeSubfolders = box->isChecked();
    return dialog.selectedFiles().front();
}

QString ChooseExistingFile(QWidget* parent, const QString& title, const QString& filter) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareChooser(dialog);
    dialog.setLabelText(QFileDialog::FileName, QCoreApplication::translate("Dialogs", "ファイル名:"));
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("Dialogs", "開く"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// Splits at each LF and drops one CR just before it. For example, "a\r\n\nb" gives {"a", "", "b"}.
// A trailing LF adds no empty line, and empty text gives an empty vector.
std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace dialogs
