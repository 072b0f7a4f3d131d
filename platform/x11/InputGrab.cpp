#include "InputGrab.h"

#include "X11.h"

#include <QWindow>

#include <xcb/xcb.h>

namespace {

// Tries every 100 ms for five seconds: long enough for a menu or a drag of another program to
// end, short enough that a client that never lets go does not keep the saver trying.
constexpr int kRetryMs = 100;
constexpr int kTries = 50;

}  // namespace

// Both grabs report events to the program's own windows as usual (a message box above the
// clock stays usable) and every other event to the clock's window.

TInputGrab::TInputGrab() {
    FRetry.setInterval(kRetryMs);
    connect(&FRetry, &QTimer::timeout, this, &TInputGrab::Try);
}

TInputGrab::~TInputGrab() {
    Release();
}

void TInputGrab::Grab(QWindow& window) {
    if (X11::Connection() == nullptr) {
        return;
    }
    FWindow = static_cast<std::uint32_t>(window.winId());
    FTries = 0;
    Try();
}

void TInputGrab::Try() {
    xcb_connection_t* c = X11::Connection();
    if (c == nullptr || FWindow == 0) {
        FRetry.stop();
        return;
    }
    if (!FKeyboard) {
        const auto reply = X11::Own(
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 1, FWindow, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        FKeyboard = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    if (!FPointer) {
        const auto events =
            static_cast<std::uint16_t>(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                       XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                       XCB_EVENT_MASK_LEAVE_WINDOW);
        const auto reply = X11::Own(xcb_grab_pointer_reply(
            c,
            xcb_grab_pointer(c, 1, FWindow, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        FPointer = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    ++FTries;
    if ((FKeyboard && FPointer) || FTries >= kTries) {
        FRetry.stop();
    } else if (!FRetry.isActive()) {
        FRetry.start();
    }
}

void TInputGrab::Release() {
    FRetry.stop();
    xcb_connection_t* c = X11::Connection();
    if (c != nullptr && (FKeyboard || FPointer)) {
        if (FKeyboard) {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        }
        if (FPointer) {
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        }
        xcb_flush(c);
    }
    FKeyboard = FPointer = false;
    FWindow = 0;
}
