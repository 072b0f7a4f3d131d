// Tumbra.scr: "/s" runs the clock full screen, "/p <window id>" a preview inside that window,
// anything else the settings dialog.

#include "clock/StartMode.h"
#include "forms/qt/TumbraU1.h"
#include "forms/qt/TumbraU2.h"
#include "forms/qt/TumbraU3.h"
#include "platform/posix/ExitSignals.h"
#include "platform/qt/Application.h"
#include "platform/qt/TerminationSignals.h"

namespace {

#if !defined(__SANITIZE_ADDRESS__)
// The signals are caught before the libraries' own initialisers run, so that one in the first
// milliseconds ends the program with 0 too. (The sanitizers' runtime must start first.)
[[gnu::used, gnu::section(".preinit_array")]] void (*const CatchSignalsFirst)(int, char**, char**) =
    [](int, char**, char**) { ExitSignals::Catch(TTerminationSignals::kGraceMs); };
#endif

}  // namespace

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const TStartMode mode = SelectStartMode(args);

    // The signals are caught from here on at the latest (ToolkitPlatformFor): SIGTERM, SIGINT and
    // SIGHUP end the program with 0, even while it asks the compositor.
    TApplication application(argc, argv, ToolkitPlatformFor(mode));
    if (ExitSignals::Taken()) {
        return 0;
    }
    // The switches the launcher gives the clock for this run stand in for the stored ones; the
    // settings dialog shows and stores what is stored.
    TSwitchOverrides switches(*application.Platform().Keys, SwitchArguments(args));
    if (mode != TStartMode::Settings) {
        application.Platform().Keys = &switches;
    }
    try {
        application.Initialize();
        if (ExitSignals::Taken()) {
            return 0;
        }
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
