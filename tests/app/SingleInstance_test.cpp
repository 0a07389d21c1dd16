#include "app/HandOffMessage.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

void SpinFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The receiver may run a message box (a nested event loop) for the paths; meanwhile the
// sender reads its answer and goes away, and its socket is deleted inside that loop. The
// answer must already be there, and nothing may touch the deleted socket afterwards.
TEST(SingleInstance, AnswersBeforeHandlingAndSurvivesTheSenderLeavingDuringABox) {
    const fs::path folder = fs::temp_directory_path() / ("redoz-si-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    SingleInstance server(QString::fromStdString(folder.string()));
    ASSERT_TRUE(server.TryBecomePrimary());
    ASSERT_TRUE(server.Listen());

    const std::vector<std::string> sent = {"/m/a|b.mp3", "/m/\x8B\xC8\n.mp3"};
    auto* sender = new QLocalSocket;
    sender->connectToServer(QString::fromStdString((folder / "instance.sock").string()));
    ASSERT_TRUE(sender->waitForConnected(2000));
    sender->write(SingleInstance::BuildHandOffText(sent, "/"));
    sender->flush();

    std::vector<std::string> got;
    bool answeredBeforeHandling = false;
    int handled = 0;
    QObject::connect(&server, &SingleInstance::handOffReceived, [&](const std::vector<std::string>& paths) {
        ++handled;
        got = paths;
        answeredBeforeHandling = sender->waitForReadyRead(1000);
        sender->disconnectFromServer();
        delete sender;
        sender = nullptr;
        SpinFor(300);  // the box's event loop
    });
    for (QDeadlineTimer t(5000); handled == 0 && !t.hasExpired();) SpinFor(20);
    SpinFor(100);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(got, sent);
    EXPECT_TRUE(answeredBeforeHandling);
    delete sender;
    fs::remove_all(folder);
}
