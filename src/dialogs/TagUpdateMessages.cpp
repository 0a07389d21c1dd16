#include "dialogs/TagUpdateMessages.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* source) { return QCoreApplication::translate("TagUpdateMessages", source); }

QString V2RefusalText(tagupdate::V2Refusal refusal) {
    switch (refusal) {
        case tagupdate::V2Refusal::None: break;
        case tagupdate::V2Refusal::V22Tag:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                        "v2.2タグを読み込みました\nv2.2タグは編集できません（削除はできます）"));
        case tagupdate::V2Refusal::UnsupportedFlags:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                        "未対応のフラグが設定されています\nID3v2タグの編集は行えません"));
        case tagupdate::V2Refusal::BackupFailed:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                        "バックアップファイルの保存に失敗しました\nID3v2タグの編集を中止します"));
    }
    return {};
}

QString V2WriteText(Id3v2WriteResult result) {
    switch (result) {
        case Id3v2WriteResult::Ok: break;
        case Id3v2WriteResult::Failed:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを編集できませんでした"));
        case Id3v2WriteResult::NewFrameFailed:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "新規フレームの編集に失敗しました"));
        case Id3v2WriteResult::TagRemoved:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                        "ID3v2タグの編集に失敗しました\nファイル保護のためID3v2タグを削除しました"));
        case Id3v2WriteResult::DeleteFailed:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを削除できませんでした"));
        case Id3v2WriteResult::FolderNotWritable:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                        "ID3v2タグを変更できませんでした\n"
                                        "この変更にはファイルを作り直す必要がありますが（タグが元の領域に収まらない、"
                                        "またはタグの削除）、ファイルのあるフォルダに書き込む権限がありません"));
    }
    return {};
}

// The warnings of a successful write: a split hard link, a lost owner ("" for none).
QString V2WarningText(const tagupdate::TagUpdateResult& result) {
    QStringList lines;
    if (result.splitHardLink) {
        lines << Tr(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                      "ID3v2タグが大きくなったため新しいファイルに書き換えました\n"
                                      "このファイルの他のハードリンクは元の内容のままです"));
    }
    if (result.ownerNotKept) {
        lines << Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイルの所有者またはグループを元のとおりに保てませんでした"));
    }
    return lines.join(u'\n');
}

QString RenameText(RenameResult result) {
    switch (result) {
        case RenameResult::Ok: return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を編集しました"));
        case RenameResult::EmptyName:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名が入力されていないので変更しません"));
        case RenameResult::ForbiddenChar:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |"));
        case RenameResult::Failed:
            return Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を編集できませんでした"));
    }
    return {};
}

}  // namespace

std::vector<ResultBox> TagUpdateBoxes(const tagupdate::TagUpdateRequest& request,
                                      const tagupdate::TagUpdateResult& result, bool nameEmpty) {
    std::vector<ResultBox> boxes;
    if (result.v2Refusal != tagupdate::V2Refusal::None) {
        boxes.push_back({V2RefusalText(result.v2Refusal), MsgTitle::Error, MsgIcon::Warning});
    } else if (result.v2Attempted && result.v2 != Id3v2WriteResult::Ok) {
        boxes.push_back({V2WriteText(result.v2), MsgTitle::Error, MsgIcon::Warning});
    } else if (const QString warning = V2WarningText(result); !warning.isEmpty()) {
        boxes.push_back({warning, MsgTitle::Done, MsgIcon::Information});
    }
    if (result.v1Attempted && result.v1 != Id3v1WriteResult::Ok) {
        boxes.push_back({request.v1 == tagupdate::TagAction::Delete
                             ? Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを削除できませんでした"))
                             : Tr(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを編集できませんでした")),
                         MsgTitle::Error, MsgIcon::Warning});
    }
    if (nameEmpty) {
        boxes.push_back({RenameText(RenameResult::EmptyName), MsgTitle::Error, MsgIcon::Information});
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
