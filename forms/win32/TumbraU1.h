#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ClockForm.h"
#include "platform/win32/Monitors.h"

// The running screen saver: a borderless window above all others over the whole primary monitor,
// and one over each other monitor, no cursor over any of them, the clock on the first. With the
// clock on every monitor switched on, each other window shows a clock of its own too, fitted to
// its monitor and turning with the first; otherwise they are black. They follow the display's
// changes (a new size, monitors added or removed). The first key, the first click or wheel
// turn, or the eleventh mouse move over any of them closes it, and with it the program. The
// system is told that a screen saver runs while the window exists.
class TForm1 final : public TClockForm {
  public:
    explicit TForm1(TApplication& app);
    ~TForm1() override;

    void Show() override;

  private:
    // A clock over another monitor: a window of its own with its own engine and surface, which
    // the form's Timer1 ticks. Its window's input is the form's.
    class TMonitorClock final : public TWindowHandler {
      public:
        TMonitorClock(TForm1& form, const RECT& bounds);
        ~TMonitorClock() override;
        TMonitorClock(const TMonitorClock&) = delete;
        TMonitorClock& operator=(const TMonitorClock&) = delete;

        HWND Handle() const { return Panel1.Window(); }
        // The engine, made after the window; none when it could not be made.
        void CreateClock();
        // This tick's frame; returns the wait the clock asks for, or delay when shorter.
        int Render(int delay);

      private:
        LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

        TForm1& FForm;
        TWin32GLPanel Panel1;
        std::unique_ptr<TTumbra> FClock;
        bool FDestroying = false;
    };

    // FormResize and Timer1Timer: TClockForm's.
    void FormCreate();
    void FormDestroy();
    void FormKeyDown();
    void Panel1MouseDown();
    void Panel1MouseMove(POINT screen);
    // The windows the monitors get now.
    TMonitorLayout Layout() const;
    // Covers the monitors as they are now, when they have changed: the clock's window over the
    // primary one (the engine follows its size), a clock's or a black window over each other one.
    void FollowDisplay();
    // A black window over another monitor.
    HWND CreateCover(const RECT& bounds);

    bool FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     LRESULT& result) override;
    int RenderMore(int delay) override;

    // The clock on every monitor, and care for the screen, as the user set them.
    TOtherMonitors FOtherMonitors = TOtherMonitors::Black;
    bool FScreenCare = false;
    // Black windows over the monitors other than the primary one.
    std::vector<HWND> FCovers;
    // The clocks over the monitors other than the primary one.
    std::vector<std::unique_ptr<TMonitorClock>> FMoreClocks;
    // The monitors as the windows cover them.
    TMonitorLayout FLayout;
    // Where the pointer was at the last move that counted: the system also reports the pointer
    // where it stands when a window appears or changes under it, which is no move.
    POINT FPointer{};
    // Mouse moves seen by the saver's windows; never reset.
    std::int32_t MoveCount = 0;
};
