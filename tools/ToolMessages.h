#pragma once
// The tag tool's texts for the results of the tag update, in the user's language. They share
// the tag editor's source texts (context "TagUpdateMessages"), so each has one translation.

#include <string>

#include "tagupdate/TagUpdate.h"

namespace tagtool {

std::string V2RefusalText(tagupdate::V2Refusal refusal);  // "" for None
std::string V2WriteText(Id3v2WriteResult result);         // "" for Ok
// The warnings of a successful write, a split hard link and a lost owner ("" for none).
std::string V2WarningText(const tagupdate::TagUpdateResult& result);
std::string V1FailedText(bool deleting);
std::string RenameText(RenameResult result);  // the failure's text; "" for Ok
// An ID3v1 field (field: "title", "artist", ...) whose text no legacy code page of the tag
// holds: it is written with '?' in place of the characters without a form.
std::string V1LossText(const std::string& field, const std::string& value);

}  // namespace tagtool
