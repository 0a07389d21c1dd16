#include "app/SingleInstance.h"

#include "app/HandOffMessage.h"
#include "app/HandOffSender.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using handoff::kLockName;
using handoff::kSocketName;

constexpr qint64 kReadAheadBytes = 64 * 1024;

// A sender that closed its end before its message was taken has stopped waiting and told
// its user that the player did not answer: acting on the message now would contradict it.
// (A sender that only shut down its writing side still waits: that is not "gone".)
bool SenderHasGone(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return true;
    struct pollfd p {static_cast<int>(socket->socketDescriptor()), 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

SingleInstance::SingleInstance(std::string folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lockFd_ >= 0) close(lockFd_);
}

std::string SingleInstance::DefaultFolderPath() { return handoff::DefaultFolderPath(); }

bool SingleInstance::PrepareFolder(const std::string& folder) {
    const char* path = folder.c_str();
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path, &st) != 0) return false;
    // Refuse a link, a file, another user's folder or one that others may enter.
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path, 0700) != 0) return false;
    return true;
}

bool SingleInstance::TryBecomePrimary() {
    if (lockFd_ >= 0) return true;
    if (!PrepareFolder(folder_)) return true;  // cannot coordinate: run on our own
    const std::string lockPath = folder_ + "/" + kLockName;
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    // Bound here by its bytes and handed to Qt: QLocalServer would take the path as text.
    const std::string socketPath = folder_ + "/" + kSocketName;
    struct sockaddr_un addr {};
    if (socketPath.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    unlink(socketPath.c_str());  // a stale socket of a crashed run; we hold the lock
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return false;
    }
    server_ = new QLocalServer(this);
    if (!server_->listen(fd)) {
        close(fd);
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!handoff::PeerIsSameUser(static_cast<int>(socket->socketDescriptor())) ||
            openConnections() >= limits_.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        pending_.emplace(socket, std::string());
        // Qt reads ahead only this much; the rest waits in the socket until it is taken.
        socket->setReadBufferSize(kReadAheadBytes);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            Forget(socket);
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnData(socket); });
        // A connection that is idle, or too slow, gives its place to the next sender.
        QTimer::singleShot(limits_.connectionMs, socket, [this, socket] { Drop(socket); });
        if (socket->bytesAvailable() > 0) OnData(socket);
    }
}

void SingleInstance::OnData(QLocalSocket* socket) {
    auto it = pending_.find(socket);
    if (it == pending_.end()) return;  // taken or dropped already
    const QByteArray chunk = socket->readAll();
    if (bufferedBytes_ + static_cast<size_t>(chunk.size()) > limits_.maxBufferedBytes) {
        Drop(socket);
        return;
    }
    it->second.append(chunk.constData(), static_cast<size_t>(chunk.size()));
    bufferedBytes_ += static_cast<size_t>(chunk.size());
    handoff::Message message;
    size_t used = 0;
    switch (handoff::Parse(it->second, message, used)) {
    case handoff::ParseStatus::Incomplete: return;
    case handoff::ParseStatus::Bad: Drop(socket); return;
    case handoff::ParseStatus::Complete: break;
    }
    Forget(socket);
    if (SenderHasGone(socket)) {
        socket->abort();
        return;
    }
    // Answer at once: the sender may end now. The paths and commands are handled from
    // the event loop, where a message box can run without this socket underneath it.
    socket->write("\n", 1);
    socket->flush();
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message)] { emit handOffReceived(message.paths, message.commands); },
        Qt::QueuedConnection);
}

void SingleInstance::Drop(QLocalSocket* socket) {
    if (pending_.find(socket) == pending_.end()) return;
    Forget(socket);
    socket->abort();  // the sender sees the connection closed without an answer
}

void SingleInstance::Forget(QLocalSocket* socket) {
    auto it = pending_.find(socket);
    if (it == pending_.end()) return;
    bufferedBytes_ -= it->second.size();
    pending_.erase(it);
}

handoff::SendStatus SingleInstance::Deliver(const std::string& folder, const QByteArray& text,
                                            int tries, int intervalMs) {
    return handoff::SendWithRetries(folder, text.toStdString(), tries, intervalMs);
}

SingleInstance::EarlyHandOff SingleInstance::HandOffBeforeGui(const std::string& folder,
                                                              const std::string& message,
                                                              int tries, int intervalMs) {
    return handoff::SendToRunningInstance(folder, message, tries, intervalMs);
}

QByteArray SingleInstance::BuildHandOffText(const std::vector<std::string>& paths,
                                            const std::string& workingDir,
                                            const std::vector<std::string>& commands) {
    handoff::Message message;
    message.commands = commands;
    message.paths.reserve(paths.size());
    for (const std::string& p : paths) message.paths.push_back(handoff::MakeAbsolute(p, workingDir));
    const std::string bytes = handoff::Build(message);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
