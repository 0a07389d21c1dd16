#pragma once
// One running instance per user. The first process takes a lock in a private runtime
// folder (0700, owned by the user) and listens on a local socket (0600) there; a later
// start finds the lock taken, sends its paths to the socket as raw bytes (HandOffMessage.h)
// and waits until the running instance has taken them. The running instance answers as
// soon as the message is complete and handles the paths afterwards, from its event loop:
// handling may open message boxes, and a box must never run inside the socket's handler
// (the sender may go away and its socket be deleted meanwhile).
//
// Only processes of the same user can reach the socket: the folder admits nobody else,
// and every connection's peer uid is checked before its text is read. The sender checks
// the listener's uid in turn before it writes.
//
// What the senders may cost is bounded (HandOffLimits): the bytes buffered for unfinished
// messages of all connections together, the connections open at once, and the time a
// connection has to deliver its message. A connection over a limit is closed without an
// answer, and the sender tries again; a message whose sender has gone before it was taken
// (it stopped waiting and told its user so) is dropped.
//
// The folder is a byte string from end to end, as the launcher keeps it: $XDG_RUNTIME_DIR
// need not be UTF-8, and a name decoded to text and encoded back would name another folder.
//
// A second start decides before any GUI object exists (HandOffBeforeGui): it needs only
// the folder, the lock and the socket, so it neither connects to a display nor loads
// plugins or fonts.

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/HandOffMessage.h"
#include "app/HandOffSender.h"

class QLocalServer;
class QLocalSocket;

struct HandOffLimits {
    // Bytes of unfinished messages held for all connections together: one message of the
    // largest size the format allows.
    size_t maxBufferedBytes = handoff::kHeaderBytes + handoff::kMaxPayloadBytes;
    int maxConnections = 16;
    // From the connection to its complete message; a sender waits far less for its answer.
    int connectionMs = 2 * handoff::kAnswerWaitMs;
};

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The folder holds "instance.lock" and "instance.sock".
    explicit SingleInstance(std::string folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/redoz3uduruv, or /tmp/redoz3uduruv-<uid> without a runtime dir, as
    // raw bytes, without Qt (usable before any Qt object exists).
    static std::string DefaultFolderPath();
    // Creates the folder 0700 or checks that an existing one is a real folder of ours
    // that nobody else may enter. False when it is not safe to use.
    static bool PrepareFolder(const std::string& folder);

    // True when this process is the running instance (it now holds the lock).
    bool TryBecomePrimary();
    // Primary: start accepting hand-offs. False when the socket cannot be created.
    bool Listen();
    // Replaces the limits (tests use small ones).
    void SetLimits(const HandOffLimits& limits) { limits_ = limits; }
    // What the unfinished messages hold now: connections and their buffered bytes.
    int openConnections() const { return static_cast<int>(pending_.size()); }
    size_t bufferedBytes() const { return bufferedBytes_; }

    // Second start: up to `tries` attempts to reach the running instance, `intervalMs`
    // apart; then sends `text` and waits for the answer (Delivered, NoAnswer, Unreachable).
    static handoff::SendStatus Deliver(const std::string& folder, const QByteArray& text,
                                       int tries = 200, int intervalMs = 100);

    using EarlyHandOff = handoff::SendStatus;
    // Plain POSIX, no Qt (HandOffSender.h): sends `message` to the instance that holds the
    // lock in `folder`.
    static EarlyHandOff HandOffBeforeGui(const std::string& folder, const std::string& message,
                                         int tries = 200, int intervalMs = 100);

    // The hand-off message for `paths` (raw bytes), each made absolute against `workingDir`,
    // and the player commands (HandOffMessage.h's names).
    static QByteArray BuildHandOffText(const std::vector<std::string>& paths,
                                       const std::string& workingDir,
                                       const std::vector<std::string>& commands = {});

signals:
    // A hand-off arrived (possibly without paths or commands). Emitted from the event loop
    // after the sender was answered, never from inside the socket's handler.
    void handOffReceived(const std::vector<std::string>& paths,
                         const std::vector<std::string>& commands);

private:
    void OnNewConnection();
    void OnData(QLocalSocket* socket);
    // Closes a connection whose message is not taken; nothing for one already finished.
    void Drop(QLocalSocket* socket);
    // Stops counting a connection; its buffered bytes are freed.
    void Forget(QLocalSocket* socket);

    std::string folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
    HandOffLimits limits_;
    std::unordered_map<QLocalSocket*, std::string> pending_;  // unfinished messages
    size_t bufferedBytes_ = 0;
};
