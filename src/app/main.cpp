// redoz3uduruv: an MP3 player with an ID3 tag editor.
#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CPlayerApp.h"

int main(int argc, char** argv) {
    // The skinned windows need absolute positions (docking), which native Wayland does
    // not give: prefer X11 (XWayland) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication qapp(argc, argv);
    // The built-in skin images live in the ui library's resources; a static library's
    // resources must be registered explicitly.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("redoz3uduruv"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/redoz3uduruv.png")));
    // The tray and hidden windows must not end the program: only "終了" or a close does.
    QApplication::setQuitOnLastWindowClosed(false);

    // The paths as the bytes the shell passed: a file name need not be valid UTF-8, and
    // QApplication::arguments() would replace such bytes. Qt has removed the options it
    // took (-platform, …) from argv by now.
    std::vector<std::string> paths(argv + std::min(argc, 1), argv + argc);

    int status = 0;
    {
        CPlayerApp app;
        if (app.InitInstance(paths)) {
            status = qapp.exec();
        } else {
            status = app.exitCode();
        }
    }
    return status;
}
