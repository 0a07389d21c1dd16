#include "app/HandOffSender.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace handoff {

namespace {

constexpr int kAnswerWaitMs = 120000;
constexpr int kWriteWaitMs = 30000;

void SetSendTimeout(int fd, int ms) {
    struct timeval tv {};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void SleepMs(int ms) {
    struct timespec ts {ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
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

// The folder as the running instance leaves it: our own, a real folder, closed to others.
bool FolderIsReady(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

bool PeerIsSameUser(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

std::string DefaultFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/redoz3uduruv";
    return "/tmp/redoz3uduruv-" + std::to_string(getuid());
}

SendStatus SendToRunningInstance(const std::string& folder, const std::string& message,
                                 int tries, int intervalMs) {
    if (!FolderIsReady(folder)) return SendStatus::NoInstance;
    const std::string socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        if (SendOnce(socketPath, message, intervalMs) == SendResult::Sent)
            return SendStatus::Delivered;
        // No listener: a stale socket of a crashed run, or an instance between taking the
        // lock and listening. Only the lock tells them apart.
        if (!LockIsHeld(folder)) return SendStatus::NoInstance;
        SleepMs(intervalMs);
    }
    return SendStatus::Unreachable;
}

bool SendWithRetries(const std::string& folder, const std::string& message, int tries,
                     int intervalMs) {
    const std::string socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        if (SendOnce(socketPath, message, intervalMs) == SendResult::Sent) return true;
        // A refused connection returns at once: wait out the rest of the interval.
        SleepMs(intervalMs);
    }
    return false;
}

}  // namespace handoff
