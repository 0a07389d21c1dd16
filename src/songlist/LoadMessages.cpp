#include "songlist/LoadMessages.h"

#include "mp3/TextCodec.h"
#include "songlist/MessageSink.h"
#include "songlist/SongText.h"

namespace loadmsg {

void ShowLoadMessage(MessageSink& sink, const std::string& text, const std::string& title,
                     int kind) {
    switch (kind) {
        case 0: sink.Show(text, title, MsgIcon::Warning); break;
        case 1: sink.Show(text, title, MsgIcon::Information); break;
        case 2: sink.Show(kFullBeforeDialog, kTitleError, MsgIcon::Information); break;
        case 3: sink.Show(kFullWhileAdding, kTitleError, MsgIcon::Information); break;
        default: break;
    }
}

std::string ShownName(std::string_view name) {
    // A name is bytes (possibly not UTF-8, possibly megabytes from a bad playlist line);
    // the box shows valid UTF-8 and at most kMaxNameBytesShown bytes of it.
    if (name.size() <= kMaxNameBytesShown) {
        std::string shown = DisplayText(name);
        if (shown.size() <= kMaxNameBytesShown) return shown;
    }
    return text::CutUtf8(DisplayText(name.substr(0, kMaxNameBytesShown)), kMaxNameBytesShown) + "…";
}

std::string NotLoadedText(const std::string& failures) {
    // Each name is preceded by "\n"; a playlist of 100,000 missing files must not become
    // a box taller than any screen.
    std::string out(kNotLoaded);
    int names = 0;
    size_t at = failures.find('\n');
    if (at != 0) {  // a collection always starts with "\n"; keep anything before it as it is
        out += ShownName(std::string_view(failures).substr(0, at));
    }
    while (at != std::string::npos) {
        if (names == kMaxNamesShown) {
            int rest = 0;
            for (size_t i = at; i < failures.size(); ++i) rest += failures[i] == '\n';
            return out + "\n…ほか" + std::to_string(rest) + "件";
        }
        const size_t next = failures.find('\n', at + 1);
        out += '\n';
        out += ShownName(std::string_view(failures).substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
        ++names;
    }
    return out;
}

void ShowNotLoaded(MessageSink& sink, const std::string& failures) {
    if (failures.empty()) return;
    sink.Show(NotLoadedText(failures), kTitleError, MsgIcon::Warning);
}

void ShowNoMp3InDroppedFolder(MessageSink& sink, const std::string& folder) {
    sink.Show("\"" + ShownName(folder) + "\"" + kNoMp3InDroppedFolder, kTitleError, MsgIcon::Information);
}

void ShowNoMp3InFavoriteFolder(MessageSink& sink, const std::string& folder) {
    sink.Show("\"" + ShownName(folder) + "\"" + kNoMp3InFavoriteFolder, kTitleError, MsgIcon::Information);
}

}  // namespace loadmsg
