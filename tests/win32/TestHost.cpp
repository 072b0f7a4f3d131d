// tumbra-test-host W H: a window of another Windows process for the preview to live in. It
// prints "window HANDLE" (decimal) and then answers commands read from its input, one a line:
//   child            "child W H" of its first child window, or "child none"
//   resize W H       resizes itself; answers "ok"
//   syscommand       posts its child WM_SYSCOMMAND SC_CLOSE; answers "ok"
//   destroy          destroys its window; answers "ok"
// and ends at the end of its input. Its window's messages are handled all the while.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr UINT kLine = WM_APP;
constexpr UINT kEnd = WM_APP + 1;

void Answer(HWND& host, const std::string& line) {
    int a = 0;
    int b = 0;
    const HWND child = host != nullptr ? GetWindow(host, GW_CHILD) : nullptr;
    if (line.rfind("child", 0) == 0) {
        RECT r{};
        if (child != nullptr && GetWindowRect(child, &r)) {
            std::printf("child %ld %ld\n", r.right - r.left, r.bottom - r.top);
        } else {
            std::printf("child none\n");
        }
    } else if (std::sscanf(line.c_str(), "resize %d %d", &a, &b) == 2) {
        SetWindowPos(host, nullptr, 0, 0, a, b, SWP_NOMOVE | SWP_NOZORDER);
        std::printf("ok\n");
    } else if (line.rfind("syscommand", 0) == 0) {
        PostMessageW(child, WM_SYSCOMMAND, SC_CLOSE, 0);
        std::printf("ok\n");
    } else if (line.rfind("destroy", 0) == 0) {
        DestroyWindow(host);
        host = nullptr;
        std::printf("ok\n");
    } else {
        std::printf("unknown\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int w = argc > 2 ? std::atoi(argv[1]) : 320;
    const int h = argc > 2 ? std::atoi(argv[2]) : 240;
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = L"TumbraTestHost";
    RegisterClassW(&c);
    // No border: the preview then covers the host exactly.
    HWND host = CreateWindowExW(0, c.lpszClassName, L"Tumbra test host", WS_POPUP | WS_VISIBLE, 100,
                                100, w, h, nullptr, nullptr, c.hInstance, nullptr);
    std::printf("window %lld\n", static_cast<long long>(reinterpret_cast<LONG_PTR>(host)));
    std::fflush(stdout);

    // The input is read on a thread of its own, so the window's messages never wait for it.
    const DWORD mainThread = GetCurrentThreadId();
    std::thread reader([mainThread] {
        char line[256];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
            PostThreadMessageW(mainThread, kLine, 0,
                               reinterpret_cast<LPARAM>(new std::string(line)));
        }
        PostThreadMessageW(mainThread, kEnd, 0, 0);
    });
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kLine) {
            const auto* line = reinterpret_cast<std::string*>(message.lParam);
            Answer(host, *line);
            delete line;
        } else if (message.hwnd == nullptr && message.message == kEnd) {
            break;
        } else {
            DispatchMessageW(&message);
        }
    }
    reader.join();
    if (host != nullptr) {
        DestroyWindow(host);
    }
    return 0;
}
