#pragma once

#include <cstdint>

class QWidget;

// The few raw X11 calls a dialog makes about other programs' windows. Every call does nothing
// (or answers 0) when the program does not run on X11.
namespace X11Windows {

using TWindowId = std::uint32_t;

// The window the window manager names as active (_NET_ACTIVE_WINDOW on the root window of
// the given window's screen), or 0 when there is none or the id names no window.
TWindowId ActiveWindow(const QWidget* onScreenOf);

// The window's WM_TRANSIENT_FOR, or 0.
TWindowId TransientFor(TWindowId id);

// True when the window's _NET_WM_STATE holds the named state atom, e.g. "_NET_WM_STATE_MODAL".
bool HasNetWmState(TWindowId id, const char* state);

// Asks the window manager to activate the window and gives it the input focus. Does nothing
// for 0 or for a window that has gone away.
void Activate(TWindowId id);

}  // namespace X11Windows
