/*
 * Maps each outcome of a tag update (the ID3v2 refusal, the ID3v2 write result, the three
 * warnings, an ID3v1 failure and the rename result) and each rename-pattern field to one Japanese
 * source string, marked with QT_TRANSLATE_NOOP under the TagUpdateMessages context. The marker
 * only lets the string extractor find the texts: each function returns the untranslated source,
 * and the caller translates it afterwards. DescribeNameTokens joins the tokens that
 * EmptyNameFields reports into the list that fills %1 of EmptyNameFieldsSource.
 */
#pragma once
// The source texts (Japanese, context "TagUpdateMessages") for the results of a tag update.
// The tag editor translates them with Qt, the tag tool with its own catalogue reader; both
// take them from here, so each result has one text and one translation.

#include <string>
#include <vector>

#include "tagupdate/TagUpdate.h"

#ifndef QT_TRANSLATE_NOOP
// Without Qt the marker expands to the bare literal and drops the context argument, so the
// functions below compile the same either way.
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace texts {

// Every marker below spells out this same literal, and it has to match this constant, because Qt
// looks up a translation by context and source text together.
inline constexpr const char* kTagUpdateContext = "TagUpdateMessages";

// nullptr for V2Refusal::None.
inline const char* V2RefusalSource(tagupdate::V2Refusal refusal) {
    switch (refusal) {
        // None leaves the switch and reaches the nullptr return, so a caller can test the pointer
        // to tell whether there is anything to show.
        case tagupdate::V2Refusal::None: break;
        case tagupdate::V2Refusal::V22Tag:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "v2.2タグを読み込みました\nv2.2タグは編集できません（削除はできます）");
        case tagupdate::V2Refusal::UnsupportedFlags:
            return QT_TRANSLATE_NOOP("TagUpdateMessages", "未対応のフラグが設定されています\nID3v2タグの編集は行えません");
        case tagupdate::V2Refusal::BackupFailed:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "バックアップファイルの保存に失敗しました\nID3v2タグの編集を中止します");
    }
    // This is also reached for a value outside the enum.
    return nullptr;
}

// nullptr for Id3v2WriteResult::Ok.
inline const char* V2WriteSource(Id3v2WriteResult result) {
    switch (result) {
        // Ok has no text, the same as V2Refusal::None above.
        case Id3v2WriteResult::Ok: break;
        case Id3v2WriteResult::Failed: return QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを編集できませんでした");
        case Id3v2WriteResult::NewFrameFailed:
            return QT_TRANSLATE_NOOP("TagUpdateMessages", "新規フレームの編集に失敗しました");
        case Id3v2WriteResult::TagRemoved:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "ID3v2タグの編集に失敗しました\nファイル保護のためID3v2タグを削除しました");
        case Id3v2WriteResult::DeleteFailed:
            return QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v2タグを削除できませんでした");
        case Id3v2WriteResult::FolderNotWritable:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "ID3v2タグを変更できませんでした\n"
                                     "この変更にはファイルを作り直す必要がありますが（タグが元の領域に収まらない、"
                                     "またはタグの削除）、ファイルのあるフォルダに書き込む権限がありません");
        case Id3v2WriteResult::UnreadableTag:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "ID3v2タグの中に読み取れないフレームがあります\n"
                                     "フレームを失わないよう、ID3v2タグは編集しませんでした（ファイルは変更していません）");
        case Id3v2WriteResult::TailNotPadding:
            return QT_TRANSLATE_NOOP("TagUpdateMessages",
                                     "ID3v2タグの領域に、フレームでもパディングでもないデータ（音声など）が含まれています\n"
                                     "そのデータを動かさずには新しいタグが収まらないため、ID3v2タグは編集しませんでした"
                                     "（ファイルは変更していません）");
    }
    return nullptr;
}

// The warnings of a successful write.
inline const char* SplitHardLinkSource() {
    return QT_TRANSLATE_NOOP("TagUpdateMessages",
                             "ID3v2タグが大きくなったため新しいファイルに書き換えました\n"
                             "このファイルの他のハードリンクは元の内容のままです");
}
inline const char* OwnerNotKeptSource() {
    return QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイルの所有者またはグループを元のとおりに保てませんでした");
}
inline const char* AttributesNotKeptSource() {
    return QT_TRANSLATE_NOOP("TagUpdateMessages",
                             "ファイルの拡張属性（ACLなど）の一部を新しいファイルに引き継げませんでした");
}

// Id3v1WriteResult alone does not say whether the step was deleting or writing, so deleting has to
// be passed in; true picks the delete text.
inline const char* V1FailedSource(bool deleting) {
    return deleting ? QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを削除できませんでした")
                    : QT_TRANSLATE_NOOP("TagUpdateMessages", "ID3v1タグを編集できませんでした");
}

inline const char* RenameSource(RenameResult result) {
    switch (result) {
        // Unlike the other functions, Ok has a text here, so a successful rename is reported as
        // well.
        case RenameResult::Ok: return QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を編集しました");
        case RenameResult::EmptyName:
            return QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名が入力されていないので変更しません");
        case RenameResult::ForbiddenChar:
            // The backslash and the double quote are escaped in the literal, so the message lists
            // the characters that RenameTo refuses.
            return QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |");
        case RenameResult::Failed: return QT_TRANSLATE_NOOP("TagUpdateMessages", "ファイル名を編集できませんでした");
    }
    return nullptr;
}

// A rename refused because fields of the pattern are empty; %1 names them.
inline const char* EmptyNameFieldsSource() {
    // The list built by DescribeNameTokens fills %1.
    return QT_TRANSLATE_NOOP("TagUpdateMessages", "パターンの次の項目が空なので、ファイル名を変更しません: %1");
}

inline const char* NameFieldSource(tagupdate::NameField field) {
    using F = tagupdate::NameField;
    switch (field) {
        case F::Title: return QT_TRANSLATE_NOOP("TagUpdateMessages", "タイトル");
        case F::Artist: return QT_TRANSLATE_NOOP("TagUpdateMessages", "アーティスト");
        case F::Album: return QT_TRANSLATE_NOOP("TagUpdateMessages", "アルバム");
        case F::Year: return QT_TRANSLATE_NOOP("TagUpdateMessages", "リリース年");
        case F::Comment: return QT_TRANSLATE_NOOP("TagUpdateMessages", "コメント");
        case F::Track: return QT_TRANSLATE_NOOP("TagUpdateMessages", "トラック");
        case F::Composer: return QT_TRANSLATE_NOOP("TagUpdateMessages", "作曲");
        case F::OrigArtist: return QT_TRANSLATE_NOOP("TagUpdateMessages", "オリジナルアーティスト");
        case F::Copyright: return QT_TRANSLATE_NOOP("TagUpdateMessages", "著作権");
        // URL is returned without the marker, so the extractor never collects it and it has no
        // catalogue entry.
        case F::Url: return "URL";
        case F::EncodedBy: return QT_TRANSLATE_NOOP("TagUpdateMessages", "エンコードした人or企業");
    }
    // An empty string for values outside the enum, so tr is never handed nullptr.
    return "";
}

// The empty fields as the refusal names them: "%1tr (ID3v1 トラック), %1ti (ID3v1 タイトル)".
// tr gives a source text in the user's language (as std::string).
template <class Translate>
std::string DescribeNameTokens(const std::vector<tagupdate::NameToken>& tokens, Translate tr) {
    std::string text;
    for (const tagupdate::NameToken& t : tokens) {
        // The separator goes before every entry but the first: an empty vector gives an empty
        // string, and a single token gives no comma.
        if (!text.empty()) text += ", ";
        // Each entry is the token, then the tag version from v1, then the translated field name in
        // parentheses.
        text += std::string(t.token) + (t.v1 ? " (ID3v1 " : " (ID3v2 ") + std::string(tr(NameFieldSource(t.field))) + ")";
    }
    return text;
}

}  // namespace texts
