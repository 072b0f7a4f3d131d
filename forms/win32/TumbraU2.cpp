#include "TumbraU2.h"

#include "clock/Convert.h"

namespace {

// The one preview of the process whose host the thread's watch timer looks at.
TForm2* Watching = nullptr;
// How often the host is looked at: its end is seen within this time.
constexpr UINT kWatchMs = 200;

}  // namespace

TForm2::TForm2(TApplication& app) : TClockForm(app) {
    // Until it finds its host, the form is a borderless window of its designed size at the
    // screen's top-left corner.
    CreateFormWindow(WS_EX_TOOLWINDOW, WS_POPUP, RECT{0, 0, 193, 144}, nullptr, L"Form2");
    FApp.Guard([this] { FormCreate(); });
}

TForm2::~TForm2() {
    StopWatchingHost();
    FormDestroy();
}

void TForm2::FormCreate() {
    FClock = std::make_unique<TTumbra>(&Panel1, FApp.Platform());
    const std::vector<std::string>& args = FApp.Arguments();
    const std::int32_t number = StrToInt(args.size() > 1 ? args[1] : std::string());
    // Window handles are 32-bit values, sign-extended in a 64-bit program.
    const HWND host = reinterpret_cast<HWND>(static_cast<LONG_PTR>(number));
    if (!IsWindow(host)) {
        // The host went before the preview could join it (or never was): nothing to show in.
        FApp.Terminate();
        return;
    }
    FHost = host;
    WatchHost();
    // The host, another program, is never asked to answer for its child.
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
    SetWindowLongPtrW(Handle(), GWL_STYLE, WS_CHILD);
    SetParent(Handle(), FHost);
    FollowHost();
}

void TForm2::FormDestroy() {
    DestroyClock();
}

void TForm2::Show() {
    ShowWindow(Handle(), SW_SHOWNA);
}

void TForm2::WatchHost() {
    // The host's process, when it can be waited on: killed, it may take its windows with it
    // without a word to their children, this preview among them.
    DWORD process = 0;
    if (GetWindowThreadProcessId(FHost, &process) != 0 && process != GetCurrentProcessId()) {
        FHostProcess = OpenProcess(SYNCHRONIZE, FALSE, process);
    }
    // A timer of the thread rather than of the preview's window, which may go with the host's,
    // and which runs in every message loop, a message box's too.
    Watching = this;
    FWatch = SetTimer(nullptr, 0, kWatchMs, HostWatchTimer);
}

void TForm2::StopWatchingHost() {
    if (FWatch != 0) {
        KillTimer(nullptr, FWatch);
        FWatch = 0;
    }
    if (FHostProcess != nullptr) {
        CloseHandle(FHostProcess);
        FHostProcess = nullptr;
    }
    if (Watching == this) {
        Watching = nullptr;
    }
}

bool TForm2::HostAlive() const {
    return IsWindow(FHost) &&
           (FHostProcess == nullptr || WaitForSingleObject(FHostProcess, 0) == WAIT_TIMEOUT);
}

void CALLBACK TForm2::HostWatchTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (Watching != nullptr && !Watching->HostAlive()) {
        TForm2* form = Watching;
        form->StopWatchingHost();
        form->Close();
    }
}

bool TForm2::FollowHost() {
    RECT r{};
    if (!HostAlive() || !GetWindowRect(FHost, &r)) {
        return false;
    }
    const SIZE size{r.right - r.left, r.bottom - r.top};
    if (size.cx != FHostSize.cx || size.cy != FHostSize.cy) {
        FHostSize = size;
        SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return true;
}

bool TForm2::FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/,
                         LRESULT& /*result*/) {
    if (window != Handle()) {
        return false;
    }
    switch (message) {
        case WM_SYSCOMMAND:
            // Whatever the command, the preview closes and the command is not carried out.
            Close();
            return true;
        case WM_TIMER:
            // The host belongs to another program: its size and its end are looked at every tick.
            if (wParam == Timer1 && FHost != nullptr && !FollowHost()) {
                Close();
                return true;
            }
            return false;
        default:
            return false;
    }
}
