#include "HostWindow.h"

#include "X11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using X11::Connection;
using X11::Own;
using X11::RootOf;

bool THostWindow::IsWindow(std::uint32_t id) {
    return X11::Exists(Connection(), id);
}

std::string THostWindow::CannotHoldChild(std::uint32_t id, std::uint32_t child) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return "there is no X display";
    }
    const auto reply =
        Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    const bool inputOnly = reply != nullptr && reply->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    if (inputOnly) {
        return "it is an input-only window, which shows nothing";
    }
    const std::uint32_t root = RootOf(c, id);
    if (root != 0 && root != RootOf(c, child)) {
        return "it is on another screen of the display";
    }
    return std::string();
}

bool THostWindow::OuterSize(std::uint32_t id, int& width, int& height) {
    // A pixmap's id passes a geometry request: only a window counts.
    if (!IsWindow(id)) {
        return false;
    }
    const auto reply = X11::Geometry(Connection(), id);
    if (reply != nullptr) {
        width = reply->width + 2 * reply->border_width;
        height = reply->height + 2 * reply->border_width;
    }
    return reply != nullptr;
}

THostWindow::THostWindow(std::uint32_t id, TWndProc wndProc)
    : FId(id), FWndProc(std::move(wndProc)) {
    if (xcb_connection_t* c = Connection()) {
        FProtocols = X11::Atom(c, "WM_PROTOCOLS");
        FDeleteWindow = X11::Atom(c, "WM_DELETE_WINDOW");
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

THostWindow::~THostWindow() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool THostWindow::Watch() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return false;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const auto error = Own(xcb_request_check(
        c, xcb_change_window_attributes_checked(c, FId, XCB_CW_EVENT_MASK, &mask)));
    return error == nullptr;
}

void THostWindow::Embed(QWindow& window) {
    FChild = static_cast<std::uint32_t>(window.winId());
    FForeign.reset(QWindow::fromWinId(FId));
    window.setParent(FForeign.get());
    window.setPosition(0, 0);
}

bool THostWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || FGone) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (e->window != FId && (FChild == 0 || e->window != FChild)) {
                return false;
            }
            // Our window is destroyed before its parent: either one means the host has gone. Qt
            // sees the event too, so that it never touches the dead window again.
            FGone = true;
            FWndProc(TMessage{TMessage::HostDestroyed});
            return false;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (e->window != FId) {
                return false;
            }
            FWndProc(TMessage{TMessage::HostResized, e->width + 2 * e->border_width,
                              e->height + 2 * e->border_width});
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const bool ours = e->window == FId || (FChild != 0 && e->window == FChild);
            if (!ours || e->format != 32 || e->type != FProtocols ||
                e->data.data32[0] != FDeleteWindow) {
                return false;
            }
            FWndProc(TMessage{TMessage::CloseRequest});
            return true;
        }
        default:
            return false;
    }
}
