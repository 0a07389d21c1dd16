#pragma once
// The one way core code reaches the user with a message box. The core reports what happened
// (a Notice: which result, with the path or names its text needs) and never holds the text:
// the program turns a notice into a box in the user's language (app/Messages.cpp). Texts the
// user interface already holds go through Show. The program implements the sink with
// QMessageBox; tests record the calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class MsgIcon { Warning, Information, Question };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// The titles boxes carry; the program gives each its text.
enum class MsgTitle : uint8_t { Error, Confirm, Done, Program };
inline constexpr MsgTitle kTitleError = MsgTitle::Error;
inline constexpr MsgTitle kTitleConfirm = MsgTitle::Confirm;
inline constexpr MsgTitle kTitleDone = MsgTitle::Done;
inline constexpr MsgTitle kTitleProgram = MsgTitle::Program;

// The results the core reports to the user.
enum class NoticeId : uint8_t {
    // Loading songs and playlists.
    ListFull,             // the list reached its limit while adding; the rest is not read
    ListFullBeforeAdding, // a command that adds was refused because the list is full
    NotLoaded,            // names: the files that could not be read (see Notice::more)
    NoMp3BelowFolder,     // path: a dropped folder with no mp3 file at any depth
    NoMp3InFolder,        // path: a favourite folder with no mp3 file
    NoMp3InChosenFolder,  // the folder chosen in the folder dialog gave no song
    PlaylistNotOpened,    // a playlist that cannot be opened
    // Saving the list as a playlist.
    NothingToSave,
    SaveFailed,
    SaveDone,
    // Playback.
    OpenFailed,
    PlayFailed,
    StopFailed,
    PauseFailed,
    SeekFailed,
    PositionFailed,
    RestoreFailed,
    NothingLoaded,        // no song of the list could be read
    CannotDelete,         // the song's file could not be read, so it is not taken off the list
};

struct Notice {
    NoticeId id{};
    std::string path = {};                // NoMp3BelowFolder, NoMp3InFolder: the folder as shown
    std::vector<std::string> names = {};  // NotLoaded: the first names, as shown
    size_t more = 0;                 // NotLoaded: how many further names were left out

    bool operator==(const Notice&) const = default;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A box with a text the user interface made (already in the user's language).
    virtual MsgAnswer Show(const std::string& text, MsgTitle title, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::Ok) = 0;
    // A result of the core, shown with an OK button.
    virtual void Notify(const Notice& notice) = 0;
};

// Records every box in order and answers with a scripted reply (default: Ok / Yes). A
// notice is recorded as it came (text empty); a test that wants its text uses the
// program's mapping.
class RecordingMessageSink : public MessageSink {
public:
    struct Message {
        std::string text;
        MsgTitle title = MsgTitle::Program;
        MsgIcon icon = MsgIcon::Information;
        MsgButtons buttons = MsgButtons::Ok;
        std::optional<Notice> notice;
    };
    std::vector<Message> messages;
    std::vector<MsgAnswer> answers;  // consumed front to back; empty → Ok / Yes

    MsgAnswer Show(const std::string& text, MsgTitle title, MsgIcon icon,
                   MsgButtons buttons) override {
        messages.push_back({text, title, icon, buttons, std::nullopt});
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    void Notify(const Notice& notice) override {
        Message m;
        m.notice = notice;
        messages.push_back(std::move(m));
    }
    // The notices among the recorded boxes, in order.
    std::vector<Notice> Notices() const {
        std::vector<Notice> out;
        for (const Message& m : messages)
            if (m.notice) out.push_back(*m.notice);
        return out;
    }
};
