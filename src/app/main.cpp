// redoz3uduruv: an MP3 player with an ID3 tag editor.
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/CPlayerApp.h"
#include "app/HandOffMessage.h"
#include "app/MessageBoxSink.h"
#include "app/QuitWatchdog.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"

namespace {

constexpr const char* kNoWindow = QT_TRANSLATE_NOOP("CPlayerApp", "ウインドウが見つかりませんでした");
constexpr const char* kNoAnswer = QT_TRANSLATE_NOOP("CPlayerApp", "起動中のredoz3uduruvが応答しません");

// Qt takes its own options (-platform, -style, …) out of argv only inside QApplication;
// a command line that may hold one goes the GUI way, which hands over what remains.
bool MayHoldQtOptions(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return !a.empty() && a[0] == '-'; });
}

// REDOZ3UDURUV_READY_FD=N (for benchmarks and tests): once both windows are shown and the
// start list is loaded, the running instance writes "ready\n" to descriptor N, and later
// "list N\n" each time a second start's paths have been loaded. Nothing else changes;
// without the variable nothing is written.
int TakeReadyFd() {
    const char* value = std::getenv("REDOZ3UDURUV_READY_FD");
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    unsetenv("REDOZ3UDURUV_READY_FD");  // not for programs this one starts
    if (*end != '\0' || fd < 0 || fd > 1 << 20) return -1;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);  // it stays open: not for programs this one starts
    return static_cast<int>(fd);
}

}  // namespace

int main(int argc, char** argv) {
    // The paths as the bytes the shell passed: a file name need not be valid UTF-8, and
    // QApplication::arguments() would replace such bytes.
    // The player commands (--next, …) are taken out first; the rest are paths, as always.
    const handoff::Message early =
        handoff::SplitCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

    // A second start hands its paths and commands to the running instance and ends before
    // any GUI object exists: no display connection, no plugins, no fonts.
    const int readyFd = TakeReadyFd();
    // The launcher has already tried: after a held lock that never answered, one more try
    // (an instance may have come up meanwhile), then the box; after an instance that took
    // the connection but not the message, the box at once.
    const char* launcherResult = std::getenv(handoff::kTriedVariable);
    const bool launcherTried = launcherResult != nullptr;
    enum class Failure { None, Unreachable, NoAnswer };
    Failure failure = launcherTried && std::string_view(launcherResult) == handoff::kTriedNoAnswer
                          ? Failure::NoAnswer
                          : Failure::None;
    unsetenv(handoff::kTriedVariable);
    if (failure == Failure::None && !MayHoldQtOptions(early.paths)) {
        const std::string cwd = handoff::CurrentFolder();
        handoff::Message message{{}, early.commands};
        message.paths.reserve(early.paths.size());
        for (const std::string& p : early.paths) message.paths.push_back(handoff::MakeAbsolute(p, cwd));
        switch (SingleInstance::HandOffBeforeGui(SingleInstance::DefaultFolderPath(),
                                                 handoff::Build(message), launcherTried ? 1 : 200)) {
        case SingleInstance::EarlyHandOff::Delivered: return 0;
        case SingleInstance::EarlyHandOff::NoAnswer:
            // Said before any display is needed; the box follows where there is one.
            std::fprintf(stderr, "%s\n", handoff::kNoAnswerLine);
            failure = Failure::NoAnswer;
            break;
        case SingleInstance::EarlyHandOff::Unreachable: failure = Failure::Unreachable; break;
        case SingleInstance::EarlyHandOff::NoInstance: break;
        }
    }

    // The skinned windows need absolute positions (docking), which native Wayland does
    // not give: prefer X11 (XWayland) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication qapp(argc, argv);
    // The language (setting "language", else the desktop locale) before any text is shown.
    SetUpLanguage(qapp);
    if (failure != Failure::None) {
        // An instance holds the lock but never took the paths: say so, as the GUI way does.
        const char* text = failure == Failure::NoAnswer ? kNoAnswer : kNoWindow;
        MessageBoxSink([]() -> QWidget* { return nullptr; })
            .Show(QCoreApplication::translate("CPlayerApp", text).toStdString(), kTitleProgram,
                  MsgIcon::Warning, MsgButtons::Ok);
        return 1;
    }
    // The built-in skin images live in the ui library's resources; a static library's
    // resources must be registered explicitly.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("redoz3uduruv"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/redoz3uduruv.png")));
    // The tray and hidden windows must not end the program: only "終了" or a close does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has removed the options it took from argv by now.
    const handoff::Message given =
        handoff::SplitCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));

    // Developer builds: stacks of every thread when quitting hangs.
    quitwatchdog::Start();
    int status = 0;
    {
        CPlayerApp app;
        if (app.InitInstance(given.paths, given.commands)) {
            if (readyFd >= 0) {
                app.loadReportFd = readyFd;
                QTimer::singleShot(0, [&app] { ReportLine(app.loadReportFd, "ready\n"); });
            }
            status = qapp.exec();
        } else {
            status = app.exitCode();
        }
    }
    return status;
}
