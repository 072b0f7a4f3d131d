#include "SessionBus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace SessionBus {

const char* const kNoBus = "disabled:";

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A value of an address with its %XX escapes undone; false when an escape is broken, which
// libdbus refuses too.
bool Unescape(const std::string& value, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size()) {
            return false;
        }
        const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(by); at != std::string::npos; at = text.find(by, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

using TClock = std::chrono::steady_clock;

int MillisecondsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class TTry { Answers, Silent, Refused };

// Connects to one socket and sends the first line of the handshake; a bus answers it with a
// line of its own ("OK ..." or "REJECTED ..."), whatever it thinks of the credentials.
TTry TrySocket(const TSocket& socket, TClock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = socket.Abstract ? 1 : 0;
    if (socket.Path.empty() || socket.Path.size() + offset >= sizeof(address.sun_path)) {
        return TTry::Refused;
    }
    std::memcpy(address.sun_path + offset, socket.Path.data(), socket.Path.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                    socket.Path.size() + (socket.Abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return TTry::Refused;
    }
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) {
            return TTry::Refused;
        }
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, MillisecondsLeft(deadline)) <= 0) {
            return TTry::Silent;
        }
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return TTry::Refused;
        }
    }
    // The credentials byte, then the mechanism with the user's id in hex digits of its decimal.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(c));
        hello += hex;
    }
    hello += "\r\n";
    if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size())) {
        return TTry::Silent;
    }
    std::string reply;
    while (reply.find('\n') == std::string::npos) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return TTry::Silent;
        }
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            // Closed without a word: libdbus fails at once and goes on, it waits for nothing.
            return TTry::Refused;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return TTry::Answers;
}

}  // namespace

std::vector<TSocket> ParseAddress(const char* address, const char* runtimeDir) {
    std::vector<TSocket> result;
    if (address == nullptr || *address == '\0') {
        if (runtimeDir != nullptr && *runtimeDir != '\0') {
            result.push_back({std::string(runtimeDir) + "/bus", false});
        }
        return result;
    }
    for (const std::string& entry : Split(address, ';')) {
        if (entry.empty()) {
            continue;
        }
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos || entry.compare(0, colon, "unix") != 0) {
            continue;
        }
        for (const std::string& pair : Split(entry.substr(colon + 1), ',')) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            const std::string key = pair.substr(0, equals);
            std::string value;
            if ((key == "path" || key == "abstract") && Unescape(pair.substr(equals + 1), value)) {
                result.push_back({value, key == "abstract"});
            }
        }
    }
    return result;
}

TState Probe(const std::vector<TSocket>& sockets, int timeoutMs) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    for (const TSocket& socket : sockets) {
        switch (TrySocket(socket, deadline)) {
            case TTry::Answers:
                return TState::Answers;
            case TTry::Silent:
                return TState::Silent;
            case TTry::Refused:
                break;
        }
    }
    return TState::Absent;
}

}  // namespace SessionBus
