#include "app/SingleInstance.h"

#include "app/HandOffMessage.h"
#include "app/HandOffSender.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using handoff::kLockName;
using handoff::kSocketName;

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lockFd_ >= 0) close(lockFd_);
}

std::string SingleInstance::DefaultFolderPath() { return handoff::DefaultFolderPath(); }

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

bool SingleInstance::Deliver(const QString& folder, const QByteArray& text, int tries,
                             int intervalMs) {
    return handoff::SendWithRetries(QFile::encodeName(folder).toStdString(), text.toStdString(),
                                    tries, intervalMs);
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
