#pragma once

#include <memory>

#include "ClockForm.h"
#include "MonitorClock.h"
#include "platform/qt/ScreenCovers.h"
#include "platform/x11/InputGrab.h"
#include "platform/x11/ScreenSaverFlag.h"

class QScreen;

// The running screen saver: a borderless window above all others over the whole primary screen
// (following that screen's geometry), without a cursor, showing the clock, holding the keyboard
// and the pointer. The other monitors are black, or, with the Monitors switch on in the key
// store, each shows a clock of its own (TMonitorClock), ticked with the saver's. The first key, the
// first click or wheel turn, or the eleventh mouse move closes it, and with it the program; so does
// the window's destruction by another client.
class TForm1 final : public TClockForm {
  public:
    explicit TForm1(TApplication& app);
    ~TForm1() override;

    void Show() override;
    // Lets the keyboard and the pointer go and ends the program's message loop; the window goes
    // when the application shuts down.
    void Close() override;

  private:
    // FormResize and Timer1Timer: TClockForm's.
    void FormCreate();
    void FormDestroy();
    void FormKeyDown();
    void FormShow();
    void Panel1MouseDown();
    void Panel1MouseMove();
    // The window covers the screen it is on and follows that screen's geometry.
    void FollowScreen(QScreen* screen);
    void FitScreen();
    // The window for a monitor beside the clock's: a clock of its own when the user wants one
    // on every monitor and it can be made, a black cover otherwise.
    std::unique_ptr<TMonitorWindow> MakeMonitorWindow(QScreen* screen, const TCoverInput& input);
    int TickBeside() override;

    TScreenSaverFlag FScreenSaver;
    TInputGrab FGrab;
    QMetaObject::Connection FScreenGeometry;
    // The clock on every monitor, or on the primary one alone.
    bool FEveryMonitor = false;
    // The windows over the other monitors (black, or clocks), whose input counts as the clock's.
    std::unique_ptr<TScreenCovers> FCovers;
    // Mouse moves seen by the saver's windows; never reset.
    std::int32_t MoveCount = 0;
};
