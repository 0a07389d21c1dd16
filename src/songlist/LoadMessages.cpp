#include "songlist/LoadMessages.h"

#include "mp3/TextCodec.h"
#include "songlist/SongText.h"

namespace loadmsg {

std::string ShownName(std::string_view name) {
    // A name is bytes (possibly not UTF-8, possibly megabytes from a bad playlist line);
    // the box shows valid UTF-8 and at most kMaxNameBytesShown bytes of it.
    if (name.size() <= kMaxNameBytesShown) {
        std::string shown = DisplayText(name);
        if (shown.size() <= kMaxNameBytesShown) return shown;
    }
    return text::CutUtf8(DisplayText(name.substr(0, kMaxNameBytesShown)), kMaxNameBytesShown) + "…";
}

Notice NotLoadedNotice(const std::string& failures) {
    // Each name is preceded by "\n"; a playlist of 100,000 missing files must not become
    // a box taller than any screen.
    Notice notice{NoticeId::NotLoaded};
    size_t at = failures.find('\n');
    if (at != 0) {  // a collection always starts with "\n"; keep anything before it as a name
        notice.names.push_back(ShownName(std::string_view(failures).substr(0, at)));
    }
    while (at != std::string::npos) {
        if (notice.names.size() == size_t(kMaxNamesShown)) {
            for (size_t i = at; i < failures.size(); ++i) notice.more += failures[i] == '\n';
            return notice;
        }
        const size_t next = failures.find('\n', at + 1);
        notice.names.push_back(ShownName(
            std::string_view(failures).substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1)));
        at = next;
    }
    return notice;
}

void ShowNotLoaded(MessageSink& sink, const std::string& failures) {
    if (failures.empty()) return;
    sink.Notify(NotLoadedNotice(failures));
}

void ShowNoMp3InDroppedFolder(MessageSink& sink, const std::string& folder) {
    sink.Notify({NoticeId::NoMp3BelowFolder, ShownName(folder)});
}

void ShowNoMp3InFavoriteFolder(MessageSink& sink, const std::string& folder) {
    sink.Notify({NoticeId::NoMp3InFolder, ShownName(folder)});
}

}  // namespace loadmsg
