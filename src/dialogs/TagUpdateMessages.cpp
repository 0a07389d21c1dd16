/*
 * Builds the translated texts of a tag update's outcome. Every source string, from texts:: or
 * QT_TRANSLATE_NOOP, passes through Tr. TagUpdateBoxes adds at most one box for each step, in the
 * order ID3v2, ID3v1, rename, reread.
 */
#include "dialogs/TagUpdateMessages.h"

#include <QCoreApplication>

#include "texts/TagUpdateTexts.h"

namespace {

// A null source yields an empty string instead of being passed to translate.
QString Tr(const char* source) {
    return source ? QCoreApplication::translate(texts::kTagUpdateContext, source) : QString();
}

QString V2RefusalText(tagupdate::V2Refusal refusal) { return Tr(texts::V2RefusalSource(refusal)); }

QString V2WriteText(Id3v2WriteResult result) { return Tr(texts::V2WriteSource(result)); }

// The warnings of a successful write: a split hard link, a lost owner, lost attributes (""
// for none).
QString V2WarningText(const tagupdate::TagUpdateResult& result) {
    QStringList lines;
    if (result.splitHardLink) lines << Tr(texts::SplitHardLinkSource());
    if (result.ownerNotKept) lines << Tr(texts::OwnerNotKeptSource());
    if (result.attributesNotKept) lines << Tr(texts::AttributesNotKeptSource());
    // With no flag set the result is "", which TagUpdateBoxes takes to mean no warning.
    return lines.join(u'\n');
}

QString RenameText(RenameResult result) { return Tr(texts::RenameSource(result)); }

}  // namespace

std::vector<ResultBox> TagUpdateBoxes(const tagupdate::TagUpdateRequest& request,
                                      const tagupdate::TagUpdateResult& result, bool nameEmpty,
                                      const std::vector<tagupdate::NameToken>& emptyNameFields) {
    std::vector<ResultBox> boxes;
    // A refusal wins over a failed write; warnings are shown only when neither applies, as Done
    // with Information.
    if (result.v2Refusal != tagupdate::V2Refusal::None) {
        boxes.push_back({V2RefusalText(result.v2Refusal), MsgTitle::Error, MsgIcon::Warning});
    } else if (result.v2Attempted && result.v2 != Id3v2WriteResult::Ok) {
        boxes.push_back({V2WriteText(result.v2), MsgTitle::Error, MsgIcon::Warning});
    } else if (const QString warning = V2WarningText(result); !warning.isEmpty()) {
        boxes.push_back({warning, MsgTitle::Done, MsgIcon::Information});
    }
    // The text differs depending on whether the request deleted the ID3v1 tag or wrote it.
    if (result.v1Attempted && result.v1 != Id3v1WriteResult::Ok) {
        boxes.push_back(
            {Tr(texts::V1FailedSource(request.v1 == tagupdate::TagAction::Delete)), MsgTitle::Error, MsgIcon::Warning});
    }
    // An emptied name box or empty pattern fields replace the rename's own result, even when
    // renameAttempted is set.
    if (nameEmpty) {
        boxes.push_back({RenameText(RenameResult::EmptyName), MsgTitle::Error, MsgIcon::Information});
    } else if (!emptyNameFields.empty()) {
        boxes.push_back({EmptyNameFieldsText(emptyNameFields), MsgTitle::Error, MsgIcon::Warning});
    } else if (result.renameAttempted) {
        boxes.push_back({RenameText(result.rename), result.rename == RenameResult::Ok ? MsgTitle::Done : MsgTitle::Error,
                         result.rename == RenameResult::Ok ? MsgIcon::Information : MsgIcon::Warning});
    }
    if (result.rereadFailed) {
        boxes.push_back({Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "今回の編集でファイルが破損した可能性があります\nファイルを確認してください")),
                         MsgTitle::Error, MsgIcon::Information});
    }
    return boxes;
}

QString RenameConfirmText() {
    return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を変更しますか？"));
}

QString RenameConfirmText(const QString& oldName, const QString& newName) {
    return RenameConfirmText() + u'\n' +
           Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "変更前: %1\n変更後: %2")).arg(oldName, newName);
}

QString EmptyNameFieldsText(const std::vector<tagupdate::NameToken>& fields) {
    // Tr is passed in as the translator, so the field names are translated before arg puts them
    // into the refusal.
    const std::string names =
        texts::DescribeNameTokens(fields, [](const char* source) { return Tr(source).toStdString(); });
    return Tr(texts::EmptyNameFieldsSource()).arg(QString::fromStdString(names));
}
