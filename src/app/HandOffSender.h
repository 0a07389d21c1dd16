#pragma once
// The sending side of the hand-off, in plain POSIX without Qt, so that both the player and
// the small launcher that starts it can decide "is an instance running?" before any GUI
// library is loaded.
//
// The running instance keeps "instance.lock" (held with flock) and "instance.sock" in a
// private runtime folder (0700, owned by the user). A sender checks the folder, connects,
// checks the listener's uid, writes the message and waits for the one-byte answer.

#include <string>

namespace handoff {

// $XDG_RUNTIME_DIR/redoz3uduruv, or /tmp/redoz3uduruv-<uid> without a runtime dir.
std::string DefaultFolderPath();

enum class SendStatus {
    Delivered,    // the running instance took the message: this process may end
    NoInstance,   // nobody holds the lock (or the folder cannot be used): start the GUI
    Unreachable,  // the lock is held but its socket never accepted within the tries
};

// Sends `message` to the instance that holds the lock in `folder`. A refused or missing
// socket whose lock nobody holds (a crashed instance, or none) returns NoInstance at once;
// a held lock (an instance still starting) is retried up to `tries` times, `intervalMs`
// apart.
SendStatus SendToRunningInstance(const std::string& folder, const std::string& message,
                                 int tries = 200, int intervalMs = 100);

// Up to `tries` connection attempts whatever the lock says (the GUI's own second start,
// which already knows the lock is held). True when the message was written.
bool SendWithRetries(const std::string& folder, const std::string& message, int tries,
                     int intervalMs);

// True when the process at the other end of the connected socket `fd` runs as this user.
bool PeerIsSameUser(int fd);

inline constexpr const char* kLockName = "instance.lock";
inline constexpr const char* kSocketName = "instance.sock";

}  // namespace handoff
