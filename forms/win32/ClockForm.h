#pragma once

#include <memory>

#include "clock/Tumbra.h"
#include "platform/win32/Application.h"
#include "platform/win32/GLPanel.h"
#include "platform/win32/Window.h"

// What the full-screen and the preview forms share: the window the clock fills (Panel1, whose
// window is the form's own), the timer that ticks it (Timer1) with the two handlers every such
// form has, and the window's end: a window destroyed by anyone but the form (its parent going,
// for instance) closes the form, and no frame is drawn on it from then on.
class TClockForm : public TForm, protected TWindowHandler {
  public:
    ~TClockForm() override;
    TClockForm(const TClockForm&) = delete;
    TClockForm& operator=(const TClockForm&) = delete;

    // The form's components: the panel the clock draws on, and the timer's id on its window.
    TWin32GLPanel Panel1;
    static constexpr UINT_PTR Timer1 = 1;

    const TTumbra* Clock() const { return FClock.get(); }
    HWND Handle() const { return Panel1.Window(); }

  protected:
    explicit TClockForm(TApplication& app);

    // Makes the form's window, hidden, and starts Timer1 on it: every kTickMs, or as long as the
    // clock asks between ticks.
    void CreateFormWindow(DWORD exStyle, DWORD style, const RECT& bounds, HWND parent,
                          const wchar_t* caption);
    // Stops the ticks, asks the message loop to end; the window goes with the form.
    void Close();
    // The engine goes first, while its window still exists; then the window.
    void DestroyClock();

    // The engine follows the window's new size.
    void FormResize();
    // One frame; then the timer waits as long as the clock asks.
    void Timer1Timer();
    // A sleeping timer ticks at once: the window was painted over or resized.
    void WakeTimer1();
    // The form's further clocks, which turn with its own: each draws its frame of this tick
    // after the form's clock. Returns the shortest of delay and the waits they ask for.
    virtual int RenderMore(int delay) { return delay; }

    // A form's own handling of a message of its window; true when it answered it.
    virtual bool FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT& result) = 0;

    TApplication& FApp;
    std::unique_ptr<TTumbra> FClock;  // null when it could not be made

  private:
    LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // (Re)starts Timer1 with this delay, unless the form has closed.
    void SetTimer1(int delay);

    bool FDestroying = false;
    bool FTimer1On = false;
    // The delay Timer1 was last started with.
    int FTimer1Delay = 0;
};
