#include "app/HandOffMessage.h"
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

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
    SingleInstance server(folder.string());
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

// The second start's decision before any GUI object exists: a folder without an instance
// or with a crashed instance's socket starts the GUI; an instance that holds the lock but
// never listens is reported; a listening one takes the message.
TEST(SingleInstance, HandOffBeforeGuiTellsNoInstanceStaleSocketSilentAndRunningApart) {
    using Early = SingleInstance::EarlyHandOff;
    const fs::path folder = fs::temp_directory_path() / ("redoz-early-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string dir = folder.string();
    const std::string message = handoff::Build({"/m/a.mp3"});

    EXPECT_EQ(SingleInstance::HandOffBeforeGui(dir, message, 3, 10), Early::NoInstance) << "no folder";
    ASSERT_TRUE(SingleInstance::PrepareFolder(dir));
    EXPECT_EQ(SingleInstance::HandOffBeforeGui(dir, message, 3, 10), Early::NoInstance) << "empty folder";

    {
        // A crashed instance leaves an unlocked lock file and a socket nobody listens on.
        SingleInstance crashed(dir);
        ASSERT_TRUE(crashed.TryBecomePrimary());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (folder / "instance.sock").c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    EXPECT_EQ(SingleInstance::HandOffBeforeGui(dir, message, 3, 10), Early::NoInstance) << "stale socket";

    SingleInstance running(dir);
    ASSERT_TRUE(running.TryBecomePrimary());
    EXPECT_EQ(SingleInstance::HandOffBeforeGui(dir, message, 3, 10), Early::Unreachable)
        << "lock held, nobody listening";

    ASSERT_TRUE(running.Listen());
    std::vector<std::string> got;
    QObject::connect(&running, &SingleInstance::handOffReceived,
                     [&](const std::vector<std::string>& paths) { got = paths; });
    std::atomic<int> result{-1};
    std::thread sender([&] { result = static_cast<int>(SingleInstance::HandOffBeforeGui(dir, message, 3, 10)); });
    for (QDeadlineTimer t(5000); (result < 0 || got.empty()) && !t.hasExpired();) SpinFor(10);
    sender.join();
    EXPECT_EQ(result, static_cast<int>(Early::Delivered));
    EXPECT_EQ(got, std::vector<std::string>{"/m/a.mp3"});
    fs::remove_all(folder);
}

// A folder that others may enter is never used for a hand-off: the start goes the GUI way,
// which closes the folder before it takes the lock.
TEST(SingleInstance, HandOffBeforeGuiIgnoresAnOpenFolder) {
    const fs::path folder = fs::temp_directory_path() / ("redoz-open-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    SingleInstance running(folder.string());
    ASSERT_TRUE(running.TryBecomePrimary());
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(SingleInstance::HandOffBeforeGui(folder.string(), handoff::Build(std::vector<std::string>{}), 3, 10),
              SingleInstance::EarlyHandOff::NoInstance);
    fs::remove_all(folder);
}

namespace {

// A connected socket to `path`, or -1.
int Connect(const std::string& path, bool nonBlocking) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the other end has closed `fd` (end of file or a reset), waiting at most `ms`.
bool ClosedByPeer(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

std::string Header(uint32_t payloadBytes) {
    std::string h = "RZH1";
    for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((payloadBytes >> shift) & 0xFF);
    return h;
}

}  // namespace

// Misbehaving senders (many connections, each announcing the largest message and never
// finishing it) hold a bounded number of connections and bytes; a connection that sends
// nothing is closed after its time; afterwards a real second start is taken as usual.
TEST(SingleInstance, SendersCostBoundedConnectionsBytesAndTime) {
    const fs::path folder = fs::temp_directory_path() / ("redoz-limits-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string dir = folder.string();
    const std::string socketPath = (folder / "instance.sock").string();
    SingleInstance server(dir);
    ASSERT_TRUE(server.TryBecomePrimary());
    ASSERT_TRUE(server.Listen());
    HandOffLimits limits;
    limits.maxBufferedBytes = 1u << 20;
    limits.maxConnections = 4;
    limits.connectionMs = 1500;
    server.SetLimits(limits);
    std::vector<std::string> got;
    QObject::connect(&server, &SingleInstance::handOffReceived,
                     [&](const std::vector<std::string>& paths) { got = paths; });

    // The flood: for a second, keep up to 24 connections open, each sending 64 KiB pieces
    // of a message that claims 60 MiB; a connection the server closes is replaced.
    std::atomic<bool> flooding{true};
    std::atomic<int> connectionsMade{0}, closedByServer{0};
    std::thread flood([&] {
        const std::string piece(64 * 1024, 'x');
        std::vector<int> fds;
        while (flooding) {
            while (fds.size() < 24) {
                const int fd = Connect(socketPath, true);
                if (fd < 0) break;
                ::send(fd, Header(60u << 20).data(), 8, MSG_NOSIGNAL);
                fds.push_back(fd);
                ++connectionsMade;
            }
            for (int& fd : fds) {
                if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
                    ::close(fd);
                    fd = -1;
                    ++closedByServer;
                }
            }
            fds.erase(std::remove(fds.begin(), fds.end(), -1), fds.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int fd : fds) ::close(fd);
    });
    size_t mostBytes = 0;
    int mostConnections = 0;
    for (QDeadlineTimer t(1000); !t.hasExpired();) {
        SpinFor(5);
        mostBytes = std::max(mostBytes, server.bufferedBytes());
        mostConnections = std::max(mostConnections, server.openConnections());
    }
    flooding = false;
    flood.join();
    EXPECT_GT(mostBytes, 0u);
    EXPECT_LE(mostBytes, limits.maxBufferedBytes);
    EXPECT_GT(mostConnections, 0);
    EXPECT_LE(mostConnections, limits.maxConnections);
    EXPECT_GT(closedByServer.load(), 0) << connectionsMade.load() << " connections made";

    // An idle connection: its place is given back after its time (generous bound).
    for (QDeadlineTimer t(10000); server.openConnections() > 0 && !t.hasExpired();) SpinFor(20);
    const int idle = Connect(socketPath, false);
    ASSERT_GE(idle, 0);
    bool idleClosed = false;
    for (QDeadlineTimer t(20000); !idleClosed && !t.hasExpired();) {
        SpinFor(50);
        idleClosed = ClosedByPeer(idle, 0);
    }
    ::close(idle);
    EXPECT_TRUE(idleClosed);
    EXPECT_EQ(server.openConnections(), 0);
    EXPECT_EQ(server.bufferedBytes(), 0u);

    std::atomic<int> result{-1};
    std::thread sender([&] {
        result = static_cast<int>(SingleInstance::HandOffBeforeGui(dir, handoff::Build({"/m/a.mp3"}), 50, 20));
    });
    for (QDeadlineTimer t(20000); (result < 0 || got.empty()) && !t.hasExpired();) SpinFor(10);
    sender.join();
    EXPECT_EQ(result, static_cast<int>(SingleInstance::EarlyHandOff::Delivered));
    EXPECT_EQ(got, std::vector<std::string>{"/m/a.mp3"});
    fs::remove_all(folder);
}

// A running instance that does not take the message (frozen: its event loop does not run)
// keeps a second start a few seconds, then the start reports it; once the instance runs
// again it does not act on the message, whose sender has told its user it did not answer.
TEST(SingleInstance, SecondStartGivesUpOnAFrozenInstanceWhichThenDropsTheMessage) {
    const fs::path folder = fs::temp_directory_path() / ("redoz-frozen-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::string dir = folder.string();
    SingleInstance frozen(dir);
    ASSERT_TRUE(frozen.TryBecomePrimary());
    ASSERT_TRUE(frozen.Listen());
    int handled = 0;
    QObject::connect(&frozen, &SingleInstance::handOffReceived, [&] { ++handled; });

    const auto started = std::chrono::steady_clock::now();
    // On this thread: the instance's loop does not run until the sender has finished.
    const auto result = SingleInstance::HandOffBeforeGui(dir, handoff::Build({"/m/a.mp3"}), 3, 10);
    EXPECT_EQ(result, SingleInstance::EarlyHandOff::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    SpinFor(500);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(frozen.openConnections(), 0);
    fs::remove_all(folder);
}

// A runtime folder whose name is not UTF-8 is used by its bytes: the first start holds
// the lock and listens there, a second start finds it and hands over.
TEST(SingleInstance, RuntimeFolderNotInUtf8KeepsOneInstance) {
    const fs::path base = fs::temp_directory_path() / ("redoz-bytes-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const std::string runtime = base.string() + "/run-\xFF\xFE\x8B\xC8";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    const std::string dir = SingleInstance::DefaultFolderPath();
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", savedRuntime);
    EXPECT_EQ(dir, runtime + "/redoz3uduruv");

    SingleInstance first(dir);
    ASSERT_TRUE(first.TryBecomePrimary());
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(fs::is_socket(fs::path(dir) / "instance.sock"));
    SingleInstance second(dir);
    EXPECT_FALSE(second.TryBecomePrimary()) << "the second start must see the first one's lock";

    std::vector<std::string> got;
    QObject::connect(&first, &SingleInstance::handOffReceived,
                     [&](const std::vector<std::string>& paths) { got = paths; });
    std::atomic<int> result{-1};
    std::thread sender([&] {
        result = static_cast<int>(SingleInstance::HandOffBeforeGui(dir, handoff::Build({"/m/\xFF.mp3"}), 3, 10));
    });
    for (QDeadlineTimer t(10000); (result < 0 || got.empty()) && !t.hasExpired();) SpinFor(10);
    sender.join();
    EXPECT_EQ(result, static_cast<int>(SingleInstance::EarlyHandOff::Delivered));
    EXPECT_EQ(got, std::vector<std::string>{"/m/\xFF.mp3"});
    fs::remove_all(base);
}
