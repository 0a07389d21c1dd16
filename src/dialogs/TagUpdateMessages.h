#pragma once
// The boxes of the tag update's results, in the user's language.

#include <QString>
#include <vector>

#include "songlist/MessageSink.h"
#include "tagupdate/TagUpdate.h"

struct ResultBox {
    QString text;
    MsgTitle title;
    MsgIcon icon;
};

// The boxes the tag editor shows after an update, in order: the ID3v2 step's failure or
// warning, the ID3v1 step's failure, the rename's outcome (nameEmpty: the name box was
// emptied, which says so instead; emptyNameFields: the rename pattern's fields that were
// empty, which refused the rename), and a file that no longer reads.
std::vector<ResultBox> TagUpdateBoxes(const tagupdate::TagUpdateRequest& request,
                                      const tagupdate::TagUpdateResult& result, bool nameEmpty,
                                      const std::vector<tagupdate::NameToken>& emptyNameFields = {});

// The question asked before a rename.
QString RenameConfirmText();
// The question with the file's present name and the name it is to get (both as shown).
QString RenameConfirmText(const QString& oldName, const QString& newName);

// The refusal of a rename whose pattern names empty fields, naming them.
QString EmptyNameFieldsText(const std::vector<tagupdate::NameToken>& fields);
