#pragma once

#include <cstdint>
#include <vector>

#include "ClockForm.h"

// The running screen saver: a borderless window above all others over the whole primary monitor,
// black windows over the other monitors, no cursor over any of them, the clock on the first.
// They follow the display's changes (a new size, monitors added or removed). The first key, the
// first click or wheel turn, or the eleventh mouse move over any of them closes it, and with it
// the program. The system is told that a screen saver runs while the window exists.
class TForm1 final : public TClockForm {
  public:
    explicit TForm1(TApplication& app);
    ~TForm1() override;

    void Show() override;

  private:
    // FormResize and Timer1Timer: TClockForm's.
    void FormCreate();
    void FormDestroy();
    void FormKeyDown();
    void Panel1MouseDown();
    void Panel1MouseMove(POINT screen);
    // Covers the monitors as they are now, when they have changed: the clock's window over the
    // primary one (the engine follows its size), a black window over each other one.
    void FollowDisplay();

    bool FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT& result) override;

    // Black windows over the monitors other than the primary one.
    std::vector<HWND> FCovers;
    // The monitors as the windows cover them: the primary one, the others.
    RECT FPrimary{};
    std::vector<RECT> FOthers;
    // Where the pointer was at the last move that counted: the system also reports the pointer
    // where it stands when a window appears or changes under it, which is no move.
    POINT FPointer{};
    // Mouse moves seen by the saver's windows; never reset.
    std::int32_t MoveCount = 0;
};
