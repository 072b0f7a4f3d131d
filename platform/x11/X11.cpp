#include "X11.h"

#include <QGuiApplication>

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace X11 {

namespace {

// The connection whose loss ends the process with 0; null when none is covered.
xcb_connection_t* Covered = nullptr;

// The toolkit's X11 side, or nullptr when there is none.
QNativeInterface::QX11Application* Toolkit() {
    return qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
}

// Runs at exit: the toolkit's and Xlib's handlers for a lost display call exit(1), which lands
// here while the broken connection still exists.
void ExitZeroIfLost() {
    if (Covered != nullptr && xcb_connection_has_error(Covered) != 0) {
        std::fflush(nullptr);
        _exit(0);
    }
}

}  // namespace

void ExitZeroWhenLost() {
    static const bool registered = std::atexit(ExitZeroIfLost) == 0;
    if (registered) {
        Covered = Connection();
    }
}

void StopCoveringLoss() {
    Covered = nullptr;
}

xcb_connection_t* Connection() {
    auto* x11 = Toolkit();
    return x11 != nullptr ? x11->connection() : nullptr;
}

_XDisplay* Display() {
    auto* x11 = Toolkit();
    return x11 != nullptr ? x11->display() : nullptr;
}

bool DisplayReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

std::uint32_t Atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const auto reply = Own(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool Exists(xcb_connection_t* c, TWindowId id) {
    if (c == nullptr || id == 0) {
        return false;
    }
    xcb_generic_error_t* error = nullptr;
    const auto reply =
        Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error));
    const auto ownError = Own(error);
    return reply != nullptr && error == nullptr;
}

TReply<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* c, TWindowId id) {
    xcb_generic_error_t* error = nullptr;
    auto reply = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error));
    const auto ownError = Own(error);
    return error == nullptr ? std::move(reply) : nullptr;
}

TWindowId RootOf(xcb_connection_t* c, TWindowId id) {
    const auto reply = Geometry(c, id);
    return reply != nullptr ? reply->root : 0;
}

TWindowId FirstRoot(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen != nullptr ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

bool ScreenSize(TWindowId window, int& width, int& height) {
    xcb_connection_t* c = Connection();
    const TWindowId root = c != nullptr ? RootOf(c, window) : 0;
    if (root == 0) {
        return false;
    }
    const auto reply = Geometry(c, root);
    if (reply != nullptr) {
        width = reply->width;
        height = reply->height;
    }
    return reply != nullptr;
}

bool TooFewColours(TWindowId window) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || window == 0) {
        return false;
    }
    const auto reply = Geometry(c, window);
    return reply != nullptr && reply->depth < 15;
}

bool HasRandr(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    return randr != nullptr && randr->present != 0;
}

}  // namespace X11
