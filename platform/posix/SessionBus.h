#pragma once

// The D-Bus session bus as libdbus finds it, whether it answers, and the address the toolkit is
// given. A bus daemon that is stopped or hung still accepts connections (the kernel queues them)
// but never answers, and one may answer the first words and then fall silent: a program that
// waits on it, as the toolkit's accessibility bridge does with no time limit, waits for ever.
// And with no bus at all libdbus starts one for the X display ("autolaunch"), a daemon that
// outlives the program. Every program here takes its bus address from this file.

#include <string>
#include <utility>
#include <vector>

namespace SessionBus {

// One entry of a bus address: "transport:key=value,...", with the values' %XX escapes undone.
struct TEntry {
    std::string Text;       // the entry as written, to be handed on to libdbus
    std::string Transport;  // "unix", "tcp", "nonce-tcp", "autolaunch", ...
    std::vector<std::pair<std::string, std::string>> Keys;

    // The value of a key; empty when the entry has none.
    std::string Value(const std::string& key) const;
};

// The entries libdbus tries, in its order, for the session bus: those of the address given
// (DBUS_SESSION_BUS_ADDRESS, entries separated by ';'), or with no address the user's bus at
// runtimeDir/bus when a socket of this user's is there, as libdbus looks. Entries libdbus would
// refuse (no transport, a broken %XX escape) are left out, and so are those with which libdbus
// would start a bus of its own (autolaunch:), and with no address and no bus libdbus's fallback,
// an autolaunch, too: nothing here ever starts a bus.
std::vector<TEntry> ParseAddress(const char* address, const char* runtimeDir);

// The entries joined back into an address; kNoBus when there are none.
std::string JoinAddress(const std::vector<TEntry>& entries);

enum class TState {
    Answers,  // a bus took the connection and answered every question in time
    Silent,   // a bus took the connection but fell silent, refused us or closed within the time
    Absent,   // no entry takes connections
};

struct TProbe {
    TState State = TState::Absent;
    // The entry that took the connection, when it answered: libdbus, given only this entry,
    // connects where the answers came from.
    std::string Address;
};

// Connects to the entries in turn, as libdbus does (the first that takes the connection is the
// bus), and asks that bus, within timeoutMs in all, what a client of it asks when it starts: the
// authentication, the Hello, and the questions of the toolkit's accessibility bridge (whether the
// accessibility service is there, and if it is, whether accessibility is on). Gives up (Silent)
// as soon as stopFd, when given, has something to read: a signal that ends the program.
TProbe Probe(const std::vector<TEntry>& entries, int timeoutMs, int stopFd = -1);

// An address that libdbus refuses at once, without a connection or a bus started for the
// display: given to the toolkit, it keeps the program off the bus.
extern const char* const kNoBus;

// The session's runtime folder: XDG_RUNTIME_DIR, else /run/user/UID.
std::string RuntimeDirectory();

// How a program uses the session bus; each sets DBUS_SESSION_BUS_ADDRESS for libdbus.
enum class TUse {
    None,      // never: kNoBus
    Answered,  // only a bus that answers within timeoutMs (Probe), pinned to the entry that did
    AsFound,   // the session's bus as found, entries that would start one left out
};
void UseSessionBus(TUse use, int timeoutMs = 0, int stopFd = -1);

}  // namespace SessionBus
