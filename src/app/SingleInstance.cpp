#include "app/SingleInstance.h"

#include "app/HandOffMessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLockName = "instance.lock";
constexpr const char* kSocketName = "instance.sock";
constexpr int kAnswerWaitMs = 120000;

bool PeerIsSameUser(qintptr fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    if (lockFd_ >= 0) close(lockFd_);
}

QString SingleInstance::DefaultFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)) &&
        QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime) + "/redoz3uduruv";
    return QStringLiteral("/tmp/redoz3uduruv-%1").arg(getuid());
}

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
    QString socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(intervalMs)) {
            socket.write(text);
            while (socket.bytesToWrite() > 0)
                if (!socket.waitForBytesWritten(30000)) return false;
            // The answer comes once the running instance has taken the paths.
            socket.waitForReadyRead(kAnswerWaitMs);
            return true;
        }
        // A refused connection returns at once: wait out the rest of the interval.
        QThread::msleep(static_cast<unsigned long>(intervalMs));
    }
    return false;
}

QByteArray SingleInstance::BuildHandOffText(const std::vector<std::string>& paths,
                                            const std::string& workingDir) {
    std::vector<std::string> absolute;
    absolute.reserve(paths.size());
    for (const std::string& p : paths) absolute.push_back(handoff::MakeAbsolute(p, workingDir));
    const std::string message = handoff::Build(absolute);
    return QByteArray(message.data(), static_cast<qsizetype>(message.size()));
}
