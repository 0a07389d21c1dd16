#pragma once
// The source texts (Japanese, context "JournalMessages") for what the undo journals' replay
// left alone (safefile::JournalNotice). The player shows them in a box, the tag tool prints
// them to standard error; both take them from here, so each has one text and one translation.
// %1 is the journal (the folder for an unsafe folder), %2 the file it was written for.

#include "mp3/SafeFile.h"

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace texts {

inline constexpr const char* kJournalContext = "JournalMessages";

inline const char* JournalNoticeSource(safefile::JournalNotice::Kind kind) {
    using Kind = safefile::JournalNotice::Kind;
    switch (kind) {
        case Kind::UnsafeFolder:
            return QT_TRANSLATE_NOOP("JournalMessages",
                                     "書き込みの取り消し記録のフォルダ \"%1\" は、他のユーザーのもの、"
                                     "他のユーザーが書き込めるもの、またはリンクです\n"
                                     "その中の記録は使いません");
        case Kind::Untrusted:
            return QT_TRANSLATE_NOOP("JournalMessages",
                                     "書き込みの取り消し記録 \"%1\" は、他のユーザーのもの、"
                                     "他のユーザーが書き込めるもの、通常のファイルでないもの、または大きすぎるものです\n"
                                     "使わずにそのまま残しました");
        case Kind::ForeignTarget:
            return QT_TRANSLATE_NOOP("JournalMessages",
                                     "\"%2\" は他のユーザーのファイルなので、途中で止まった書き込みを元に戻しませんでした\n"
                                     "（取り消し記録 \"%1\"）");
        case Kind::TargetMissing:
            return QT_TRANSLATE_NOOP("JournalMessages",
                                     "書き込みが途中で止まったファイル \"%2\" が1か月以上見つかりません\n"
                                     "取り消し記録 \"%1\" は、ファイルが戻ったときのために残してあります");
    }
    return "";
}

}  // namespace texts
