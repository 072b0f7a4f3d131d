#pragma once

#include "ClockForm.h"

// The live preview inside another program's window, whose handle is the second command-line
// argument: a child window at the host's top-left corner and of the host's whole window size,
// following the host's size. It ignores keys and the mouse and keeps the normal cursor. Any
// system command closes it, and with it the program; so does the host's end, however it comes
// (its window destroyed or its process ended). A second argument that is no number is reported,
// and the clock then runs in a small window of its own at the screen's top-left corner; a number
// that names no window ends the program at once.
class TForm2 final : public TClockForm {
  public:
    explicit TForm2(TApplication& app);
    ~TForm2() override;

    void Show() override;

  private:
    // FormResize and Timer1Timer: TClockForm's.
    void FormCreate();
    void FormDestroy();
    // Takes the host's whole window size; false when the host has gone.
    bool FollowHost();
    // The host's end is looked for a few times a second by a timer of the thread, whatever
    // becomes of the preview's own window; it closes the preview.
    void WatchHost();
    void StopWatchingHost();
    bool HostAlive() const;
    static void CALLBACK HostWatchTimer(HWND window, UINT message, UINT_PTR id, DWORD time);

    bool FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT& result) override;

    HWND FHost = nullptr;  // null while the form is not a child of a host
    SIZE FHostSize{};
    HANDLE FHostProcess = nullptr;  // the host's process, to wait on; null when not known
    UINT_PTR FWatch = 0;            // the watch timer's id; 0 when none runs
};
