#pragma once

#include <sys/types.h>

// SIGTERM, SIGINT and SIGHUP, caught for the whole life of a process from its first line on, so
// that a host or a user can end it at any moment with exit code 0. While the program starts, a
// signal ends it at once (_exit(0)): nothing is made yet that a close would have to undo, and the
// start may wait on a compositor or a toolkit that never comes back. Once its event loop runs
// (Graceful), a signal only marks the request and makes a descriptor readable: the loop ends the
// program through its normal path. Whatever that path waits on (a compositor that is hung or
// stopped, a toolkit that deadlocks while it shuts its connection down), a watchdog ends the
// process with _exit(0) once the grace time after the first signal has passed.
namespace ExitSignals {

// Installs the handlers; later calls change nothing. graceMs: how long the normal close may take.
void Catch(int graceMs);

// From now on a signal goes to the event loop (Descriptor) instead of ending the process at once.
void Graceful();

// True once a signal has come.
bool Taken();

// Readable once a signal has come, until Drain.
int Descriptor();

// Empties the descriptor; Taken stays true.
void Drain();

// A child the watchdog kills (SIGKILL) before it ends the process, so that no child outlives it;
// 0 for none.
void KillWithProcess(pid_t child);

}  // namespace ExitSignals
