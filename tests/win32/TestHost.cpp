// tumbra-test-host W H: a window of another Windows process for the preview to live in. It
// prints "window HANDLE" (decimal) and then answers commands read from its input, one a line:
//   child            "child W H" of its first child window, or "child none"
//   resize W H       resizes itself; answers "ok"
//   syscommand       posts its child WM_SYSCOMMAND SC_CLOSE; answers "ok"
//   destroy          destroys its window; answers "ok"
//   enabled          "enabled 1" while its window takes input, "enabled 0" while it is disabled
//   front            brings its window to the front; answers "front 1" when it is the foreground
//                    window then, "front 0" when not
//   foreground       "foreground 1" when its window is the foreground window, "foreground 0" when
//                    not
//   run COMMAND      starts COMMAND (a Windows command line) as a process of its own; answers
//                    "ok", or "failed" when it could not be started
//   pid              "pid N", its Windows process id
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
    } else if (line.rfind("enabled", 0) == 0) {
        std::printf("enabled %d\n", host != nullptr && IsWindowEnabled(host) ? 1 : 0);
    } else if (line.rfind("front", 0) == 0) {
        SetForegroundWindow(host);
        std::printf("front %d\n", host != nullptr && GetForegroundWindow() == host ? 1 : 0);
    } else if (line.rfind("foreground", 0) == 0) {
        std::printf("foreground %d\n", host != nullptr && GetForegroundWindow() == host ? 1 : 0);
    } else if (line.rfind("run ", 0) == 0) {
        std::string command = line.substr(4);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) {
            command.pop_back();
        }
        std::wstring wide(command.size() + 1, L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide.data(),
                                          static_cast<int>(wide.size()));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (n > 0 && CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            std::printf("ok\n");
        } else {
            std::printf("failed\n");
        }
    } else if (line.rfind("pid", 0) == 0) {
        std::printf("pid %lu\n", GetCurrentProcessId());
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
