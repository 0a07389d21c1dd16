#include "app/HandOffSender.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace handoff {

namespace {

// 0 would mean no limit at all.
void SetSendTimeout(int fd, int ms) {
    ms = std::max(ms, 1);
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

int64_t NowMs() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

enum class SendResult {
    Answered,  // the listener took the message
    Refused,   // no connection, or the listener closed it without taking the message
    NoAnswer,  // connected, but the message was not taken within the wait
};

// One attempt: connect to `socketPath` (waiting at most `connectMs` when the listener's
// queue is full), write `message` whole and wait for the one-byte answer, all of it within
// `answerWaitMs` of the connection. The listener answers only once it has the whole
// message and closes without an answer only when it will not act on it, so a refused
// message may be sent again.
SendResult SendOnce(const std::string& socketPath, const std::string& message, int connectMs,
                    int answerWaitMs) {
    struct sockaddr_un addr {};
    if (socketPath.size() >= sizeof addr.sun_path) return SendResult::Refused;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendResult::Refused;
    SetSendTimeout(fd, connectMs);  // a Unix socket's connect waits at most the send timeout
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !PeerIsSameUser(fd)) {
        ::close(fd);
        return SendResult::Refused;
    }
    const int64_t deadline = NowMs() + answerWaitMs;
    auto remainingMs = [deadline] { return static_cast<int>(std::max<int64_t>(deadline - NowMs(), 0)); };
    SendResult result = SendResult::NoAnswer;
    size_t done = 0;
    while (done < message.size()) {
        const int left = remainingMs();
        if (left == 0) break;
        SetSendTimeout(fd, left);
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // stalled until the deadline
        if (n <= 0) {
            result = SendResult::Refused;  // closed before it had the whole message
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (done == message.size()) {
        struct pollfd p {fd, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&p, 1, remainingMs())) < 0 && errno == EINTR) {
        }
        if (ready > 0) {
            char answer = 0;
            ssize_t n = 0;
            while ((n = ::recv(fd, &answer, 1, 0)) < 0 && errno == EINTR) {
            }
            result = n == 1 ? SendResult::Answered : SendResult::Refused;
        }
    }
    ::close(fd);
    return result;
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
                                 int tries, int intervalMs, int answerWaitMs) {
    if (!FolderIsReady(folder)) return SendStatus::NoInstance;
    const std::string socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        switch (SendOnce(socketPath, message, intervalMs, answerWaitMs)) {
        case SendResult::Answered: return SendStatus::Delivered;
        case SendResult::NoAnswer: return SendStatus::NoAnswer;
        case SendResult::Refused: break;
        }
        // No listener: a stale socket of a crashed run, or an instance between taking the
        // lock and listening (or at its connection limit). Only the lock tells them apart.
        if (!LockIsHeld(folder)) return SendStatus::NoInstance;
        SleepMs(intervalMs);
    }
    return SendStatus::Unreachable;
}

SendStatus SendWithRetries(const std::string& folder, const std::string& message, int tries,
                           int intervalMs, int answerWaitMs) {
    const std::string socketPath = folder + "/" + kSocketName;
    for (int i = 0; i < tries; ++i) {
        switch (SendOnce(socketPath, message, intervalMs, answerWaitMs)) {
        case SendResult::Answered: return SendStatus::Delivered;
        case SendResult::NoAnswer: return SendStatus::NoAnswer;
        case SendResult::Refused: break;
        }
        // A refused connection returns at once: wait out the rest of the interval.
        SleepMs(intervalMs);
    }
    return SendStatus::Unreachable;
}

}  // namespace handoff
