#pragma once

#include <QWindow>

#include <memory>

#include "clock/Tumbra.h"
#include "platform/qt/Application.h"
#include "platform/qt/GLWindowPanel.h"
#include "platform/x11/WindowWatch.h"

class QTimer;

// What the full-screen and the preview forms share: the window the clock fills (Panel1), the
// timer that ticks it (Timer1) with the two handlers every such form has, and the watch on the
// window, which another client may destroy at any moment (a window manager's kill, the host
// going away): its destruction closes the form, and no frame is drawn on it from then on.
class TClockForm : public TForm {
  public:
    ~TClockForm() override;
    TClockForm(const TClockForm&) = delete;
    TClockForm& operator=(const TClockForm&) = delete;

    // The form's components. Panel1 is the window itself: the clock fills it.
    std::unique_ptr<QTimer> Timer1;
    std::unique_ptr<TGLWindowPanel> Panel1;

    const TTumbra* Clock() const { return FClock.get(); }

  protected:
    // Makes Panel1, titled with the form's caption and with the window flags, and Timer1, which
    // ticks every kTickMs once started, or sleeps as long as the clock asks between ticks; binds
    // FormResize and Timer1Timer, the window's exposes to WakeTimer1, and the window system's
    // close request to Close.
    TClockForm(TApplication& app, const char* caption, Qt::WindowFlags flags);

    // Makes the native window, once the form has set it up, and watches it from then on.
    void WatchWindow();

    // The engine follows the window's new size.
    void FormResize();
    // One frame, unless the window has gone; then the timer waits as long as the clock asks.
    void Timer1Timer();
    // A sleeping timer ticks at once: the window was exposed or resized.
    void WakeTimer1();
    // The clocks the form shows beside its own (on further monitors), ticked right after it;
    // returns how long they may wait for the next tick (none: as long as they like).
    virtual int TickBeside();

    TApplication& FApp;
    std::unique_ptr<TTumbra> FClock;  // null when it could not be made
    std::unique_ptr<TWindowWatch> FWindow;
};
