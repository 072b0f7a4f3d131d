#include "ClockForm.h"

#include "clock/Face.h"

TClockForm::TClockForm(TApplication& app) : FApp(app) {}

TClockForm::~TClockForm() {
    DestroyClock();
    if (Panel1.Window() != nullptr) {
        // The form is half gone: the window's last messages go to the system alone.
        FDestroying = true;
        SetWindowLongPtrW(Panel1.Window(), GWLP_USERDATA, 0);
        DestroyWindow(Panel1.Window());
    }
}

void TClockForm::CreateFormWindow(DWORD exStyle, DWORD style, const RECT& bounds, HWND parent,
                                  const wchar_t* caption) {
    const HWND window =
        CreateHandlerWindow(*this, TWindowKind::Clock, exStyle, style, bounds, parent, caption);
    Panel1.SetWindow(window);
    FTimer1On = true;
    SetTimer1(kTickMs);
}

void TClockForm::Close() {
    FTimer1On = false;
    if (Panel1.Window() != nullptr) {
        KillTimer(Panel1.Window(), Timer1);
    }
    FApp.CloseMainForm();
}

void TClockForm::DestroyClock() {
    FClock.reset();
}

void TClockForm::FormResize() {
    if (FClock != nullptr) {
        FClock->Resize();
        WakeTimer1();
    }
}

void TClockForm::Timer1Timer() {
    if (FClock != nullptr && Panel1.Window() != nullptr) {
        // After a sleep the ticks start again from this one, before it draws, so that a turn's
        // frames come kTickMs apart however long a frame takes; while they do, the timer repeats
        // on its own.
        if (FTimer1Delay != kTickMs) {
            SetTimer1(kTickMs);
        }
        FClock->Render();
        const int delay = RenderMore(FClock->NextTickDelay());
        if (delay != kTickMs) {
            SetTimer1(delay);
        }
    }
}

void TClockForm::WakeTimer1() {
    if (FTimer1Delay > kTickMs) {
        SetTimer1(0);
    }
}

void TClockForm::SetTimer1(int delay) {
    // Not after the close, nor on a window that has gone.
    if (FTimer1On && Panel1.Window() != nullptr) {
        SetTimer(Panel1.Window(), Timer1, static_cast<UINT>(delay), nullptr);
        FTimer1Delay = delay;
    }
}

LRESULT TClockForm::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool answered = false;
    FApp.Guard([&] { answered = FormMessage(window, message, wParam, lParam, result); });
    if (answered) {
        return result;
    }
    if (window == Panel1.Window()) {
        switch (message) {
            case WM_TIMER:
                if (wParam == Timer1) {
                    FApp.Guard([this] { Timer1Timer(); });
                    return 0;
                }
                break;
            case WM_SIZE:
                FApp.Guard([this] { FormResize(); });
                return 0;
            case WM_ERASEBKGND:
                // OpenGL paints the whole client area; the system's erasing would flicker.
                return 1;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(window, &paint);
                EndPaint(window, &paint);
                Panel1.MarkContentLost();
                WakeTimer1();
                return 0;
            }
            case WM_CLOSE:
                Close();
                return 0;
            case WM_DESTROY:
                // Destroyed by anyone but the form: nothing is drawn on it any more, and the
                // program ends.
                if (!FDestroying) {
                    Panel1.SetWindow(nullptr);
                    FApp.CloseMainForm();
                }
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
