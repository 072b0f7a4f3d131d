#pragma once

// The program's one question to a Wayland compositor of its own: Qt's Wayland platform speaks to
// it for everything else.
namespace Wayland {

// True when the session names a compositor: WAYLAND_DISPLAY is set, and is a path or has an
// XDG_RUNTIME_DIR to lie in. Without it libwayland would try "wayland-0" or only complain.
bool CompositorNamed();

// True when WAYLAND_DISPLAY names a compositor that accepts a connection. Asked before the
// toolkit starts, whose Wayland plugin ends the process when it cannot connect.
bool CompositorReachable();

}  // namespace Wayland
