#include "HostWindow.h"

#include "X11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using X11::Connection;
using X11::Own;
using X11::RootOf;

// Mesa's software renderer (llvmpipe behind GLX's drisw loader) reads a window's size with
// XGetGeometry before every frame and uses the size even when the call fails, which it does once
// another client has destroyed the window: the size is then whatever lay on the stack, and the
// renderer allocates and copies buffers of that size, corrupting the heap or eating memory. A
// host may destroy the preview's window at any moment, also between the check before a frame
// and the frame itself, so the program defines the call itself (the executable exports it, and
// a definition there comes before the library's) and gives a window that has gone the smallest
// size a window can have. Calls that succeed are passed through unchanged.
extern "C" int XGetGeometry(void* display, unsigned long drawable, unsigned long* root, int* x,
                            int* y, unsigned* width, unsigned* height, unsigned* border,
                            unsigned* depth) {
    using TFunction = int (*)(void*, unsigned long, unsigned long*, int*, int*, unsigned*,
                              unsigned*, unsigned*, unsigned*);
    static const auto real = [] {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* symbol = library != nullptr ? dlsym(library, "XGetGeometry") : nullptr;
        if (symbol == nullptr) {
            symbol = dlsym(RTLD_NEXT, "XGetGeometry");
        }
        return reinterpret_cast<TFunction>(symbol);
    }();
    const int status =
        real != nullptr ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (status == 0) {
        *root = 0;
        *x = *y = 0;
        *width = *height = 1;
        *border = 0;
        *depth = 0;
    }
    return status;
}

bool ScreenSize(std::uint32_t window, int& width, int& height) {
    xcb_connection_t* c = Connection();
    const std::uint32_t root = c != nullptr ? RootOf(c, window) : 0;
    if (root == 0) {
        return false;
    }
    const auto reply = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (reply != nullptr) {
        width = reply->width;
        height = reply->height;
    }
    return reply != nullptr;
}

TWindowWatch::TWindowWatch(std::function<void()> onGone) : FOnGone(std::move(onGone)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowWatch::~TWindowWatch() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void TWindowWatch::Watch(QWindow& window) {
    FId = static_cast<std::uint32_t>(window.winId());
}

void TWindowWatch::SetGone() {
    if (FGone) {
        return;
    }
    FGone = true;
    if (FOnGone) {
        FOnGone();
    }
}

bool TWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || FId == 0 || FGone) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == FId) {
        SetGone();
    }
    return false;
}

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

bool THostWindow::WindowRect(std::uint32_t id, int& width, int& height) {
    if (!IsWindow(id)) {
        return false;
    }
    xcb_connection_t* c = Connection();
    xcb_generic_error_t* error = nullptr;
    const auto reply = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error));
    const auto ownError = Own(error);
    const bool found = reply != nullptr && error == nullptr;
    if (found) {
        width = reply->width + 2 * reply->border_width;
        height = reply->height + 2 * reply->border_width;
    }
    return found;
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
