#pragma once
// One running instance per user. The first process takes a lock in a private runtime
// folder (0700, owned by the user) and listens on a local socket (0600) there; a later
// start finds the lock taken, sends its paths as "|path|path…" (UTF-8, zero-terminated)
// to the socket and waits until the running instance has handled them.
//
// Only processes of the same user can reach the socket: the folder admits nobody else,
// and every connection's peer uid is checked before its text is read.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The folder holds "instance.lock" and "instance.sock".
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/redoz3uduruv, or /tmp/redoz3uduruv-<uid> without a runtime dir.
    static QString DefaultFolder();
    // Creates the folder 0700 or checks that an existing one is a real folder of ours
    // that nobody else may enter. False when it is not safe to use.
    static bool PrepareFolder(const QString& folder);

    // True when this process is the running instance (it now holds the lock).
    bool TryBecomePrimary();
    // Primary: start accepting hand-offs. False when the socket cannot be created.
    bool Listen();

    // Second start: up to `tries` attempts to reach the running instance, `intervalMs`
    // apart; then sends `text` and waits for the answer. False when none was reached.
    static bool Deliver(const QString& folder, const QByteArray& text, int tries = 200,
                        int intervalMs = 100);

    // "|" + path for every path, in order (paths made absolute against `workingDir`).
    static QByteArray BuildHandOffText(const QStringList& paths, const QString& workingDir);
    // The paths of a hand-off text; empty pieces are skipped.
    static QStringList SplitHandOffText(const QByteArray& text);

signals:
    // A hand-off arrived; the sender is answered once the connected slots returned.
    void handOffReceived(const QByteArray& text);

private:
    void OnNewConnection();

    QString folder_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};
