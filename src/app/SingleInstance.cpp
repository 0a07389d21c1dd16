#include "app/SingleInstance.h"

#include "app/HandOffMessage.h"
#include "app/HandOffSender.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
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
        if (!handoff::PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<std::string>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto onData = [this, socket, buffer]() {
            const QByteArray chunk = socket->readAll();
            buffer->append(chunk.constData(), static_cast<size_t>(chunk.size()));
            handoff::Message message;
            size_t used = 0;
            switch (handoff::Parse(*buffer, message, used)) {
            case handoff::ParseStatus::Incomplete: return;
            case handoff::ParseStatus::Bad:
                buffer->clear();
                socket->abort();
                return;
            case handoff::ParseStatus::Complete: break;
            }
            buffer->clear();
            // Answer at once: the sender may end now. The paths and commands are handled from
            // the event loop, where a message box can run without this socket underneath it.
            socket->write("\n", 1);
            socket->flush();
            socket->disconnectFromServer();
            QMetaObject::invokeMethod(
                this,
                [this, message = std::move(message)] {
                    emit handOffReceived(message.paths, message.commands);
                },
                Qt::QueuedConnection);
        };
        connect(socket, &QLocalSocket::readyRead, socket, onData);
        if (socket->bytesAvailable() > 0) onData();
    }
}

bool SingleInstance::Deliver(const std::string& folder, const QByteArray& text, int tries,
                             int intervalMs) {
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
