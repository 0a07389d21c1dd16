#include "ToolMessages.h"

#include "ToolText.h"
#include "texts/TagUpdateTexts.h"

namespace tagtool {

namespace {

std::string TrResult(const char* source) { return source ? Tr(texts::kTagUpdateContext, source) : std::string(); }

}  // namespace

std::string V2RefusalText(tagupdate::V2Refusal refusal) { return TrResult(texts::V2RefusalSource(refusal)); }

std::string V2WriteText(Id3v2WriteResult result) { return TrResult(texts::V2WriteSource(result)); }

std::string V2WarningText(const tagupdate::TagUpdateResult& result) {
    std::string text;
    if (result.splitHardLink) text += TrResult(texts::SplitHardLinkSource());
    if (result.ownerNotKept) {
        if (!text.empty()) text += "\n";
        text += TrResult(texts::OwnerNotKeptSource());
    }
    return text;
}

std::string V1FailedText(bool deleting) { return TrResult(texts::V1FailedSource(deleting)); }

std::string RenameText(RenameResult result) {
    return result == RenameResult::Ok ? std::string() : TrResult(texts::RenameSource(result));
}

std::string V1LossText(const std::string& field, const std::string& value) {
    return Format(Tr(QT_TRANSLATE_NOOP("TagTool", "ID3v1 の %1 \"%2\" には旧形式の文字コードで書けない文字があり、? になります")),
                  {field, value});
}

}  // namespace tagtool
