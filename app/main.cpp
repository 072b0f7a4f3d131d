// Tumbra.scr: "/s" runs the clock full screen, "/p <window id>" a preview inside that window,
// anything else the settings dialog.

#include "clock/StartMode.h"
#include "forms/qt/TumbraU1.h"
#include "forms/qt/TumbraU2.h"
#include "forms/qt/TumbraU3.h"
#include "platform/qt/Application.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const TStartMode mode = SelectStartMode(args);

    TApplication application(argc, argv, ToolkitPlatformFor(mode));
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
                application.CreateForm(Form3);
                break;
        }
        application.Run();
    } catch (...) {
        application.ShowException(CurrentException());
    }
    return 0;
}
