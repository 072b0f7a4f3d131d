#pragma once

#include <QRect>
#include <QSize>

#include "X11.h"

class QScreen;

// Window and monitor rectangles in device pixels, as the X server has them. The toolkit keeps
// geometry in its own scaled units and rounds it: at a fractional scale (1280 / 1.75 is no whole
// number) a window of a monitor's or a host's logical size is a device pixel short.
namespace X11 {

// The monitor's rectangle: RandR's monitor of the screen's name, or else the one at the screen's
// top-left corner (the toolkit keeps that corner in device pixels). False when RandR names none.
bool MonitorRect(const QScreen& screen, QRect& rect);

// The window's place in its parent and its size, border left out; false when the id names no
// window.
bool WindowGeometry(TWindowId window, QRect& rect);

// The window's size; false when the id names no window.
bool WindowSize(TWindowId window, QSize& size);

// Moves and sizes the window.
void SetWindowGeometry(TWindowId window, const QRect& rect);

}  // namespace X11
