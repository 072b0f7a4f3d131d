#include "Settings.h"

#include <tlhelp32.h>

#include "clock/Convert.h"
#include "clock/Exception.h"
#include "clock/StartMode.h"
#include "forms/win32/TumbraU3.h"
#include "platform/win32/Application.h"

TForm3* Form3 = nullptr;

namespace {

// The process that started this one, or 0 when it is not known or has ended since: a process id
// is used again once its process ends, and a process made after this one cannot have started it.
DWORD ParentProcessId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const DWORD own = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == own) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    if (parent == 0 || parent == own) {
        return 0;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
    if (process == nullptr) {
        return 0;
    }
    FILETIME parentStart{};
    FILETIME ownStart{};
    FILETIME unused1{};
    FILETIME unused2{};
    FILETIME unused3{};
    FILETIME unused4{};
    const bool older =
        GetProcessTimes(process, &parentStart, &unused1, &unused2, &unused3) &&
        GetProcessTimes(GetCurrentProcess(), &ownStart, &unused4, &unused2, &unused3) &&
        CompareFileTime(&parentStart, &ownStart) <= 0;
    CloseHandle(process);
    return older ? parent : 0;
}

}  // namespace

HWND SettingsOwnerWindow(const std::vector<std::string>& args) {
    const std::string first = args.empty() ? std::string() : LowerCaseAscii(args.front());
    if (first.size() > 3 && (first[0] == '/' || first[0] == '-') && first[1] == 'c' &&
        first[2] == ':') {
        // Window handles are 32-bit values, sign-extended in a 64-bit program.
        try {
            const HWND named =
                reinterpret_cast<HWND>(static_cast<LONG_PTR>(StrToInt(first.substr(3))));
            return IsWindow(named) ? named : nullptr;
        } catch (const Exception&) {
            return nullptr;
        }
    }
    const HWND front = GetForegroundWindow();
    if (front == nullptr) {
        return nullptr;
    }
    DWORD owner = 0;
    GetWindowThreadProcessId(front, &owner);
    const DWORD parent = ParentProcessId();
    return parent != 0 && owner == parent ? front : nullptr;
}

void OpenSettings(TApplication& application) {
    const HWND owner = SettingsOwnerWindow(application.Arguments());
    application.CreateForm(Form3);
    Form3->SetOwnerWindow(owner);
}
