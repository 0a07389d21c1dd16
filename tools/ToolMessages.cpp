#include "ToolMessages.h"

#include "ToolText.h"

namespace tagtool {

namespace {

std::string TrResult(const char* source) { return Tr("TagUpdateMessages", source); }

}  // namespace

std::string V2RefusalText(tagupdate::V2Refusal refusal) {
    switch (refusal) {
        case tagupdate::V2Refusal::None: break;
        case tagupdate::V2Refusal::V22Tag:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "v2.2タグを読み込みました\nv2.2タグは編集できません（削除はできます）"));
        case tagupdate::V2Refusal::UnsupportedFlags:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "未対応のフラグが設定されています\nID3v2タグの編集は行えません"));
        case tagupdate::V2Refusal::BackupFailed:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "バックアップファイルの保存に失敗しました\nID3v2タグの編集を中止します"));
    }
    return "";
}

std::string V2WriteText(Id3v2WriteResult result) {
    switch (result) {
        case Id3v2WriteResult::Ok: break;
        case Id3v2WriteResult::Failed:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを編集できませんでした"));
        case Id3v2WriteResult::NewFrameFailed:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "新規フレームの編集に失敗しました"));
        case Id3v2WriteResult::TagRemoved:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "ID3v2タグの編集に失敗しました\nファイル保護のためID3v2タグを削除しました"));
        case Id3v2WriteResult::DeleteFailed:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを削除できませんでした"));
        case Id3v2WriteResult::FolderNotWritable:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                              "ID3v2タグを変更できませんでした\n"
                                              "この変更にはファイルを作り直す必要がありますが（タグが元の領域に収まらない、"
                                              "またはタグの削除）、ファイルのあるフォルダに書き込む権限がありません"));
    }
    return "";
}

std::string V2WarningText(const tagupdate::TagUpdateResult& result) {
    std::string text;
    if (result.splitHardLink) {
        text += TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages",
                                           "ID3v2タグが大きくなったため新しいファイルに書き換えました\n"
                                           "このファイルの他のハードリンクは元の内容のままです"));
    }
    if (result.ownerNotKept) {
        if (!text.empty()) text += "\n";
        text += TrResult(
            QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイルの所有者またはグループを元のとおりに保てませんでした"));
    }
    return text;
}

std::string V1FailedText(bool deleting) {
    return deleting ? TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを削除できませんでした"))
                    : TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを編集できませんでした"));
}

std::string RenameText(RenameResult result) {
    switch (result) {
        case RenameResult::Ok: break;
        case RenameResult::EmptyName:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名が入力されていないので変更しません"));
        case RenameResult::ForbiddenChar:
            return TrResult(
                QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |"));
        case RenameResult::Failed:
            return TrResult(QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を編集できませんでした"));
    }
    return "";
}

}  // namespace tagtool
