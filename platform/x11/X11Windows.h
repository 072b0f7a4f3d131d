#pragma once

#include <cstdint>
#include <vector>

class QWidget;

// The few raw X11 calls a dialog makes about other programs' windows. Every call does nothing
// (or answers 0) when the program does not run on X11.
namespace X11Windows {

using TWindowId = std::uint32_t;  // the same as X11::TWindowId

// The window the window manager names as active (_NET_ACTIVE_WINDOW on the root window of
// the given window's screen), or 0 when there is none or the id names no window.
TWindowId ActiveWindow(const QWidget* onScreenOf);

// The active window when the process that started this one made it: a window whose
// _NET_WM_PID is this process's parent or one of its ancestors (the terminal the command was
// typed in, the host's settings window that ran it), on this machine. Any other active window
// (an unrelated program that happened to be in front) gives 0.
TWindowId ActiveWindowOfAncestor(const QWidget* onScreenOf);

// The window's _NET_WM_PID, or 0 when it has none.
std::uint32_t WindowPid(TWindowId id);

// The process ids from this process's parent up to, but not including, the process with id 1.
std::vector<std::uint32_t> AncestorPids();

// Asks the window manager to activate the window and gives it the input focus. Does nothing
// for 0 or for a window that has gone away.
void Activate(TWindowId id);

}  // namespace X11Windows
