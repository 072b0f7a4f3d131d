#include "TumbraU1.h"

#include <windowsx.h>

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
    }
    return TRUE;
}

std::vector<MONITORINFO> Monitors() {
    std::vector<MONITORINFO> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// The primary monitor's rectangle and the others'.
void Layout(RECT& primary, std::vector<RECT>& others) {
    primary = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    others.clear();
    for (const MONITORINFO& m : Monitors()) {
        if ((m.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            primary = m.rcMonitor;
        } else {
            others.push_back(m.rcMonitor);
        }
    }
}

// A tool window has no task-bar entry.
constexpr DWORD kExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
// The display is looked at every second besides: a system may change it without a word to the
// programs (Wine when the X screen changes under it).
constexpr UINT_PTR kDisplayTimer = 2;
constexpr UINT kDisplayCheckMs = 1000;

bool SameLayout(const RECT& a, const std::vector<RECT>& others, const RECT& b,
                const std::vector<RECT>& otherOthers) {
    if (!EqualRect(&a, &b) || others.size() != otherOthers.size()) {
        return false;
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (!EqualRect(&others[i], &otherOthers[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

TForm1::TForm1(TApplication& app) : TClockForm(app) {
    RECT primary{};
    std::vector<RECT> others;
    Layout(primary, others);
    CreateFormWindow(kExStyle, WS_POPUP, primary, nullptr, L"Form1");
    FPrimary = primary;
    FOthers = others;
    SetTimer(Handle(), kDisplayTimer, kDisplayCheckMs, nullptr);
    for (const RECT& r : others) {
        FCovers.push_back(
            CreateHandlerWindow(*this, TWindowKind::Black, kExStyle, WS_POPUP, r, nullptr, L""));
    }
    FApp.Guard([this] { FormCreate(); });
}

TForm1::~TForm1() {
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
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    SetFocus(Handle());
}

void TForm1::FollowDisplay() {
    RECT primary{};
    std::vector<RECT> others;
    Layout(primary, others);
    if (SameLayout(primary, others, FPrimary, FOthers)) {
        return;
    }
    FPrimary = primary;
    FOthers = others;
    const auto place = [](HWND window, const RECT& r) {
        SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE);
    };
    // The clock's window takes the primary monitor's new size, and the engine follows it.
    place(Handle(), primary);
    while (FCovers.size() > others.size()) {
        DestroyWindow(FCovers.back());
        FCovers.pop_back();
    }
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (i < FCovers.size()) {
            place(FCovers[i], others[i]);
        } else {
            const RECT& r = others[i];
            const HWND cover =
                CreateHandlerWindow(*this, TWindowKind::Black, kExStyle, WS_POPUP, r, nullptr, L"");
            FCovers.push_back(cover);
            ShowWindow(cover, SW_SHOWNA);
        }
    }
}

void TForm1::FormCreate() {
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    FClock = std::make_unique<TTumbra>(&Panel1, FApp.Platform());
    // The full-screen clock alone moves against burn-in, when the user switched it on.
    FClock->SetScreenCare(FApp.Platform().Keys->ReadSwitch(kSwitchGroup, kScreenCareSwitch));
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
