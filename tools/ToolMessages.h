#pragma once
// The tag tool's texts for the results of the tag update, in the user's language. They share
// the tag editor's source texts (context "TagUpdateMessages"), so each has one translation.

#include <string>

#include "tagupdate/TagUpdate.h"

namespace tagtool {

std::string V2RefusalText(tagupdate::V2Refusal refusal);  // "" for None
std::string V2WriteText(Id3v2WriteResult result);         // "" for Ok
// The warnings of a successful write: a split hard link, a lost owner, lost attributes (""
// for none).
std::string V2WarningText(const tagupdate::TagUpdateResult& result);
std::string V1FailedText(bool deleting);
std::string RenameText(RenameResult result);  // the failure's text; "" for Ok

}  // namespace tagtool
