#pragma once

// The D-Bus session bus as libdbus finds it, and whether it answers. A bus daemon that is
// stopped or hung still accepts connections (the kernel queues them) but never answers: a
// program that waits on it, as the toolkit's accessibility bridge does, waits for ever.

#include <string>
#include <vector>

namespace SessionBus {

// One place a client may connect to: a socket path, or a name in the abstract namespace.
struct TSocket {
    std::string Path;
    bool Abstract = false;
    bool operator==(const TSocket& other) const {
        return Path == other.Path && Abstract == other.Abstract;
    }
};

// The sockets libdbus tries, in its order, for the bus address given (DBUS_SESSION_BUS_ADDRESS:
// entries separated by ';', each "transport:key=value,..." with %XX escapes). With no address,
// the user's bus at runtimeDir/bus, as libdbus looks there before it starts a bus of its own.
// Other transports (tcp:, autolaunch:, ...) have no socket here and are left out, and so are
// entries libdbus would refuse (a broken %XX escape).
std::vector<TSocket> ParseAddress(const char* address, const char* runtimeDir);

enum class TState {
    Answers,  // a socket took the connection and answered the first line of the handshake
    Silent,   // a socket took the connection but said nothing within the time
    Absent,   // no socket listed takes connections
};

// Connects to the sockets in turn, as libdbus does, and waits at most timeoutMs in all for the
// first that takes the connection to answer.
TState Probe(const std::vector<TSocket>& sockets, int timeoutMs);

// An address that libdbus refuses at once, without a connection or a bus started for the
// display: given to the toolkit, it keeps the program off the bus.
extern const char* const kNoBus;

}  // namespace SessionBus
