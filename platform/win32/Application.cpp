#include "Application.h"

#include <shellapi.h>

#include "FaceRaster.h"
#include "FileSystem.h"
#include "KeyStore.h"
#include "LocalClock.h"
#include "Text.h"
#include "platform/gl/RealGL.h"

struct TApplication::TServices {
    TWin32Clock Clock;
    TRealGL GL;
    TGdiFaceRaster Raster;
    TRegistryKeyStore Keys;
    TWin32FileSystem Files;
};

TApplication::TApplication() : FServices(std::make_unique<TServices>()) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args != nullptr) {
        for (int i = 1; i < count; ++i) {
            FArguments.push_back(Narrow(args[i]));
        }
        LocalFree(args);
    }
    FPlatform.Clock = &FServices->Clock;
    FPlatform.GL = &FServices->GL;
    FPlatform.Raster = &FServices->Raster;
    FPlatform.App = this;
    FPlatform.Keys = &FServices->Keys;
    FPlatform.Files = &FServices->Files;
}

TApplication::~TApplication() = default;

void TApplication::Run() {
    // No window: nothing would ever end the loop.
    if (FMainForm == nullptr) {
        return;
    }
    if (!FTerminated) {
        FMainForm->Show();
    }
    MSG message;
    while (!FTerminated && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The window goes while the program still runs its loop's thread, engine first.
    FMainForm.reset();
}

void TApplication::ShowException(const Exception& e) {
    MessageBoxW(GetActiveWindow(), Widen(ExceptionDisplayText(e.Message())).c_str(),
                Widen(FTitle).c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::CloseMainForm() {
    Terminate();
}

void TApplication::MessageBox(const std::string& text, const std::string& caption) {
    MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

void TApplication::Terminate() {
    // The loop ends when control returns to it.
    if (!FTerminated) {
        FTerminated = true;
        PostQuitMessage(0);
    }
}

std::string TApplication::ExeName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            throw Exception("Cannot find the program's own path. " +
                            SystemErrorText(GetLastError()));
        }
        if (n < path.size()) {
            path.resize(n);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}
