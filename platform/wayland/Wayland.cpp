#include "Wayland.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Wayland {
namespace {

using TClock = std::chrono::steady_clock;

int MsLeft(TClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is readable (true), or until the deadline or stopFd (false).
bool WaitReadable(int fd, int stopFd, TClock::time_point deadline) {
    for (;;) {
        const int left = MsLeft(deadline);
        if (left == 0) {
            return false;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, stopFd >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || (stopFd >= 0 && fds[1].revents != 0)) {
            return false;
        }
        return true;
    }
}

// Sleeps a little, or until the deadline or stopFd (false).
bool Pause(int stopFd, TClock::time_point deadline) {
    const int left = MsLeft(deadline);
    if (left == 0) {
        return false;
    }
    pollfd stop = {stopFd, POLLIN, 0};
    const int n = ::poll(&stop, stopFd >= 0 ? 1 : 0, left < 20 ? left : 20);
    return n == 0 || (n < 0 && errno == EINTR);
}

std::string SocketPath() {
    const std::string name = std::getenv("WAYLAND_DISPLAY");
    if (name[0] == '/') {
        return name;
    }
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name;
}

// A socket connected to the compositor, or -1. A compositor that does not take connections
// (its queue full) is asked again until the deadline; busy then says that one is there.
int ConnectSocket(int stopFd, TClock::time_point deadline, bool& busy) {
    busy = false;
    const std::string path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        if (errno != EAGAIN && errno != EINTR) {
            ::close(fd);
            return -1;
        }
        busy = true;
        if (!Pause(stopFd, deadline)) {
            ::close(fd);
            return -1;
        }
    }
    // Blocking, as libwayland makes its own.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool RoundTripUntil(wl_display* display, int stopFd, TClock::time_point deadline) {
    bool done = false;
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display);
    if (callback == nullptr) {
        return false;
    }
    wl_callback_add_listener(callback, &listener, &done);
    bool failed = false;
    while (!done && !failed) {
        if (wl_display_prepare_read(display) != 0) {
            failed = wl_display_dispatch_pending(display) < 0;
            continue;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            failed = true;
            break;
        }
        if (!WaitReadable(wl_display_get_fd(display), stopFd, deadline)) {
            wl_display_cancel_read(display);
            failed = true;
            break;
        }
        failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
    }
    wl_callback_destroy(callback);
    return done;
}

}  // namespace

bool CompositorNamed() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    // A name that is not a path lies in the runtime folder; without one, libwayland would only
    // complain on the terminal.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return name[0] == '/' || (runtime != nullptr && *runtime != '\0');
}

// The connection of Connect, and whether a compositor was there when there is none.
static wl_display* ConnectAndTell(int timeoutMs, int stopFd, TCompositor& found) {
    found = TCompositor::None;
    if (!CompositorNamed()) {
        return nullptr;
    }
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    bool busy = false;
    const int fd = ConnectSocket(stopFd, deadline, busy);
    if (fd < 0) {
        found = busy ? TCompositor::Silent : TCompositor::None;
        return nullptr;
    }
    found = TCompositor::Silent;
    wl_display* display = wl_display_connect_to_fd(fd);
    if (display == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (!RoundTripUntil(display, stopFd, deadline)) {
        wl_display_disconnect(display);
        return nullptr;
    }
    found = TCompositor::Answers;
    return display;
}

wl_display* Connect(int timeoutMs, int stopFd) {
    TCompositor found = TCompositor::None;
    return ConnectAndTell(timeoutMs, stopFd, found);
}

bool RoundTrip(wl_display* display, int timeoutMs, int stopFd) {
    return RoundTripUntil(display, stopFd, TClock::now() + std::chrono::milliseconds(timeoutMs));
}

TCompositor AskCompositor(int timeoutMs, int stopFd) {
    TCompositor found = TCompositor::None;
    if (wl_display* display = ConnectAndTell(timeoutMs, stopFd, found)) {
        wl_display_disconnect(display);
    }
    return found;
}

}  // namespace Wayland
