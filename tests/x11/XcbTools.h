#pragma once

// Small xcb helpers for the stand-ins of other programs (hosts, a terminal), which speak to the
// X server on their own, without the toolkit or the program's code.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace XcbTools {

struct TFree {
    void operator()(void* p) const { std::free(p); }
};
using TImage = std::unique_ptr<xcb_get_image_reply_t, TFree>;

// The atom of the name, or none when the server does not answer.
inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, TFree> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// What the whole window shows, the windows inside it included; null when it has gone.
inline TImage WindowImage(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_geometry_reply_t, TFree> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) {
        return nullptr;
    }
    return TImage(xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                    geometry->width, geometry->height, ~0u),
                                      nullptr));
}

}  // namespace XcbTools
