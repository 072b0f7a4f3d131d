#include "ScreenSaverFlag.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* X11Connection() {
    auto* app = qGuiApp;
    if (app == nullptr) {
        return nullptr;
    }
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

TScreenSaverFlag::~TScreenSaverFlag() {
    SetRunning(false);
}

void TScreenSaverFlag::SetRunning(bool running) {
    if (running == FRunning) {
        return;
    }
    xcb_connection_t* connection = X11Connection();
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
