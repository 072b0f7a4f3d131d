#include "HostWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t InternAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

bool THostWindow::IsWindow(std::uint32_t id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr || id == 0) {
        return false;
    }
    // Any drawable passes a geometry request; only a window has attributes.
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error);
    const bool found = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    return found;
}

bool THostWindow::WindowRect(std::uint32_t id, int& width, int& height) {
    if (!IsWindow(id)) {
        return false;
    }
    xcb_connection_t* c = Connection();
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error);
    const bool found = reply != nullptr && error == nullptr;
    if (found) {
        width = reply->width + 2 * reply->border_width;
        height = reply->height + 2 * reply->border_width;
    }
    std::free(reply);
    std::free(error);
    return found;
}

THostWindow::THostWindow(std::uint32_t id, TWndProc wndProc)
    : FId(id), FWndProc(std::move(wndProc)) {
    if (xcb_connection_t* c = Connection()) {
        FProtocols = InternAtom(c, "WM_PROTOCOLS");
        FDeleteWindow = InternAtom(c, "WM_DELETE_WINDOW");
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
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, FId, XCB_CW_EVENT_MASK, &mask));
    const bool watching = error == nullptr;
    std::free(error);
    return watching;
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
