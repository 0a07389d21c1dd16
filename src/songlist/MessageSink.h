#pragma once
// The one way core code shows a message box. The program implements it with
// QMessageBox; tests record the calls.

#include <string>
#include <vector>

enum class MsgIcon { Warning, Information, Question };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// Titles used throughout the program.
inline constexpr const char* kTitleError = "エラー";
inline constexpr const char* kTitleConfirm = "確認";
inline constexpr const char* kTitleDone = "完了";
inline constexpr const char* kTitleProgram = "redoz3uduruv";

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MsgAnswer Show(const std::string& text, const std::string& title, MsgIcon icon,
                           MsgButtons buttons = MsgButtons::Ok) = 0;
};

// Records every message and answers with a scripted reply (default: Ok / Yes).
class RecordingMessageSink : public MessageSink {
public:
    struct Message {
        std::string text;
        std::string title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Message> messages;
    std::vector<MsgAnswer> answers;  // consumed front to back; empty → Ok / Yes

    MsgAnswer Show(const std::string& text, const std::string& title, MsgIcon icon,
                   MsgButtons buttons) override {
        messages.push_back({text, title, icon, buttons});
        if (!answers.empty()) {
            MsgAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
};
