// A pointer for the Wayland tests: a client of wlroots' virtual pointer protocol
// (zwlr_virtual_pointer_manager_v1, which sway offers) that gives the compositor's first seat
// moves, clicks and wheel steps, in the order given, each as its own frame, and waits for the
// compositor to have taken each one.
// Usage: tumbra_virtual_pointer STEP...   (WAYLAND_DISPLAY names the compositor)
//   move DX DY    a relative move, in pixels
//   click         the left button pressed and released
//   wheel STEPS   wheel steps, down for positive STEPS
//   hold          keeps the pointer until the process is ended: the seat then has a pointer for
//                 good, and clients have theirs before the steps of another run come (a seat
//                 that gains its first pointer tells its clients, which ask for theirs late)
// Exits 0 when done, 1 when the compositor cannot be reached or has no virtual pointers, 2 for a
// wrong command line.

#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

constexpr std::uint32_t kLeftButton = 0x110;  // BTN_LEFT of linux/input-event-codes.h
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kVertical = 0;    // wl_pointer.axis.vertical_scroll
constexpr std::uint32_t kWheel = 0;       // wl_pointer.axis_source.wheel
constexpr double kWheelStepValue = 15.0;  // the distance one step of a mouse wheel gives

struct TGlobals {
    wl_seat* Seat = nullptr;
    zwlr_virtual_pointer_manager_v1* Manager = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    auto* globals = static_cast<TGlobals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && globals->Seat == nullptr) {
        globals->Seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, version < 2 ? version : 2));
    }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Number(const char* text, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < -100000 || n > 100000) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The steps are checked before anything is sent.
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        int n = 0;
        const bool ok =
            (args[i] == "move" && i + 2 < args.size() && Number(args[i + 1].c_str(), n) &&
             Number(args[i + 2].c_str(), n)) ||
            args[i] == "click" || args[i] == "hold" ||
            (args[i] == "wheel" && i + 1 < args.size() && Number(args[i + 1].c_str(), n));
        if (!ok) {
            std::fprintf(stderr, "tumbra_virtual_pointer: a wrong step at \"%s\"\n",
                         args[i].c_str());
            return 2;
        }
        i += args[i] == "move" ? 2 : args[i] == "wheel" ? 1 : 0;
    }

    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("tumbra_virtual_pointer: no compositor\n", stderr);
        return 1;
    }
    TGlobals globals;
    static const wl_registry_listener listener = {&Global, &GlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &globals);
    wl_display_roundtrip(display);
    if (globals.Manager == nullptr) {
        std::fputs("tumbra_virtual_pointer: the compositor offers no virtual pointers\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.Manager, globals.Seat);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "move") {
            const int dx = std::atoi(args[i + 1].c_str());
            const int dy = std::atoi(args[i + 2].c_str());
            zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_int(dx),
                                           wl_fixed_from_int(dy));
            i += 2;
        } else if (args[i] == "hold") {
            wl_display_roundtrip(display);
            std::puts("holding");
            std::fflush(stdout);
            for (;;) {
                ::pause();
            }
        } else if (args[i] == "click") {
            zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton, kPressed);
            zwlr_virtual_pointer_v1_frame(pointer);
            wl_display_roundtrip(display);
            zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton, kReleased);
        } else {
            const int steps = std::atoi(args[i + 1].c_str());
            zwlr_virtual_pointer_v1_axis_source(pointer, kWheel);
            zwlr_virtual_pointer_v1_axis_discrete(
                pointer, NowMs(), kVertical, wl_fixed_from_double(kWheelStepValue * steps), steps);
            i += 1;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            std::fputs("tumbra_virtual_pointer: the compositor went away\n", stderr);
            return 1;
        }
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.Manager);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
