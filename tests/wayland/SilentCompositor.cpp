// A compositor that never answers, for the tests of the bounded first round trip: a unix socket
// at PATH that accepts every connection and never writes a byte ("accepts", a hung compositor),
// or one whose queue is full and that never accepts ("never-accepts"). Runs until it is killed.
// Usage: tumbra_silent_compositor accepts|never-accepts PATH

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tumbra_silent_compositor accepts|never-accepts PATH\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[2]) >= sizeof address.sun_path) {
        std::fputs("tumbra_silent_compositor: the path is too long\n", stderr);
        return 2;
    }
    std::strcpy(address.sun_path, argv[2]);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::unlink(argv[2]);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 0) != 0) {
        std::perror("tumbra_silent_compositor");
        return 1;
    }
    if (mode == "never-accepts") {
        // One connection of its own fills the queue: every later connect waits.
        const int filler = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("tumbra_silent_compositor: connect");
            return 1;
        }
        for (;;) {
            ::pause();
        }
    }
    if (mode != "accepts") {
        std::fputs("tumbra_silent_compositor: the mode is accepts or never-accepts\n", stderr);
        return 2;
    }
    std::vector<int> held;
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) {
            held.push_back(client);
        }
    }
}
