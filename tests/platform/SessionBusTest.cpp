// Where the session bus is looked for, and how a bus that answers all a client asks at its start
// is told from one that takes the connection and then falls silent at any step, and from none.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/posix/SessionBus.h"
#include "tests/platform/TempFiles.h"

using SessionBus::TEntry;
using SessionBus::TState;

namespace {

std::vector<std::string> Texts(const std::vector<TEntry>& entries) {
    std::vector<std::string> texts;
    for (const TEntry& entry : entries) {
        texts.push_back(entry.Text);
    }
    return texts;
}

int Listen(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(fd, 8), 0);
    return fd;
}

}  // namespace

TEST(SessionBus, AddressesAsLibdbusReadsThemWithoutEverStartingABus) {
    const struct {
        const char* Address;
        std::vector<std::string> Entries;
    } kCases[] = {
        {"unix:path=/run/user/1000/bus", {"unix:path=/run/user/1000/bus"}},
        {"unix:abstract=/tmp/dbus-XYZ,guid=0123abcd",
         {"unix:abstract=/tmp/dbus-XYZ,guid=0123abcd"}},
        {"unix:path=/a%2", {}},
        {"unix:path=/a%zz;tcp:host=h,port=1", {"tcp:host=h,port=1"}},
        {"tcp:host=localhost,port=1;unix:path=/one;;unix:abstract=two;autolaunch:",
         {"tcp:host=localhost,port=1", "unix:path=/one", "unix:abstract=two"}},
        {"autolaunch:", {}},
        {"autolaunch:scope=*user;unix:runtime=yes", {"unix:runtime=yes"}},
        {"nonsense", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Address);
        EXPECT_EQ(Texts(SessionBus::ParseAddress(c.Address, "/run/user/1000")), c.Entries);
    }
    const std::vector<TEntry> escaped = SessionBus::ParseAddress("unix:path=/a%20b/bus%2c1", "");
    ASSERT_EQ(escaped.size(), 1U);
    EXPECT_EQ(escaped[0].Value("path"), "/a b/bus,1");
    EXPECT_EQ(SessionBus::JoinAddress({}), SessionBus::kNoBus);
    EXPECT_EQ(SessionBus::JoinAddress(
                  SessionBus::ParseAddress("autolaunch:;unix:path=/x;tcp:port=2", nullptr)),
              "unix:path=/x;tcp:port=2");
    EXPECT_TRUE(SessionBus::ParseAddress(SessionBus::kNoBus, nullptr).size() == 1 &&
                SessionBus::ParseAddress(SessionBus::kNoBus, nullptr)[0].Transport == "disabled");

    // With no address: the user's bus socket in the runtime folder, else nothing at all (libdbus
    // would start a bus).
    TTempDir dir;
    EXPECT_TRUE(SessionBus::ParseAddress(nullptr, dir.Path().c_str()).empty());
    WriteText(dir / "bus", "not a socket");
    EXPECT_TRUE(SessionBus::ParseAddress("", dir.Path().c_str()).empty());
    EXPECT_TRUE(SessionBus::ParseAddress(nullptr, nullptr).empty());
    TTempDir odd;
    const std::string folder = odd / "a b,c";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const int listener = Listen(folder + "/bus");
    EXPECT_EQ(Texts(SessionBus::ParseAddress(nullptr, folder.c_str())),
              std::vector<std::string>{"unix:path=" + odd.Path() + "/a%20b%2cc/bus"});
    ::close(listener);
}

namespace {

// A bus on a unix socket that answers as a bus daemon does up to a step, then falls silent.
enum class TUpTo {
    Nothing,         // takes the connection, never a word
    Authentication,  // the authentication, nothing after it
    Hello,           // the Hello, not the question whether the accessibility service is there
    Everything,      // every call, and the accessibility service is not there
    ServiceSilent,   // the accessibility service is there and never answers
    ServiceAnswers,  // the accessibility service is there and answers
    RejectsAll,      // refuses every way of authentication
    Anonymous,       // refuses EXTERNAL, takes ANONYMOUS, answers every call
};

class TFakeBus {
  public:
    TFakeBus(const std::string& path, TUpTo upTo) : FFd(Listen(path)) {
        FServer = std::thread([this, upTo] { Serve(upTo); });
    }
    ~TFakeBus() {
        ::shutdown(FFd, SHUT_RDWR);
        if (FClient >= 0) {
            ::shutdown(FClient, SHUT_RDWR);
        }
        FServer.join();
        ::close(FFd);
    }

  private:
    bool ReadLine(std::string& line) {
        for (;;) {
            const std::size_t end = FHeard.find("\r\n");
            if (end != std::string::npos) {
                line = FHeard.substr(0, end);
                FHeard.erase(0, end + 2);
                return true;
            }
            if (!ReadMore()) {
                return false;
            }
        }
    }
    bool ReadMore() {
        char buffer[4096];
        const ssize_t n = ::read(FClient, buffer, sizeof(buffer));
        if (n <= 0) {
            return false;
        }
        FHeard.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    static std::uint32_t U32(const std::string& bytes, std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(
                         static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
                     << (8 * i);
        }
        return value;
    }
    // The serial of the next call (the client writes little-endian).
    bool ReadCall(std::uint32_t& serial) {
        while (FHeard.size() < 16 || FHeard.size() < Length()) {
            if (!ReadMore()) {
                return false;
            }
        }
        serial = U32(FHeard, 8);
        FHeard.erase(0, Length());
        return true;
    }
    std::size_t Length() const { return (16 + U32(FHeard, 12) + 7) / 8 * 8 + U32(FHeard, 4); }
    // A method's return to the call numbered serial, with a 32-bit body ("b" or "u") or none.
    void Return(std::uint32_t serial, const char* type, std::uint32_t value) {
        std::string m = {'l', 2, 0, 1};
        const auto u32 = [&m](std::uint32_t v) {
            while (m.size() % 4 != 0) {
                m += '\0';
            }
            for (int i = 0; i < 4; ++i) {
                m += static_cast<char>((v >> (8 * i)) & 0xff);
            }
        };
        u32(type != nullptr ? 4 : 0);
        u32(1000 + serial);
        u32(0);
        m += std::string{5, 1, 'u', 0};
        u32(serial);
        if (type != nullptr) {
            m += std::string{8, 1, 'g', 0, 1, type[0], 0};
        }
        const auto fields = static_cast<std::uint32_t>(m.size() - 16);
        for (int i = 0; i < 4; ++i) {
            m[12 + static_cast<std::size_t>(i)] = static_cast<char>((fields >> (8 * i)) & 0xff);
        }
        while (m.size() % 8 != 0) {
            m += '\0';
        }
        if (type != nullptr) {
            u32(value);
        }
        (void)!::write(FClient, m.data(), m.size());
    }
    void Serve(TUpTo upTo) {
        FClient = ::accept(FFd, nullptr, nullptr);
        if (FClient < 0 || upTo == TUpTo::Nothing) {
            Hold();
            return;
        }
        std::string line;
        if (!ReadLine(line)) {
            return;
        }
        if (upTo == TUpTo::RejectsAll || upTo == TUpTo::Anonymous) {
            const std::string no = upTo == TUpTo::Anonymous ? "REJECTED EXTERNAL ANONYMOUS\r\n"
                                                            : "REJECTED DBUS_COOKIE_SHA1\r\n";
            (void)!::write(FClient, no.data(), no.size());
            if (upTo == TUpTo::RejectsAll || !ReadLine(line) || line.rfind("AUTH ANONYMOUS", 0)) {
                Hold();
                return;
            }
        }
        const std::string ok = "OK 0123456789abcdef0123456789abcdef\r\n";
        (void)!::write(FClient, ok.data(), ok.size());
        if (upTo == TUpTo::Authentication || !ReadLine(line) || line != "BEGIN") {
            Hold();
            return;
        }
        std::uint32_t serial = 0;
        while (ReadCall(serial)) {
            if (serial == 1) {
                Return(serial, nullptr, 0);
            } else if (serial == 2 && upTo != TUpTo::Hello) {
                const bool owned = upTo == TUpTo::ServiceSilent || upTo == TUpTo::ServiceAnswers;
                Return(serial, "b", owned ? 1 : 0);
            } else if (serial > 2 && upTo == TUpTo::ServiceAnswers) {
                Return(serial, "u", 0);
            }
        }
    }
    void Hold() {
        char byte;
        while (FClient >= 0 && ::read(FClient, &byte, 1) > 0) {
        }
    }

    int FFd;
    int FClient = -1;
    std::string FHeard;
    std::thread FServer;
};

std::vector<TEntry> Entries(const std::string& address) {
    return SessionBus::ParseAddress(address.c_str(), nullptr);
}

}  // namespace

TEST(SessionBus, ABusIsTakenOnlyWhenItAnswersEveryStepInTime) {
    const struct {
        TUpTo UpTo;
        TState State;
    } kCases[] = {
        {TUpTo::Nothing, TState::Silent},       {TUpTo::Authentication, TState::Silent},
        {TUpTo::Hello, TState::Silent},         {TUpTo::Everything, TState::Answers},
        {TUpTo::ServiceSilent, TState::Silent}, {TUpTo::ServiceAnswers, TState::Answers},
        {TUpTo::RejectsAll, TState::Silent},    {TUpTo::Anonymous, TState::Answers},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.UpTo));
        TTempDir dir;
        TFakeBus bus(dir / "bus", c.UpTo);
        // A refusing entry first: the first that takes the connection is the bus, and the
        // address to use names that one alone.
        const std::string address = "unix:path=" + (dir / "bus");
        const SessionBus::TProbe probe =
            SessionBus::Probe(Entries("unix:path=" + (dir / "none") + ";" + address),
                              c.State == TState::Answers ? 20000 : 300);
        EXPECT_EQ(probe.State, c.State);
        EXPECT_EQ(probe.Address, c.State == TState::Answers ? address : "");
    }
}

TEST(SessionBus, NoBusAtAllAndAStopBeforeTheTime) {
    TTempDir dir;
    WriteText(dir / "file", "not a socket");
    EXPECT_EQ(SessionBus::Probe({}, 200).State, TState::Absent);
    EXPECT_EQ(SessionBus::Probe(Entries("unix:path=" + (dir / "none") + ";unix:path=" +
                                        (dir / "file") + ";autolaunch:;unixexec:path=/bin/true"),
                                200)
                  .State,
              TState::Absent);

    // A silent bus and a long time, but the stop comes first.
    TFakeBus bus(dir / "bus", TUpTo::Nothing);
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    ASSERT_EQ(::write(stop[1], "x", 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SessionBus::Probe(Entries("unix:path=" + (dir / "bus")), 60000, stop[0]).State,
              TState::Silent);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    ::close(stop[0]);
    ::close(stop[1]);
}
