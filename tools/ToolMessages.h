#pragma once
// The tag tool's texts for the results of the tag update, in the user's language. They share
// the tag editor's source texts (context "TagUpdateMessages"), so each has one translation.

#include <string>

#include "mp3/SafeFile.h"
#include "tagupdate/TagUpdate.h"

namespace tagtool {

std::string V2RefusalText(tagupdate::V2Refusal refusal);  // "" for None
std::string V2WriteText(Id3v2WriteResult result);         // "" for Ok
// The warnings of a successful write: a split hard link, a lost owner, lost attributes (""
// for none).
std::string V2WarningText(const tagupdate::TagUpdateResult& result);
std::string V1FailedText(bool deleting);
std::string RenameText(RenameResult result);  // the failure's text; "" for Ok
// An ID3v1 field (field: "title", "artist", ...) whose text no legacy code page of the tag
// holds: it is written with '?' in place of the characters without a form.
std::string V1LossText(const std::string& field, const std::string& value);

// What the undo journals' replay left alone, as the player's box says it (context
// "JournalMessages"), on one line.
std::string JournalNoticeText(const safefile::JournalNotice& notice);
// Prints the notices not yet printed to standard error, one line each. The tool installs it
// as the journal notice hook, so that each is printed once, when it arises.
void PrintJournalNotices();

}  // namespace tagtool
