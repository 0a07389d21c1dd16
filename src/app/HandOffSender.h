#pragma once
// The sending side of the hand-off, in plain POSIX without Qt, so that both the player and
// the small launcher that starts it can decide "is an instance running?" before any GUI
// library is loaded.
//
// The running instance keeps "instance.lock" (held with flock) and "instance.sock" in a
// private runtime folder (0700, owned by the user). A sender checks the folder, connects,
// checks the listener's uid, writes the message and waits for the one-byte answer. The
// folder is a byte string throughout: $XDG_RUNTIME_DIR need not be UTF-8.

#include <string>

namespace handoff {

// $XDG_RUNTIME_DIR/redoz3uduruv, or /tmp/redoz3uduruv-<uid> without a runtime dir.
std::string DefaultFolderPath();

enum class SendStatus {
    Delivered,    // the running instance took the message: this process may end
    NoInstance,   // nobody holds the lock (or the folder cannot be used): start the GUI
    Unreachable,  // the lock is held but its socket never accepted within the tries
    NoAnswer,     // the running instance took the connection but not the message in time
                  // (it is frozen or busy); it will not act on the message later
};

// How long a sender waits for the running instance to take its message, from the moment
// it is connected: a frozen instance must not keep a second start waiting. An instance
// that sees the sender gone before it took the message drops the message.
inline constexpr int kAnswerWaitMs = 5000;

// Sends `message` to the instance that holds the lock in `folder`. A refused or missing
// socket whose lock nobody holds (a crashed instance, or none) returns NoInstance at once;
// a held lock (an instance still starting, or one that closed the connection without
// taking the message, e.g. at its connection limit) is retried up to `tries` times,
// `intervalMs` apart. A connection that gets no answer within `answerWaitMs` ends the
// tries with NoAnswer.
SendStatus SendToRunningInstance(const std::string& folder, const std::string& message,
                                 int tries = 200, int intervalMs = 100,
                                 int answerWaitMs = kAnswerWaitMs);

// Up to `tries` connection attempts whatever the lock says (the GUI's own second start,
// which already knows the lock is held): Delivered, NoAnswer or Unreachable.
SendStatus SendWithRetries(const std::string& folder, const std::string& message, int tries,
                           int intervalMs, int answerWaitMs = kAnswerWaitMs);

// True when the process at the other end of the connected socket `fd` runs as this user.
bool PeerIsSameUser(int fd);

// The launcher tells the GUI program it execs what its own try gave: the variable is set
// after a held lock that never accepted, to kTriedNoAnswer after an instance that did not
// take the message (the GUI program then only shows the box).
inline constexpr const char* kTriedVariable = "REDOZ3UDURUV_HANDOFF_TRIED";
inline constexpr const char* kTriedNoAnswer = "no-answer";
// Standard error's line for NoAnswer, before any display is needed.
inline constexpr const char* kNoAnswerLine = "redoz3uduruv: the running player does not answer";

inline constexpr const char* kLockName = "instance.lock";
inline constexpr const char* kSocketName = "instance.sock";

}  // namespace handoff
