#include "DeviceGeometry.h"

#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>

namespace X11 {

bool MonitorRect(const QScreen& screen, QRect& rect) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || !HasRandr(c)) {
        return false;
    }
    const auto reply =
        Own(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, FirstRoot(c), 1), nullptr));
    if (reply == nullptr) {
        return false;
    }
    const std::uint32_t name = Atom(c, screen.name().toUtf8().constData());
    const QPoint corner = screen.geometry().topLeft();
    bool found = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem != 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        const bool named = name != XCB_ATOM_NONE && m.name == name;
        if (named || (!found && m.x == corner.x() && m.y == corner.y())) {
            rect = QRect(m.x, m.y, m.width, m.height);
            found = true;
            if (named) {
                break;
            }
        }
    }
    return found && !rect.isEmpty();
}

bool WindowGeometry(TWindowId window, QRect& rect) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || window == 0) {
        return false;
    }
    const auto reply = Geometry(c, window);
    if (reply == nullptr) {
        return false;
    }
    rect = QRect(reply->x, reply->y, reply->width, reply->height);
    return true;
}

bool WindowSize(TWindowId window, QSize& size) {
    QRect rect;
    if (!WindowGeometry(window, rect)) {
        return false;
    }
    size = rect.size();
    return true;
}

void SetWindowGeometry(TWindowId window, const QRect& rect) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || window == 0 || rect.isEmpty()) {
        return;
    }
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
        static_cast<std::uint32_t>(rect.width()), static_cast<std::uint32_t>(rect.height())};
    xcb_configure_window(c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

}  // namespace X11
