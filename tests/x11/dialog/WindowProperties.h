#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/x11/X11.h"

// What the tests read of a window's properties: the window manager's view of a dialog.
namespace WindowProperties {

inline std::vector<std::uint32_t> Property32(xcb_window_t window, xcb_atom_t name,
                                             xcb_atom_t type) {
    xcb_connection_t* c = X11::Connection();
    std::vector<std::uint32_t> values;
    if (c == nullptr || window == 0) {
        return values;
    }
    xcb_generic_error_t* error = nullptr;
    const auto reply = X11::Own(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), &error));
    const auto ownError = X11::Own(error);
    if (reply && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

// The window's WM_TRANSIENT_FOR, or 0.
inline X11::TWindowId TransientFor(X11::TWindowId id) {
    const auto values = Property32(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    return values.empty() ? 0 : values.front();
}

// True when the window's _NET_WM_STATE holds the named state atom, e.g. "_NET_WM_STATE_MODAL".
inline bool HasNetWmState(X11::TWindowId id, const char* state) {
    xcb_connection_t* c = X11::Connection();
    if (c == nullptr || id == 0) {
        return false;
    }
    const std::uint32_t wanted = X11::Atom(c, state);
    for (const std::uint32_t atom : Property32(id, X11::Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        if (atom == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace WindowProperties
