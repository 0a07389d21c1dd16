/*
 * Turns tag update, rename and journal results into texts in the user's language, looking each
 * source text up through Tr in its shared context. A result whose source lookup yields null gives
 * an empty string, so results without a message produce "".
 */
#include "ToolMessages.h"

#include "ToolText.h"
#include "texts/JournalTexts.h"
#include "texts/TagUpdateTexts.h"

#include <cstdio>

namespace tagtool {

namespace {

// A null source becomes an empty string instead of reaching Tr.
std::string TrResult(const char* source) { return source ? Tr(texts::kTagUpdateContext, source) : std::string(); }

}  // namespace

std::string V2RefusalText(tagupdate::V2Refusal refusal) { return TrResult(texts::V2RefusalSource(refusal)); }

std::string V2WriteText(Id3v2WriteResult result) { return TrResult(texts::V2WriteSource(result)); }

std::string V2WarningText(const tagupdate::TagUpdateResult& result) {
    std::string text;
    if (result.splitHardLink) text += TrResult(texts::SplitHardLinkSource());
    if (result.ownerNotKept) {
        // A newline goes only between warnings, so two flags give two lines with no trailing
        // newline, and no flags give "".
        if (!text.empty()) text += "\n";
        text += TrResult(texts::OwnerNotKeptSource());
    }
    if (result.attributesNotKept) {
        if (!text.empty()) text += "\n";
        text += TrResult(texts::AttributesNotKeptSource());
    }
    return text;
}

std::string V1FailedText(bool deleting) { return TrResult(texts::V1FailedSource(deleting)); }

std::string RenameText(RenameResult result) {
    // Ok is answered here without consulting the source lookup.
    return result == RenameResult::Ok ? std::string() : TrResult(texts::RenameSource(result));
}

std::string JournalNoticeText(const safefile::JournalNotice& notice) {
    std::string text = Format(Tr(texts::kJournalContext, texts::JournalNoticeSource(notice.kind)),
                              {notice.path, notice.target});
    // Newlines from the translation or from the inserted path become spaces, so each notice prints
    // as exactly one line.
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

void PrintJournalNotices() {
    for (const safefile::JournalNotice& notice : safefile::TakeJournalNotices()) {
        // The line is built whole and written with a single fputs.
        const std::string line = JournalNoticeText(notice) + "\n";
        std::fputs(line.c_str(), stderr);
    }
}

std::string V1LossText(const std::string& field, const std::string& value) {
    return Format(Tr(QT_TRANSLATE_NOOP("TagTool", "ID3v1 の %1 \"%2\" には旧形式の文字コードで書けない文字があり、? になります")),
                  {field, value});
}

}  // namespace tagtool
