#include "app/SingleInstance.h"

#include "app/HandOffMessage.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
constexpr int kAnswerWaitMs = 120000;
constexpr int kWriteWaitMs = 30000;

bool PeerIsSameUser(qintptr fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

void SetSendTimeout(int fd, int ms) {
    struct timeval tv {};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

enum class SendResult { Sent, NotConnected };

// One attempt: connect to `socketPath` (waiting at most `connectMs` when the listener's
// queue is full), write `message` whole and wait for the one-byte answer. A listener
// that never answers still counts as reached once the message is written: the caller
// must not hand the same paths to a second listener.
SendResult SendOnce(const std::string& socketPath, const std::string& message, int connectMs) {
    struct sockaddr_un addr {};
    if (socketPath.size() >= sizeof addr.sun_path) return SendResult::NotConnected;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::NotConnected;
    SetSendTimeout(fd, connectMs);  // a Unix socket's connect waits at most the send timeout
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !PeerIsSameUser(fd)) {
        ::close(fd);
        return SendResult::NotConnected;
    }
    SetSendTimeout(fd, kWriteWaitMs);
    size_t done = 0;
    while (done < message.size()) {
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the listener went away or stalled: the message is lost
        done += static_cast<size_t>(n);
    }
    if (done == message.size()) {
        struct pollfd p {fd, POLLIN, 0};
        while (::poll(&p, 1, kAnswerWaitMs) < 0 && errno == EINTR) {
        }
    }
    ::close(fd);
    return SendResult::Sent;
}

// True when another process holds the instance lock in `folder`. Taking and dropping a
// free lock here is harmless: a first start that meets it for that moment hands its
// paths to whoever wins the lock.
bool LockIsHeld(const std::string& folder) {
    const std::string lockPath = folder + "/" + kLockName;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also drops the lock if we took it
    return held;
}

// The folder as TryBecomePrimary leaves it: our own, a real folder, closed to others.
bool FolderIsReady(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lockFd_ >= 0) close(lockFd_);
}

std::string SingleInstance::DefaultFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/redoz3uduruv";
    return "/tmp/redoz3uduruv-" + std::to_string(getuid());
}

QString SingleInstance::DefaultFolder() { return QFile::decodeName(DefaultFolderPath().c_str()); }

bool SingleInstance::PrepareFolder(const QString& folder) {
    QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    // Refuse a link, a file, another user's folder or one that others may enter.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.constData(), 0700) != 0) return false;
    return true;
}

bool SingleInstance::TryBecomePrimary() {
    if (lockFd_ >= 0) return true;
    if (!PrepareFolder(folder_)) return true;  // cannot coordinate: run on our own
    QByteArray lockPath = QFile::encodeName(folder_ + "/" + kLockName);
    int fd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::Listen() {
    if (lockFd_ < 0) return false;
    QString socketPath = folder_ + "/" + kSocketName;
    QLocalServer::removeServer(socketPath);  // a stale socket of a crashed run; we hold the lock
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath)) return false;
    chmod(QFile::encodeName(socketPath).constData(), 0600);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto onData = [this, socket, buffer]() {
            const QByteArray chunk = socket->readAll();
            buffer->append(chunk.constData(), static_cast<size_t>(chunk.size()));
            std::vector<std::string> paths;
            size_t used = 0;
            switch (handoff::Parse(*buffer, paths, used)) {
            case handoff::ParseStatus::Incomplete: return;
            case handoff::ParseStatus::Bad:
                buffer->clear();
                socket->abort();
                return;
            case handoff::ParseStatus::Complete: break;
            }
            buffer->clear();
            // Answer at once: the sender may end now. The paths are handled from the event
            // loop, where a message box can run without this socket underneath it.
            socket->write("\n", 1);
            socket->flush();
            socket->disconnectFromServer();
            QMetaObject::invokeMethod(
                this, [this, paths = std::move(paths)] { emit handOffReceived(paths); },
                Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, socket, onData);
        if (socket->bytesAvailable() > 0) onData();
    }
}

bool SingleInstance::Deliver(const QString& folder, const QByteArray& text, int tries,
                             int intervalMs) {
    const std::string socketPath = QFile::encodeName(folder + "/" + kSocketName).toStdString();
    const std::string message(text.constData(), static_cast<size_t>(text.size()));
    for (int i = 0; i < tries; ++i) {
        if (SendOnce(socketPath, message, intervalMs) == SendResult::Sent) return true;
        // A refused connection returns at once: wait out the rest of the interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return false;
}

SingleInstance::EarlyHandOff SingleInstance::HandOffBeforeGui(const std::string& folder,
                                                              const std::string& message,
                                                              int tries, int intervalMs) {
    if (!FolderIsReady(folder)) return EarlyHandOff::NoInstance;
    const std::string socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        if (SendOnce(socketPath, message, intervalMs) == SendResult::Sent)
            return EarlyHandOff::Delivered;
        // No listener: a stale socket of a crashed run, or an instance between taking the
        // lock and listening. Only the lock tells them apart.
        if (!LockIsHeld(folder)) return EarlyHandOff::NoInstance;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
    return EarlyHandOff::Unreachable;
}

QByteArray SingleInstance::BuildHandOffText(const std::vector<std::string>& paths,
                                            const std::string& workingDir) {
    std::vector<std::string> absolute;
    absolute.reserve(paths.size());
    for (const std::string& p : paths) absolute.push_back(handoff::MakeAbsolute(p, workingDir));
    const std::string message = handoff::Build(absolute);
    return QByteArray(message.data(), static_cast<qsizetype>(message.size()));
}
