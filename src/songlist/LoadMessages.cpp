#include "songlist/LoadMessages.h"

#include "songlist/MessageSink.h"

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

std::string NotLoadedText(const std::string& failures) {
    // Each name is preceded by "\n"; a playlist of 100,000 missing files must not become
    // a box taller than any screen.
    size_t cut = 0;
    int names = 0;
    for (size_t at = failures.find('\n'); at != std::string::npos;
         at = failures.find('\n', at + 1)) {
        if (names == kMaxNamesShown) {
            cut = at;
            break;
        }
        ++names;
    }
    if (cut == 0) return std::string(kNotLoaded) + failures;
    int rest = 0;
    for (size_t i = cut; i < failures.size(); ++i) rest += failures[i] == '\n';
    return std::string(kNotLoaded) + failures.substr(0, cut) + "\n…ほか" +
           std::to_string(rest) + "件";
}

void ShowNotLoaded(MessageSink& sink, const std::string& failures) {
    if (failures.empty()) return;
    sink.Show(NotLoadedText(failures), kTitleError, MsgIcon::Warning);
}

void ShowNoMp3InDroppedFolder(MessageSink& sink, const std::string& folder) {
    sink.Show("\"" + folder + "\"" + kNoMp3InDroppedFolder, kTitleError, MsgIcon::Information);
}

void ShowNoMp3InFavoriteFolder(MessageSink& sink, const std::string& folder) {
    sink.Show("\"" + folder + "\"" + kNoMp3InFavoriteFolder, kTitleError, MsgIcon::Information);
}

}  // namespace loadmsg
