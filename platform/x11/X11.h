#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct _XDisplay;
struct xcb_connection_t;
struct xcb_get_geometry_reply_t;

// The program's few direct words with the X server, in one place: the toolkit's connection,
// atoms, replies that free themselves, the questions about a window every caller asks and
// whether the server has RandR.
namespace X11 {

using TWindowId = std::uint32_t;

// The toolkit's own connection, or nullptr when the program does not run on X11 (no
// application object yet, or another platform).
xcb_connection_t* Connection();
// The same connection as Xlib's display, for GLX; nullptr likewise.
_XDisplay* Display();

// The X server going away ends the process at once, as it must, but with exit code 0 where the
// toolkit (or Xlib) would end it with 1. Covers the toolkit's connection, if there is one, until
// StopCoveringLoss, which is called before the connection is closed: an exit from then on is the
// program's own.
void ExitZeroWhenLost();
void StopCoveringLoss();

// True when an X server answers at the address in DISPLAY. Asked before the toolkit starts,
// whose X11 plugin ends the process when it cannot connect.
bool DisplayReachable();

// An xcb reply (or error) owned by the caller: xcb allocates it with malloc.
struct TFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

template <class T>
TReply<T> Own(T* reply) {
    return TReply<T>(reply);
}

// The atom of the name, or none (0) when the server does not answer.
std::uint32_t Atom(xcb_connection_t* c, const char* name);

// True when the id names a window (any drawable passes a geometry request; only a window has
// attributes). False for 0.
bool Exists(xcb_connection_t* c, TWindowId id);

// The window's geometry (its place in its parent, size, border, depth and root), or nothing when
// the id names no window (a pixmap's id passes too). Every question about a window's geometry
// asks it here: a window gone away is an answer, never an error left for the toolkit to report.
TReply<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* c, TWindowId id);

// The root window of the window's screen, or 0 when the id names no window.
TWindowId RootOf(xcb_connection_t* c, TWindowId id);

// The root window of the display's first screen, or 0.
TWindowId FirstRoot(xcb_connection_t* c);

// The size of the X screen (its root window) that the window is on; false when the id names no
// window.
bool ScreenSize(TWindowId window, int& width, int& height);

// True when the toolkit paints nothing into the window: fewer than 15 bits a pixel (a palette
// display). False for a window the id does not name.
bool TooFewColours(TWindowId window);

// Whether the server has RandR. Asked before every RandR request: xcb closes the connection on
// a request of an extension the server lacks.
bool HasRandr(xcb_connection_t* c);

}  // namespace X11
