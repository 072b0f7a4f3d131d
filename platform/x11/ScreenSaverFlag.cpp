#include "ScreenSaverFlag.h"

#include "X11.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

TScreenSaverFlag::~TScreenSaverFlag() {
    SetRunning(false);
}

void TScreenSaverFlag::SetRunning(bool running) {
    if (running == FRunning) {
        return;
    }
    xcb_connection_t* connection = X11::Connection();
    if (connection == nullptr) {
        return;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_screensaver_id);
    if (extension == nullptr || !extension->present) {
        return;
    }
    // The server counts suspensions per client, so every set is matched by one release.
    xcb_screensaver_suspend(connection, running ? 1 : 0);
    xcb_flush(connection);
    FRunning = running;
}
