/*
 * Builds the user-facing texts of the core's notices and of box titles. The kNotices table gives
 * each NoticeId its source text, title and icon. NoticeBoxFor finds the row, translates the text
 * in the "Messages" context and fills in the notice's path or file names. ShowNotice hands that
 * box to a MessageSink. JournalNoticesText joins journal notices into paragraphs, capped at
 * kJournalNoticesShown.
 */
#include "app/Messages.h"

#include <QCoreApplication>
#include <QStringList>

#include "songlist/LoadMessages.h"
#include "texts/JournalTexts.h"
#include <algorithm>
#include <iterator>

namespace {

// QT_TRANSLATE_NOOP only marks a text for extraction: the row keeps the source text, and Tr
// translates it when the notice is looked up.
struct NoticeRow {
    NoticeId id;
    const char* text;  // source text of the "Messages" context; %1 is the notice's path
    MsgTitle title;
    MsgIcon icon;
};

// One row per notice; NoticeBoxFor looks a notice up by its id.
constexpr NoticeRow kNotices[] = {
    {NoticeId::ListFull, QT_TRANSLATE_NOOP("Messages", "総曲数が999曲に達しました、読み込みを終了します"),
     MsgTitle::Error, MsgIcon::Information},
    {NoticeId::ListFullBeforeAdding, QT_TRANSLATE_NOOP("Messages", "999曲までしか読み込めません"), MsgTitle::Error,
     MsgIcon::Information},
    {NoticeId::NotLoaded, QT_TRANSLATE_NOOP("Messages", "読み込めなかったファイルがあります"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::NoMp3BelowFolder, QT_TRANSLATE_NOOP("Messages", "\"%1\"フォルダ以下にmp3ファイルがありません"),
     MsgTitle::Error, MsgIcon::Information},
    {NoticeId::NoMp3InFolder, QT_TRANSLATE_NOOP("Messages", "\"%1\"フォルダにmp3ファイルがありません"),
     MsgTitle::Error, MsgIcon::Information},
    {NoticeId::NoMp3InChosenFolder, QT_TRANSLATE_NOOP("Messages", "1曲もmp3ファイルを読み込めませんでした"),
     MsgTitle::Error, MsgIcon::Information},
    {NoticeId::PlaylistNotOpened, QT_TRANSLATE_NOOP("Messages", "m3uファイルを読み込めませんでした"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::NothingToSave, QT_TRANSLATE_NOOP("Messages", "１曲も読み込まれていません"), MsgTitle::Error,
     MsgIcon::Information},
    {NoticeId::SaveFailed, QT_TRANSLATE_NOOP("Messages", "m3uファイルを作成できませんでした"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::SaveDone, QT_TRANSLATE_NOOP("Messages", "m3uファイルを作成しました"), MsgTitle::Done,
     MsgIcon::Information},
    {NoticeId::OpenFailed, QT_TRANSLATE_NOOP("Messages", "再生できませんでした"), MsgTitle::Error, MsgIcon::Warning},
    {NoticeId::PlayFailed, QT_TRANSLATE_NOOP("Messages", "再生に失敗しました"), MsgTitle::Error, MsgIcon::Warning},
    {NoticeId::StopFailed, QT_TRANSLATE_NOOP("Messages", "停止に失敗しました"), MsgTitle::Error, MsgIcon::Warning},
    {NoticeId::PauseFailed, QT_TRANSLATE_NOOP("Messages", "一時停止に失敗しました"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::SeekFailed, QT_TRANSLATE_NOOP("Messages", "位置移動に失敗しました"), MsgTitle::Error, MsgIcon::Warning},
    {NoticeId::PositionFailed, QT_TRANSLATE_NOOP("Messages", "再生時間取得に失敗しました"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::RestoreFailed, QT_TRANSLATE_NOOP("Messages", "再生復帰に失敗しました"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::NothingLoaded, QT_TRANSLATE_NOOP("Messages", "1曲も読み込めませんでした"), MsgTitle::Error,
     MsgIcon::Warning},
    {NoticeId::CannotDelete, QT_TRANSLATE_NOOP("Messages", "ファイル情報を取得できなかったので削除できません"),
     MsgTitle::Error, MsgIcon::Warning},
};

// The context must match the one the texts are marked with, or the lookup finds no translation and
// returns the source text.
QString Tr(const char* source) { return QCoreApplication::translate("Messages", source); }

}  // namespace

NoticeBox NoticeBoxFor(const Notice& notice) {
    const auto row = std::find_if(std::begin(kNotices), std::end(kNotices),
                                  [&](const NoticeRow& r) { return r.id == notice.id; });
    // An id without a row does not fail: it gives an empty text with the Error title and the
    // Warning icon.
    if (row == std::end(kNotices)) return {QString(), MsgTitle::Error, MsgIcon::Warning};
    QString text = Tr(row->text);
    switch (notice.id) {
        case NoticeId::NoMp3BelowFolder:
        // Only these two texts hold %1. The path's bytes are read as UTF-8 by fromStdString.
        case NoticeId::NoMp3InFolder: text = text.arg(QString::fromStdString(notice.path)); break;
        case NoticeId::NotLoaded:
            // Each name goes on a line of its own. A last line then carries the count when more >
            // 0: names "a" and "b" with more 3 give the text, then "a", then "b", then the count
            // line with 3.
            for (const std::string& name : notice.names) text += u'\n' + QString::fromStdString(name);
            if (notice.more > 0) text += u'\n' + Tr(QT_TRANSLATE_NOOP("Messages", "…ほか%1件")).arg(notice.more);
            break;
        default: break;
    }
    return {text, row->title, row->icon};
}

QString TitleText(MsgTitle title) {
    switch (title) {
        case MsgTitle::Error: return QCoreApplication::translate("MessageSink", "エラー");
        case MsgTitle::Confirm: return QCoreApplication::translate("MessageSink", "確認");
        case MsgTitle::Done: return QCoreApplication::translate("MessageSink", "完了");
        // Program has no translated title. It leaves the switch and gets the program's name, as
        // does any value the switch does not name.
        case MsgTitle::Program: break;
    }
    return QStringLiteral("redoz3uduruv");
}

QString JournalNoticesText(const std::vector<safefile::JournalNotice>& notices) {
    QStringList paragraphs;
    // Both bounds hold: 13 notices give 10 paragraphs, then one count paragraph with 3; 4 notices
    // give 4 paragraphs and no count.
    for (size_t i = 0; i < notices.size() && i < kJournalNoticesShown; ++i) {
        const safefile::JournalNotice& n = notices[i];
        QString text = QCoreApplication::translate(texts::kJournalContext, texts::JournalNoticeSource(n.kind));
        // The journal and target paths both pass through loadmsg::ShownName before they are shown.
        const QString journal = QString::fromStdString(loadmsg::ShownName(n.path));
        // Both at once, so that a "%2" within the first path stays as it is.
        text = n.kind == safefile::JournalNotice::Kind::UnsafeFolder
                   ? text.arg(journal)
                   : text.arg(journal, QString::fromStdString(loadmsg::ShownName(n.target)));
        paragraphs << text;
    }
    // Reached only when notices were cut off, so the difference is always at least 1.
    if (notices.size() > kJournalNoticesShown) {
        paragraphs << Tr("…ほか%1件").arg(notices.size() - kJournalNoticesShown);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Show's answer is dropped, since the box only offers Ok.
void ShowNotice(MessageSink& sink, const Notice& notice) {
    const NoticeBox box = NoticeBoxFor(notice);
    sink.Show(box.text.toStdString(), box.title, box.icon, MsgButtons::Ok);
}
