#pragma once
// A watchdog for the way out, in developer builds (Debug, RelWithDebInfo): when quitting
// takes longer than kQuitWatchdogSeconds, every thread's stack is printed to standard
// error, so that a rare hang at quit leaves the evidence behind instead of a process that
// has to be killed. The stacks come from gdb attached to the process (gdb -batch -p);
// without gdb a line says so. In other builds both functions do nothing.
//
// Start() runs once, early: it starts the one thread that waits. Arm() starts the clock;
// it is safe inside a signal handler (SIGTERM is the usual way a session ends the
// player, and the main thread may be the one that hangs before it sees the signal).

namespace quitwatchdog {

inline constexpr int kQuitWatchdogSeconds = 5;

void Start();
void Arm();

}  // namespace quitwatchdog
