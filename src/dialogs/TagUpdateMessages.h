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
// empty, which says so instead), and a file that no longer reads.
std::vector<ResultBox> TagUpdateBoxes(const tagupdate::TagUpdateRequest& request,
                                      const tagupdate::TagUpdateResult& result, bool nameEmpty);

// The question asked before a rename.
QString RenameConfirmText();
