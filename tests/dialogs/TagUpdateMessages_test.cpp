/*
 * Checks that TagUpdateBoxes turns the outcome of a tag update into the message boxes the editor
 * shows. Boxes converts each returned ResultBox into a comparable Shown, and PrintTo lets gtest
 * print a Shown when a comparison fails. For each case, the table test builds a default request
 * and result, lets the case's setter mark the steps that ran and how they ended, and compares the
 * whole list of boxes, order included. It ends by checking the rename confirmation text.
 */
#include "dialogs/TagUpdateMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tagupdate::TagAction;
using tagupdate::TagUpdateRequest;
using tagupdate::TagUpdateResult;
using tagupdate::V2Refusal;

namespace {

// A plain copy of a box, so whole lists compare with == and print on failure. The text is held as
// UTF-8 bytes, so the Japanese expectations compare byte for byte.
struct Shown {
    std::string text;
    MsgTitle title;
    MsgIcon icon;
    bool operator==(const Shown&) const = default;
};

// nameEmpty defaults to false, so only the empty-name case has to pass it. The order of out is the
// order in which TagUpdateBoxes returned the boxes.
std::vector<Shown> Boxes(const TagUpdateRequest& request, const TagUpdateResult& result, bool nameEmpty = false) {
    std::vector<Shown> out;
    for (const ResultBox& b : TagUpdateBoxes(request, result, nameEmpty)) out.push_back({b.text.toStdString(), b.title, b.icon});
    return out;
}

// gtest finds this through argument-dependent lookup on Shown. The title and icon print as their
// underlying integers.
void PrintTo(const Shown& s, std::ostream* os) { *os << "{" << s.text << ", " << int(s.title) << ", " << int(s.icon) << "}"; }

}  // namespace

// Each step's outcome gives the editor's box, with the Japanese text exactly, in the order
// of the steps; a refused or failed ID3v2 step hides the write's warnings.
TEST(TagUpdateBoxes, EachOutcomeGivesItsBoxInStepOrder) {
    // Shared by later cases: in the failed-write case this is the only box expected, even though
    // that case also sets splitHardLink.
    const Shown v2Failed{"ID3v2タグを編集できませんでした", kTitleError, MsgIcon::Warning};
    // The "both warnings" case expects this text with the owner warning appended after a newline,
    // in a single Information box.
    const Shown hardLink{"ID3v2タグが大きくなったため新しいファイルに書き換えました\n"
                         "このファイルの他のハードリンクは元の内容のままです",
                         kTitleDone, MsgIcon::Information};
    const Shown renamed{"ファイル名を編集しました", kTitleDone, MsgIcon::Information};
    // set edits a default-constructed request and result. boxes is the exact list expected, so an
    // empty list means no box at all.
    struct Case {
        const char* name;
        std::function<void(TagUpdateRequest&, TagUpdateResult&)> set;
        bool nameEmpty;
        std::vector<Shown> boxes;
    };
    const Case cases[] = {
        {"nothing to say", [](auto&, auto&) {}, false, {}},
        {"v2.2 refused",
         [](auto&, auto& r) { r.v2Refusal = V2Refusal::V22Tag; },
         false,
         {{"v2.2タグを読み込みました\nv2.2タグは編集できません（削除はできます）", kTitleError, MsgIcon::Warning}}},
        {"backup failed",
         [](auto&, auto& r) { r.v2Refusal = V2Refusal::BackupFailed; },
         false,
         {{"バックアップファイルの保存に失敗しました\nID3v2タグの編集を中止します", kTitleError, MsgIcon::Warning}}},
        {"v2 failed, its warnings not shown",
         [](auto&, auto& r) {
             // splitHardLink is set here to show that a failed ID3v2 step hides the write's
             // warnings: only v2Failed is expected.
             r.v2Attempted = true;
             r.v2 = Id3v2WriteResult::Failed;
             r.splitHardLink = true;
         },
         false,
         {v2Failed}},
        {"folder not writable",
         [](auto&, auto& r) {
             r.v2Attempted = true;
             r.v2 = Id3v2WriteResult::FolderNotWritable;
         },
         false,
         {{"ID3v2タグを変更できませんでした\nこの変更にはファイルを作り直す必要がありますが（タグが元の領域に収まらない、"
           "またはタグの削除）、ファイルのあるフォルダに書き込む権限がありません",
           kTitleError, MsgIcon::Warning}}},
        {"v2 tag that cannot be walked whole",
         [](auto&, auto& r) {
             r.v2Attempted = true;
             r.v2 = Id3v2WriteResult::UnreadableTag;
         },
         false,
         {{"ID3v2タグの中に読み取れないフレームがあります\n"
           "フレームを失わないよう、ID3v2タグは編集しませんでした（ファイルは変更していません）",
           kTitleError, MsgIcon::Warning}}},
        {"v2 tag whose size reaches into the audio",
         [](auto&, auto& r) {
             r.v2Attempted = true;
             r.v2 = Id3v2WriteResult::TailNotPadding;
         },
         false,
         {{"ID3v2タグの領域に、フレームでもパディングでもないデータ（音声など）が含まれています\n"
           "そのデータを動かさずには新しいタグが収まらないため、ID3v2タグは編集しませんでした"
           "（ファイルは変更していません）",
           kTitleError, MsgIcon::Warning}}},
        {"both warnings in one box",
         [](auto&, auto& r) { r.splitHardLink = r.ownerNotKept = true; },
         false,
         {{hardLink.text + "\nファイルの所有者またはグループを元のとおりに保てませんでした", kTitleDone,
           MsgIcon::Information}}},
        {"extended attributes lost",
         [](auto&, auto& r) { r.attributesNotKept = true; },
         false,
         {{"ファイルの拡張属性（ACLなど）の一部を新しいファイルに引き継げませんでした", kTitleDone,
           MsgIcon::Information}}},
        {"v1 delete failed, then renamed",
         [](auto& q, auto& r) {
             // A failed v1 delete followed by an attempted rename gives two boxes, v1 first.
             // rename keeps its default value, which this case expects to produce the renamed box.
             q.v1 = TagAction::Delete;
             r.v1Attempted = true;
             r.v1 = Id3v1WriteResult::Failed;
             r.renameAttempted = true;
         },
         false,
         {{"ID3v1タグを削除できませんでした", kTitleError, MsgIcon::Warning}, renamed}},
        {"v1 write failed",
         [](auto& q, auto& r) {
             q.v1 = TagAction::Write;
             r.v1Attempted = true;
             r.v1 = Id3v1WriteResult::Failed;
         },
         false,
         {{"ID3v1タグを編集できませんでした", kTitleError, MsgIcon::Warning}}},
        {"forbidden name",
         [](auto&, auto& r) {
             r.renameAttempted = true;
             r.rename = RenameResult::ForbiddenChar;
         },
         false,
         {{"ファイル名に以下の文字は使えません\n \\ / : * ? \" < > |", kTitleError, MsgIcon::Warning}}},
        {"rename failed, file unreadable after",
         [](auto&, auto& r) {
             r.renameAttempted = true;
             r.rename = RenameResult::Failed;
             // rereadFailed adds a second box after the rename error, with the error title but the
             // Information icon.
             r.rereadFailed = true;
         },
         false,
         {{"ファイル名を編集できませんでした", kTitleError, MsgIcon::Warning},
          {"今回の編集でファイルが破損した可能性があります\nファイルを確認してください", kTitleError,
           MsgIcon::Information}}},
        {"empty name box", [](auto&, auto&) {}, true,
         {{"ファイル名が入力されていないので変更しません", kTitleError, MsgIcon::Information}}},
    };
    // Each case starts from a fresh request and result, so no flag set by an earlier case carries
    // over.
    for (const Case& c : cases) {
        TagUpdateRequest request;
        TagUpdateResult result;
        c.set(request, result);
        EXPECT_EQ(Boxes(request, result, c.nameEmpty), c.boxes) << c.name;
    }
    // The confirmation text is checked on its own; it does not depend on any request or result.
    EXPECT_EQ(RenameConfirmText().toStdString(), "ファイル名を変更しますか？");
}
