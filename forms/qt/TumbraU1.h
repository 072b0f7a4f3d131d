#pragma once

#include <memory>

#include "clock/Tumbra.h"
#include "platform/qt/Application.h"
#include "platform/qt/GLWindowPanel.h"
#include "platform/x11/InputGrab.h"
#include "platform/x11/ScreenCovers.h"
#include "platform/x11/ScreenSaverFlag.h"
#include "platform/x11/WindowWatch.h"

class QScreen;
class QTimer;

// The running screen saver: a borderless window above all others over the whole primary screen
// (following that screen's geometry), without a cursor, showing the clock, holding the keyboard
// and the pointer. The first key, the first click or the eleventh mouse move closes it, and with
// it the program; so does the window's destruction by another client.
class TForm1 final : public TForm {
  public:
    explicit TForm1(TApplication& app);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show() override;
    // Ends the program's message loop; the window goes when the application shuts down.
    void Close() override;

    // The form's components. Panel1 is the window itself: the clock fills it.
    std::unique_ptr<QTimer> Timer1;
    std::unique_ptr<TGLWindowPanel> Panel1;

    const TTumbra* Clock() const { return FClock.get(); }

  private:
    void FormResize();
    void FormCreate();
    void FormDestroy();
    void FormKeyDown();
    void FormShow();
    void Timer1Timer();
    void Panel1MouseDown();
    void Panel1MouseMove();
    // The window covers the screen it is on and follows that screen's geometry.
    void FollowScreen(QScreen* screen);
    void FitScreen();

    TApplication& FApp;
    std::unique_ptr<TTumbra> FClock;  // null when it could not be made
    TScreenSaverFlag FScreenSaver;
    std::unique_ptr<TWindowWatch> FWindow;
    TInputGrab FGrab;
    QMetaObject::Connection FScreenGeometry;
    // Black windows over the other monitors, whose input counts as the clock's.
    std::unique_ptr<TScreenCovers> FCovers;
    // Mouse moves seen by the saver's windows; never reset.
    std::int32_t MoveCount = 0;
};
