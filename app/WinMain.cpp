// Tumbra.scr on Windows: "/s" runs the clock full screen, "/p <window handle>" a preview inside
// that window, anything else the settings dialog.

#include "clock/StartMode.h"
#include "forms/win32/Settings.h"
#include "forms/win32/TumbraU1.h"
#include "forms/win32/TumbraU2.h"
#include "platform/win32/Application.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    TApplication application;
    const TStartMode mode = SelectStartMode(application.Arguments());
    try {
        application.Initialize();
        application.SetTitle("Tumbra XE");
        switch (mode) {
            case TStartMode::FullScreen:
                application.CreateForm(Form1);
                break;
            case TStartMode::Preview:
                application.CreateForm(Form2);
                break;
            case TStartMode::Settings:
                OpenSettings(application);
                break;
        }
        application.Run();
    } catch (...) {
        application.ShowException(CurrentException());
    }
    return 0;
}
