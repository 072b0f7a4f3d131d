#include "TumbraU1.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// A tool window has no task-bar entry.
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
// The display is looked at every second besides: a system may change it without a word to the
// programs (Wine when the X screen changes under it).
constexpr UINT_PTR kDisplayTimer = 2;
constexpr UINT kDisplayCheckMs = 1000;

void Place(HWND window, const RECT& r) {
    SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE);
}

}  // namespace

TForm1::TMonitorClock::TMonitorClock(TForm1& form, const RECT& bounds) : FForm(form) {
    Panel1.SetWindow(
        CreateHandlerWindow(*this, TWindowKind::Clock, kExStyle, WS_POPUP, bounds, nullptr, L""));
}

TForm1::TMonitorClock::~TMonitorClock() {
    // The engine goes while its window still exists.
    FClock.reset();
    if (Panel1.Window() != nullptr) {
        FDestroying = true;
        SetWindowLongPtrW(Panel1.Window(), GWLP_USERDATA, 0);
        DestroyWindow(Panel1.Window());
    }
}

void TForm1::TMonitorClock::CreateClock() {
    // Its first tick sets up its own surface, whenever the monitor came.
    FClock = std::make_unique<TTumbra>(&Panel1, FForm.FApp.Platform(), TFirstTick::OfEngine);
    FClock->SetScreenCare(FForm.FScreenCare);
}

int TForm1::TMonitorClock::Render(int delay) {
    if (FClock == nullptr || Panel1.Window() == nullptr) {
        return delay;
    }
    FClock->Render();
    return std::min(delay, FClock->NextTickDelay());
}

LRESULT TForm1::TMonitorClock::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool answered = false;
    FForm.FApp.Guard(
        [&] { answered = FForm.FormMessage(window, message, wParam, lParam, result); });
    if (answered) {
        return result;
    }
    switch (message) {
        case WM_SIZE:
            if (FClock != nullptr) {
                FForm.FApp.Guard([this] { FClock->Resize(); });
                FForm.WakeTimer1();
            }
            return 0;
        case WM_ERASEBKGND:
            // OpenGL paints the whole client area; the system's erasing would flicker. Without
            // an engine (the settings could not be read) the monitor stays black.
            if (FClock == nullptr) {
                RECT r{};
                GetClientRect(window, &r);
                FillRect(reinterpret_cast<HDC>(wParam), &r,
                         static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            Panel1.MarkContentLost();
            FForm.WakeTimer1();
            return 0;
        }
        case WM_CLOSE:
            FForm.Close();
            return 0;
        case WM_DESTROY:
            // Destroyed by anyone but the form: nothing is drawn on it any more, and the
            // program ends, as when the clock's own window goes.
            if (!FDestroying) {
                Panel1.SetWindow(nullptr);
                FForm.FApp.CloseMainForm();
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

TForm1::TForm1(TApplication& app) : TClockForm(app) {
    IKeyStore& keys = *FApp.Platform().Keys;
    FOtherMonitors = keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch) ? TOtherMonitors::Clock
                                                                    : TOtherMonitors::Black;
    // The full-screen clocks alone move against burn-in, when the user switched it on.
    FScreenCare = keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch);
    FLayout = Layout();
    CreateFormWindow(kExStyle, WS_POPUP, FLayout.Primary, nullptr, L"Form1");
    SetTimer(Handle(), kDisplayTimer, kDisplayCheckMs, nullptr);
    for (const RECT& r : FLayout.Covers) {
        FCovers.push_back(CreateCover(r));
    }
    for (const RECT& r : FLayout.Clocks) {
        FMoreClocks.push_back(std::make_unique<TMonitorClock>(*this, r));
    }
    FApp.Guard([this] { FormCreate(); });
}

TForm1::~TForm1() {
    FMoreClocks.clear();
    FormDestroy();
    for (const HWND cover : FCovers) {
        DestroyWindow(cover);
    }
}

void TForm1::Show() {
    GetCursorPos(&FPointer);
    for (const HWND cover : FCovers) {
        ShowWindow(cover, SW_SHOW);
    }
    for (const auto& clock : FMoreClocks) {
        ShowWindow(clock->Handle(), SW_SHOW);
    }
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    SetFocus(Handle());
}

TMonitorLayout TForm1::Layout() const {
    return LayoutMonitors(Monitors(),
                          RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                          FOtherMonitors);
}

HWND TForm1::CreateCover(const RECT& bounds) {
    return CreateHandlerWindow(*this, TWindowKind::Black, kExStyle, WS_POPUP, bounds, nullptr, L"");
}

void TForm1::FollowDisplay() {
    const TMonitorLayout layout = Layout();
    if (layout == FLayout) {
        return;
    }
    FLayout = layout;
    // The clock's window takes the primary monitor's new size, and the engine follows it.
    Place(Handle(), layout.Primary);
    while (FCovers.size() > layout.Covers.size()) {
        DestroyWindow(FCovers.back());
        FCovers.pop_back();
    }
    for (std::size_t i = 0; i < layout.Covers.size(); ++i) {
        if (i < FCovers.size()) {
            Place(FCovers[i], layout.Covers[i]);
        } else {
            FCovers.push_back(CreateCover(layout.Covers[i]));
            ShowWindow(FCovers.back(), SW_SHOWNA);
        }
    }
    FMoreClocks.resize(std::min(FMoreClocks.size(), layout.Clocks.size()));
    for (std::size_t i = 0; i < layout.Clocks.size(); ++i) {
        if (i < FMoreClocks.size()) {
            Place(FMoreClocks[i]->Handle(), layout.Clocks[i]);
            continue;
        }
        // A monitor added: a clock of its own, unless the first clock could not be made.
        FMoreClocks.push_back(std::make_unique<TMonitorClock>(*this, layout.Clocks[i]));
        TMonitorClock& clock = *FMoreClocks.back();
        if (FClock != nullptr) {
            FApp.Guard([&clock] { clock.CreateClock(); });
        }
        ShowWindow(clock.Handle(), SW_SHOWNA);
        WakeTimer1();
    }
}

void TForm1::FormCreate() {
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    FClock = std::make_unique<TTumbra>(&Panel1, FApp.Platform());
    FClock->SetScreenCare(FScreenCare);
    for (const auto& clock : FMoreClocks) {
        FApp.Guard([&clock] { clock->CreateClock(); });
    }
}

void TForm1::FormDestroy() {
    DestroyClock();
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
}

void TForm1::FormKeyDown() {
    Close();
}

void TForm1::Panel1MouseDown() {
    Close();
}

void TForm1::Panel1MouseMove(POINT screen) {
    if (screen.x == FPointer.x && screen.y == FPointer.y) {
        return;
    }
    FPointer = screen;
    ++MoveCount;
    if (MoveCount > 10) {
        Close();
    }
}

int TForm1::RenderMore(int delay) {
    for (const auto& clock : FMoreClocks) {
        delay = clock->Render(delay);
    }
    return delay;
}

bool TForm1::FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            result = TRUE;
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            FormKeyDown();
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // A wheel turn is a button too.
            Panel1MouseDown();
            result = message == WM_XBUTTONDOWN;
            return true;
        case WM_TIMER:
            // Timer1 is the clock form's own.
            if (window == Handle() && wParam == kDisplayTimer) {
                FollowDisplay();
                return true;
            }
            return false;
        case WM_DISPLAYCHANGE:
            // Every top-level window hears of it; the clock's window answers for them all.
            if (window == Handle()) {
                FollowDisplay();
            }
            return false;
        case WM_MOUSEMOVE: {
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(window, &screen);
            Panel1MouseMove(screen);
            return true;
        }
        case WM_SYSCOMMAND:
            // The system would start its own saver over this one, or open the window menu.
            return true;
        default:
            return false;
    }
}
