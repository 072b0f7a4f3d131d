// Where the session bus is looked for, and how a bus that takes connections but never answers
// is told from one that answers and from none at all.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/posix/SessionBus.h"
#include "tests/platform/TempFiles.h"

using SessionBus::TSocket;
using SessionBus::TState;

TEST(SessionBus, AddressesAsLibdbusReadsThem) {
    const struct {
        const char* Address;
        const char* Runtime;
        std::vector<TSocket> Sockets;
    } kCases[] = {
        {nullptr, "/run/user/1000", {{"/run/user/1000/bus", false}}},
        {"", "/run/user/1000", {{"/run/user/1000/bus", false}}},
        {nullptr, nullptr, {}},
        {nullptr, "", {}},
        {"unix:path=/run/user/1000/bus", "/elsewhere", {{"/run/user/1000/bus", false}}},
        {"unix:abstract=/tmp/dbus-XYZ,guid=0123abcd", nullptr, {{"/tmp/dbus-XYZ", true}}},
        {"unix:path=/a%20b/bus%2c1", nullptr, {{"/a b/bus,1", false}}},
        {"unix:path=/a%2", nullptr, {}},
        {"unix:path=/a%zz", nullptr, {}},
        {"tcp:host=localhost,port=1;unix:path=/one;;unix:abstract=two;autolaunch:",
         nullptr,
         {{"/one", false}, {"two", true}}},
        {"unix:tmpdir=/tmp", nullptr, {}},
        {"disabled:", "/run/user/1000", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Address != nullptr ? c.Address : "(unset)");
        EXPECT_EQ(SessionBus::ParseAddress(c.Address, c.Runtime), c.Sockets);
    }
    // libdbus has nothing to connect to in the address that keeps the program off the bus.
    EXPECT_TRUE(SessionBus::ParseAddress(SessionBus::kNoBus, "/run/user/1000").empty());
}

namespace {

// A socket that takes connections (the kernel queues them) and, if told, answers the first
// line of each as a bus daemon does.
class TListener {
  public:
    TListener(const TSocket& at, bool answers) {
        FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = at.Abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, at.Path.data(), at.Path.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + at.Path.size());
        EXPECT_EQ(::bind(FFd, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(FFd, 8), 0);
        if (answers) {
            FServer = std::thread([fd = FFd] {
                const int client = ::accept(fd, nullptr, nullptr);
                if (client < 0) {
                    return;
                }
                char buffer[256];
                std::string heard;
                while (heard.find('\n') == std::string::npos) {
                    const ssize_t n = ::read(client, buffer, sizeof(buffer));
                    if (n <= 0) {
                        break;
                    }
                    heard.append(buffer, static_cast<std::size_t>(n));
                }
                const std::string ok = "OK 0123456789abcdef\r\n";
                (void)!::write(client, ok.data(), ok.size());
                ::close(client);
            });
        }
    }
    ~TListener() {
        ::shutdown(FFd, SHUT_RDWR);
        if (FServer.joinable()) {
            FServer.join();
        }
        ::close(FFd);
    }

  private:
    int FFd = -1;
    std::thread FServer;
};

}  // namespace

TEST(SessionBus, AHungBusIsToldFromOneThatAnswersAndFromNone) {
    TTempDir dir;
    const TSocket hung{dir / "hung", false}, answers{dir / "answers", false},
        none{dir / "none", false};
    const TSocket abstractHung{"tumbra-test-hung-" + std::to_string(::getpid()), true};
    TListener hungBus(hung, false), answeringBus(answers, true), abstractBus(abstractHung, false);
    WriteText(dir / "file", "not a socket");

    EXPECT_EQ(SessionBus::Probe({}, 200), TState::Absent);
    EXPECT_EQ(SessionBus::Probe({none, {dir / "file", false}}, 200), TState::Absent);
    EXPECT_EQ(SessionBus::Probe({hung}, 200), TState::Silent);
    EXPECT_EQ(SessionBus::Probe({abstractHung}, 200), TState::Silent);
    // As libdbus, the first socket that takes the connection is the bus.
    EXPECT_EQ(SessionBus::Probe({none, hung, answers}, 200), TState::Silent);
    EXPECT_EQ(SessionBus::Probe({none, answers, hung}, 5000), TState::Answers);
}
