#pragma once

#include <QString>

#include <memory>
#include <string>

#include "clock/Exception.h"
#include "clock/Platform.h"
#include "clock/StartMode.h"

class QApplication;
class TTerminationSignals;

// What the application object needs of a window: to show it, once, as its main window, and to
// close it, which ends the program's message loop.
class TForm {
  public:
    virtual ~TForm() = default;
    virtual void Show() = 0;
    // The window's own closing steps; the application ends the loop after them in any case.
    virtual void Close() {}
};

// The toolkit's platform for a start mode. The full-screen clock is a Wayland client whenever a
// Wayland compositor answers at WAYLAND_DISPLAY, even when DISPLAY names its X server too: an X
// window under XWayland sees no input of the Wayland programs. The preview lives inside a host's
// X window and always runs on X11; the dialog runs on Wayland only where there is no X display.
// Everything else runs on X11.
std::string ToolkitPlatformFor(TStartMode mode);

// The application object: owns the toolkit, the one main window and the platform services the
// clock engine draws on, and shows exceptions that no handler caught.
class TApplication final : public IApplication {
  public:
    // The command line is Tumbra's alone: the toolkit sees none of it. The toolkit runs on the
    // platform named here (ToolkitPlatformFor picks it for the program); tests of the object
    // itself, with no display, may name another of the toolkit's platforms.
    TApplication(int& argc, char** argv, const std::string& toolkitPlatform = "xcb");
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the toolkit. Throws Exception when there is no display to show windows on, or
    // none that can be reached, whatever other platform the environment asks the toolkit for.
    void Initialize();
    void SetTitle(const std::string& title) { FTitle = title; }
    const std::string& Title() const { return FTitle; }

    // Creates the main window. An exception that leaves the window's create handler is shown
    // by the window itself through Guard and its creation goes on.
    template <class TFormClass>
    void CreateForm(TFormClass*& instance) {
        auto form = std::make_unique<TFormClass>(*this);
        instance = form.get();
        FMainForm = std::move(form);
    }

    // Shows the main window and runs the message loop until it closes or Terminate is called.
    void Run();

    // The exception display: a stop icon, one OK button, the title as caption.
    void ShowException(const Exception& e);

    // Runs a handler; whatever it throws is shown and the message loop goes on.
    template <class Fn>
    void Guard(Fn&& handler) {
        try {
            handler();
        } catch (...) {
            ShowException(CurrentException());
        }
    }

    // A slot that runs a window's event handler through Guard.
    template <class TObject>
    auto Handler(TObject* object, void (TObject::*method)()) {
        return [this, object, method] { Guard([object, method] { (object->*method)(); }); };
    }

    // Ends the message loop; the main window calls it when it closes.
    void CloseMainForm();

    void MessageBox(const std::string& text, const std::string& caption) override;
    void Terminate() override;
    // A termination signal arrived: the main window closes the normal way.
    void CloseOnSignal();
    // The link /proc/self/exe names, byte for byte; throws Exception when it cannot be read.
    std::string ExeName() override;

    TPlatform& Platform() { return FPlatform; }
    const std::vector<std::string>& Arguments() const { return FArguments; }

  private:
    std::string FProgramName;             // as started (argv[0])
    std::vector<std::string> FArguments;  // after the program name
    // What the toolkit gets as its command line: the program name and the platform.
    std::string FToolkitPlatform;
    int FToolkitArgc = 3;
    char* FToolkitArgv[4] = {};
    std::string FTitle;
    std::unique_ptr<QApplication> FQtApp;
    std::unique_ptr<TForm> FMainForm;
    bool FTerminated = false;
    // SIGTERM, SIGINT and SIGHUP close the main window, or end the start-up before it exists.
    std::unique_ptr<TTerminationSignals> FSignals;

    struct TServices;
    std::unique_ptr<TServices> FServices;
    TPlatform FPlatform;
};
