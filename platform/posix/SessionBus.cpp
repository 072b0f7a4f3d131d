#include "SessionBus.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace SessionBus {

const char* const kNoBus = "disabled:";

std::string TEntry::Value(const std::string& key) const {
    for (const auto& [name, value] : Keys) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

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

// A value escaped as libdbus writes it: the bytes it may leave as they are, the rest as %XX.
std::string Escape(const std::string& value) {
    std::string out;
    for (const char c : value) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || std::strchr("-_/.\\*", c) != nullptr;
        if (plain && c != '\0') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%%%02x", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return out;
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

bool ParseEntry(const std::string& text, TEntry& entry) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    entry.Text = text;
    entry.Transport = text.substr(0, colon);
    entry.Keys.clear();
    const std::string rest = text.substr(colon + 1);
    if (rest.empty()) {
        return true;
    }
    for (const std::string& pair : Split(rest, ',')) {
        const std::size_t equals = pair.find('=');
        std::string value;
        if (equals == std::string::npos || equals == 0 ||
            !Unescape(pair.substr(equals + 1), value)) {
            return false;
        }
        entry.Keys.emplace_back(pair.substr(0, equals), value);
    }
    return true;
}

// The user's own bus socket at runtimeDir/bus, as libdbus accepts it when no address is set.
bool IsOwnBusSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

using TClock = std::chrono::steady_clock;

int MillisecondsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

class TFd {
  public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    void Reset(int fd) {
        if (FFd >= 0) {
            ::close(FFd);
        }
        FFd = fd;
    }
    int Get() const { return FFd; }

  private:
    int FFd;
};

// Waits for the socket to be ready for events; false when the time is up or the wait failed.
bool WaitFor(int fd, short events, TClock::time_point deadline) {
    for (;;) {
        pollfd wait{fd, events, 0};
        const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

enum class TConnect { Connected, Refused, Silent };

// A non-blocking connect that waits until the deadline for the peer to take it.
TConnect ConnectBy(int fd, const sockaddr* address, socklen_t length, TClock::time_point deadline) {
    if (::connect(fd, address, length) == 0) {
        return TConnect::Connected;
    }
    if (errno != EINPROGRESS && errno != EAGAIN) {
        return TConnect::Refused;
    }
    // A unix socket whose queue is full says EAGAIN; libdbus's blocking connect would wait.
    if (!WaitFor(fd, POLLOUT, deadline)) {
        return TConnect::Silent;
    }
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return error == EAGAIN ? TConnect::Silent : TConnect::Refused;
    }
    return TConnect::Connected;
}

TConnect ConnectUnix(const TEntry& entry, TFd& socket, TClock::time_point deadline) {
    std::string path = entry.Value("path");
    bool abstract = false;
    if (path.empty() && !entry.Value("abstract").empty()) {
        path = entry.Value("abstract");
        abstract = true;
    }
    if (path.empty() && entry.Value("runtime") == "yes") {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return TConnect::Refused;
        }
        path = std::string(runtime) + "/bus";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof(address.sun_path)) {
        return TConnect::Refused;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    socket.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0) {
        return TConnect::Refused;
    }
    return ConnectBy(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

bool SendAll(int fd, const std::string& data, TClock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) {
            continue;
        }
        return false;
    }
    return true;
}

// As libdbus: the addresses of the host in turn, the first that takes the connection; with a
// nonce file its 16 bytes are the first thing sent.
TConnect ConnectTcp(const TEntry& entry, TFd& socket, TClock::time_point deadline) {
    const std::string host = entry.Value("host").empty() ? "localhost" : entry.Value("host");
    const std::string port = entry.Value("port"), family = entry.Value("family");
    if (port.empty()) {
        return TConnect::Refused;
    }
    addrinfo hints{};
    hints.ai_family = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        return TConnect::Refused;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, ::freeaddrinfo);
    TConnect result = TConnect::Refused;
    for (const addrinfo* at = found; at != nullptr && result != TConnect::Connected;
         at = at->ai_next) {
        socket.Reset(::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                              at->ai_protocol));
        if (socket.Get() < 0) {
            continue;
        }
        result = ConnectBy(socket.Get(), at->ai_addr, at->ai_addrlen, deadline);
        if (result == TConnect::Silent) {
            return result;
        }
    }
    if (result != TConnect::Connected || entry.Transport != "nonce-tcp") {
        return result;
    }
    const std::string nonceFile = entry.Value("noncefile");
    char nonce[16];
    TFd file(::open(nonceFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (nonceFile.empty() || file.Get() < 0 ||
        ::read(file.Get(), nonce, sizeof(nonce)) != static_cast<ssize_t>(sizeof(nonce))) {
        return TConnect::Refused;
    }
    return SendAll(socket.Get(), std::string(nonce, sizeof(nonce)), deadline) ? TConnect::Connected
                                                                              : TConnect::Silent;
}

// --- the words of the protocol ------------------------------------------------------------------

// Appends what the socket holds to the buffer once it has something; false when nothing came in
// time, at the end of the stream or on an error.
bool ReadMore(int fd, std::string& buffer, TClock::time_point deadline) {
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

// A line of the authentication, without its "\r\n"; false when none came in time.
bool ReadLine(int fd, std::string& buffer, std::string& line, TClock::time_point deadline) {
    for (;;) {
        const std::size_t end = buffer.find("\r\n");
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            return true;
        }
        if (buffer.size() > 16384 || !ReadMore(fd, buffer, deadline)) {
            return false;
        }
    }
}

// A message in the protocol's little-endian form, its values aligned from the message's start.
class TWriter {
  public:
    void Align(std::size_t to) {
        while (FBytes.size() % to != 0) {
            FBytes += '\0';
        }
    }
    void Byte(char b) { FBytes += b; }
    void U32(std::uint32_t value) {
        Align(4);
        for (int i = 0; i < 4; ++i) {
            FBytes += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    }
    void String(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        FBytes += s;
        FBytes += '\0';
    }
    void Signature(const std::string& s) {
        FBytes += static_cast<char>(s.size());
        FBytes += s;
        FBytes += '\0';
    }
    std::string& Bytes() { return FBytes; }

  private:
    std::string FBytes;
};

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kAccessibilityName[] = "org.a11y.Bus";
constexpr char kAccessibilityPath[] = "/org/a11y/bus";

std::string MethodCall(std::uint32_t serial, const std::string& destination,
                       const std::string& path, const std::string& interface,
                       const std::string& member, const std::vector<std::string>& arguments) {
    TWriter body;
    for (const std::string& argument : arguments) {
        body.String(argument);
    }
    TWriter message;
    message.Byte('l');
    message.Byte(1);  // a method call
    message.Byte(0);
    message.Byte(1);  // the protocol's version
    message.U32(static_cast<std::uint32_t>(body.Bytes().size()));
    message.U32(serial);
    message.U32(0);  // the fields' length, set below
    const std::size_t fieldsStart = message.Bytes().size();
    const auto field = [&message](char code, const char* type, const std::string& value) {
        message.Align(8);
        message.Byte(code);
        message.Signature(type);
        if (type[0] == 'g') {
            message.Signature(value);
        } else {
            message.String(value);
        }
    };
    field(1, "o", path);
    field(2, "s", interface);
    field(3, "s", member);
    field(6, "s", destination);
    if (!arguments.empty()) {
        field(8, "g", std::string(arguments.size(), 's'));
    }
    const auto fieldsLength = static_cast<std::uint32_t>(message.Bytes().size() - fieldsStart);
    for (int i = 0; i < 4; ++i) {
        message.Bytes()[12 + static_cast<std::size_t>(i)] =
            static_cast<char>((fieldsLength >> (8 * i)) & 0xff);
    }
    message.Align(8);
    return message.Bytes() + body.Bytes();
}

struct TReply {
    std::uint32_t ReplySerial = 0;
    bool Error = false;
    std::uint32_t FirstWord = 0;  // the body's first 32 bits: a boolean's value
};

std::uint32_t ReadU32(const std::string& bytes, std::size_t at, bool little) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        value |= static_cast<std::uint32_t>(byte) << (8 * (little ? i : 3 - i));
    }
    return value;
}

std::size_t Aligned(std::size_t at, std::size_t to) {
    return (at + to - 1) / to * to;
}

// Reads whole messages until the next reply (a method's return or an error); signals and calls
// to us are passed over. False when none came in time or the bytes are not messages.
bool ReadReply(int fd, std::string& buffer, TReply& reply, TClock::time_point deadline) {
    constexpr std::size_t kMaxMessage = 1 << 20;
    for (;;) {
        if (buffer.size() >= 16) {
            const bool little = buffer[0] == 'l';
            if (!little && buffer[0] != 'B') {
                return false;
            }
            const std::uint32_t bodyLength = ReadU32(buffer, 4, little);
            const std::uint32_t fieldsLength = ReadU32(buffer, 12, little);
            if (bodyLength > kMaxMessage || fieldsLength > kMaxMessage) {
                return false;
            }
            const std::size_t headerEnd = Aligned(16 + fieldsLength, 8);
            const std::size_t total = headerEnd + bodyLength;
            if (buffer.size() >= total) {
                const int kind = buffer[1];
                reply = TReply{};
                reply.Error = kind == 3;
                std::size_t at = 16;
                while (at < 16 + fieldsLength) {
                    at = Aligned(at, 8);
                    if (at + 3 > 16 + fieldsLength) {
                        break;
                    }
                    const int code = buffer[at];
                    const std::size_t typeLength = static_cast<unsigned char>(buffer[at + 1]);
                    const std::string type(buffer, at + 2, typeLength);
                    at += 2 + typeLength + 1;
                    if (type == "u") {
                        at = Aligned(at, 4);
                        if (code == 5 && at + 4 <= total) {
                            reply.ReplySerial = ReadU32(buffer, at, little);
                        }
                        at += 4;
                    } else if (type == "s" || type == "o") {
                        at = Aligned(at, 4);
                        if (at + 4 > total) {
                            break;
                        }
                        at += 4 + ReadU32(buffer, at, little) + 1;
                    } else if (type == "g") {
                        at += 1 + static_cast<unsigned char>(buffer[at]) + 1;
                    } else {
                        break;
                    }
                }
                if (bodyLength >= 4) {
                    reply.FirstWord = ReadU32(buffer, headerEnd, little);
                }
                buffer.erase(0, total);
                if ((kind == 2 || kind == 3) && reply.ReplySerial != 0) {
                    return true;
                }
                continue;
            }
        }
        if (!ReadMore(fd, buffer, deadline)) {
            return false;
        }
    }
}

// Waits for the replies to the calls numbered first to last, in any order; owned is the first
// word of the reply to the call numbered ownerCall. False on an error reply to any of mustSucceed.
bool AwaitReplies(int fd, std::string& buffer, std::uint32_t first, std::uint32_t last,
                  std::uint32_t mustSucceedUpTo, TReply* answers, TClock::time_point deadline) {
    std::vector<bool> had(last - first + 1, false);
    std::size_t missing = had.size();
    while (missing > 0) {
        TReply reply;
        if (!ReadReply(fd, buffer, reply, deadline)) {
            return false;
        }
        if (reply.ReplySerial < first || reply.ReplySerial > last ||
            had[reply.ReplySerial - first]) {
            continue;
        }
        if (reply.Error && reply.ReplySerial <= mustSucceedUpTo) {
            return false;
        }
        had[reply.ReplySerial - first] = true;
        answers[reply.ReplySerial - first] = reply;
        --missing;
    }
    return true;
}

// The authentication as libdbus begins it (the credentials byte, EXTERNAL with the user's id in
// hex digits of its decimal), ANONYMOUS where the bus refuses that and offers it; then the Hello
// and the accessibility bridge's questions.
bool Converse(int fd, TClock::time_point deadline) {
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(c));
        hello += hex;
    }
    hello += "\r\n";
    std::string buffer, line;
    if (!SendAll(fd, hello, deadline) || !ReadLine(fd, buffer, line, deadline)) {
        return false;
    }
    if (line.rfind("REJECTED", 0) == 0 && line.find(" ANONYMOUS") != std::string::npos) {
        if (!SendAll(fd, "AUTH ANONYMOUS\r\n", deadline) || !ReadLine(fd, buffer, line, deadline)) {
            return false;
        }
    }
    if (line.rfind("OK ", 0) != 0) {
        return false;
    }
    const std::string begin =
        "BEGIN\r\n" + MethodCall(1, kBusName, kBusPath, kBusName, "Hello", {}) +
        MethodCall(2, kBusName, kBusPath, kBusName, "NameHasOwner", {kAccessibilityName});
    TReply answers[2];
    if (!SendAll(fd, begin, deadline) || !AwaitReplies(fd, buffer, 1, 2, 2, answers, deadline)) {
        return false;
    }
    if (answers[1].FirstWord == 0) {
        return true;
    }
    // The service is there: the bridge asks it whether accessibility is on, and waits.
    const std::string ask =
        MethodCall(3, kAccessibilityName, kAccessibilityPath, "org.freedesktop.DBus.Properties",
                   "Get", {"org.a11y.Status", "ScreenReaderEnabled"}) +
        MethodCall(4, kAccessibilityName, kAccessibilityPath, "org.freedesktop.DBus.Properties",
                   "Get", {"org.a11y.Status", "IsEnabled"});
    TReply status[2];
    return SendAll(fd, ask, deadline) && AwaitReplies(fd, buffer, 3, 4, 0, status, deadline);
}

TProbe ProbeUntil(const std::vector<TEntry>& entries, TClock::time_point deadline) {
    for (const TEntry& entry : entries) {
        TFd socket;
        TConnect connected = TConnect::Refused;
        if (entry.Transport == "unix") {
            connected = ConnectUnix(entry, socket, deadline);
        } else if (entry.Transport == "tcp" || entry.Transport == "nonce-tcp") {
            connected = ConnectTcp(entry, socket, deadline);
        }
        // Other transports (a program's pipes, launchd) are not tried: the first that takes the
        // connection among those tried is the bus, and the toolkit is given only that one.
        switch (connected) {
            case TConnect::Refused:
                continue;
            case TConnect::Silent:
                return {TState::Silent, {}};
            case TConnect::Connected:
                break;
        }
        if (!Converse(socket.Get(), deadline)) {
            return {TState::Silent, {}};
        }
        return {TState::Answers, entry.Text};
    }
    return {TState::Absent, {}};
}

}  // namespace

std::vector<TEntry> ParseAddress(const char* address, const char* runtimeDir) {
    std::vector<TEntry> result;
    if (address == nullptr || *address == '\0') {
        if (runtimeDir != nullptr && *runtimeDir != '\0') {
            const std::string path = std::string(runtimeDir) + "/bus";
            TEntry entry;
            if (IsOwnBusSocket(path) && ParseEntry("unix:path=" + Escape(path), entry)) {
                result.push_back(entry);
            }
        }
        return result;
    }
    for (const std::string& text : Split(address, ';')) {
        TEntry entry;
        if (ParseEntry(text, entry) && entry.Transport != "autolaunch") {
            result.push_back(entry);
        }
    }
    return result;
}

std::string JoinAddress(const std::vector<TEntry>& entries) {
    std::string address;
    for (const TEntry& entry : entries) {
        address += (address.empty() ? "" : ";") + entry.Text;
    }
    return address.empty() ? kNoBus : address;
}

TProbe Probe(const std::vector<TEntry>& entries, int timeoutMs, int stopFd) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    // The probe runs on a thread of its own, so that nothing it calls (a host name looked up for
    // a tcp entry) can hold the caller past the deadline, and so that the caller can stop
    // waiting when stopFd has something to read; a probe that overruns is left behind.
    struct TShared {
        std::mutex Lock;
        TProbe Result;
        TFd Done[2];
    };
    const auto shared = std::make_shared<TShared>();
    int done[2];
    if (::pipe2(done, O_CLOEXEC | O_NONBLOCK) != 0) {
        return {TState::Silent, {}};
    }
    shared->Done[0].Reset(done[0]);
    shared->Done[1].Reset(done[1]);
    std::thread([shared, entries, deadline] {
        TProbe result = ProbeUntil(entries, deadline);
        const std::lock_guard<std::mutex> lock(shared->Lock);
        shared->Result = std::move(result);
        [[maybe_unused]] const ssize_t n = ::write(shared->Done[1].Get(), "", 1);
    }).detach();
    const TClock::time_point giveUp = deadline + std::chrono::milliseconds(50);
    for (;;) {
        pollfd wait[2] = {{done[0], POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(wait, stopFd >= 0 ? 2 : 1, MillisecondsLeft(giveUp));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready > 0 && (wait[0].revents & POLLIN) != 0) {
            const std::lock_guard<std::mutex> lock(shared->Lock);
            return shared->Result;
        }
        return {TState::Silent, {}};
    }
}

std::string RuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' ? std::string(runtime)
                                                  : "/run/user/" + std::to_string(::getuid());
}

void UseSessionBus(TUse use, int timeoutMs, int stopFd) {
    std::string address = kNoBus;
    if (use != TUse::None) {
        const std::vector<TEntry> entries =
            ParseAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"), RuntimeDirectory().c_str());
        if (use == TUse::AsFound) {
            address = JoinAddress(entries);
        } else if (const TProbe probe = Probe(entries, timeoutMs, stopFd);
                   probe.State == TState::Answers) {
            address = probe.Address;
        }
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

}  // namespace SessionBus
