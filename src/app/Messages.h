#pragma once
// The boxes of the core's notices and the titles of every box, in the user's language.

#include <QString>

#include <vector>

#include "mp3/SafeFile.h"
#include "songlist/MessageSink.h"

struct NoticeBox {
    QString text;
    MsgTitle title;
    MsgIcon icon;
};

// The text, title and icon the program shows for a notice.
NoticeBox NoticeBoxFor(const Notice& notice);

// A box title's text.
QString TitleText(MsgTitle title);

// Shows a notice through sink as a box with its text.
void ShowNotice(MessageSink& sink, const Notice& notice);

// The text of a box that tells what the undo journals' replay left alone: one paragraph per
// journal, at most kJournalNoticesShown, then how many more.
inline constexpr size_t kJournalNoticesShown = 10;
QString JournalNoticesText(const std::vector<safefile::JournalNotice>& notices);
