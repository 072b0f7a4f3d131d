#pragma once

struct wl_display;

// The program's own words with a Wayland compositor: whether the session names one and whether
// it answers, asked before the toolkit starts (whose Wayland plugin waits for ever on a
// compositor that accepts and never answers, and ends the process when it cannot connect), and
// tumbra-idle's connection. Qt's Wayland platform speaks to it for everything else.
namespace Wayland {

// How long a compositor has to answer before it counts as none.
constexpr int kAnswerMs = 3000;

// True when the session names a compositor: WAYLAND_DISPLAY is set, and is a path or has an
// XDG_RUNTIME_DIR to lie in. Without it libwayland would try "wayland-0" or only complain.
bool CompositorNamed();

// A connection to the compositor WAYLAND_DISPLAY names that has answered one round trip; nullptr
// when none is named, none accepts, or none answers within timeoutMs. Gives up at once, with
// nullptr, when stopFd (a descriptor, or -1) becomes readable.
wl_display* Connect(int timeoutMs, int stopFd);

// One round trip, bounded as Connect's: true once the compositor has answered every request
// made before it.
bool RoundTrip(wl_display* display, int timeoutMs, int stopFd);

enum class TCompositor {
    None,     // none named, or nothing takes connections at the name
    Answers,  // answered a round trip within the bound
    Silent,   // takes connections (or has a full queue) but did not answer in time
};

// What the compositor WAYLAND_DISPLAY names did within timeoutMs; Silent too when stopFd ended
// the wait after a connection.
TCompositor AskCompositor(int timeoutMs, int stopFd);

}  // namespace Wayland
