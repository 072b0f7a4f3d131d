#include "WindowHints.h"

#include "X11.h"

#include <QWindow>

#include <xcb/xcb.h>

void KeepOffTaskBar(QWindow* window) {
    xcb_connection_t* connection = X11::Connection();
    if (connection == nullptr) {
        return;
    }
    window->create();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = X11::Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip[2] = {X11::Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                X11::Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};

    if (!window->isVisible()) {
        // The window manager reads the initial state when the window is mapped.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2,
                            skip);
    } else {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = state;
        message.data.data32[0] = 1;  // add
        message.data.data32[1] = skip[0];
        message.data.data32[2] = skip[1];
        message.data.data32[3] = 1;  // from a normal application
        xcb_send_event(connection, 0, X11::FirstRoot(connection),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
}
