#pragma once

#include <memory>

#include "ClockForm.h"
#include "platform/x11/HostWindow.h"

// The live preview inside another program's window, whose X11 id is the second command-line
// argument: a child window at the host's top-left corner and of the host's whole size, which
// follows the host's resizes. It ignores keys and the mouse and keeps the normal cursor. It
// closes, and with it the program, on the host's close request, when the host goes away, and
// on SIGTERM, SIGINT or SIGHUP, and when its own window is destroyed. An id that is no number,
// names no window or a window that cannot hold it is reported; the clock then runs in a small
// window of its own at the screen's top-left corner (still ending when an existing host goes).
class TForm2 final : public TClockForm {
  public:
    explicit TForm2(TApplication& app);
    ~TForm2() override;

    void Show() override;
    // Stops the ticks, since the host's window may be gone already, and ends the program's
    // message loop; the window goes when the application shuts down.
    void Close() override;

  private:
    // FormResize and Timer1Timer: TClockForm's.
    void FormCreate();
    void FormDestroy();
    void FormShow();
    // Watches the host named on the command line and makes the window its child; throws when
    // the argument names no window or one that cannot hold it.
    void AttachToHost();
    // Every message of the host about the form's window: a close request or the host's end
    // closes the form, a new host size resizes it.
    void PreviewWndProc(const TMessage& message);

    std::unique_ptr<THostWindow> FHost;  // null while no host is watched
};
