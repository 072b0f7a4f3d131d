#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Win32.h"
#include "clock/Exception.h"
#include "clock/Platform.h"

// What the application object needs of a window: to show it, once, as its main window.
class TForm {
  public:
    virtual ~TForm() = default;
    virtual void Show() = 0;
};

// The application object on Windows: the command line, the one main window, the message loop,
// the boxes, and the platform services the clock engine draws on.
class TApplication final : public IApplication {
  public:
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize() {}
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

    // Shows the main window and runs the message loop until it closes or Terminate is called;
    // the main window is destroyed before it returns.
    void Run();

    // The exception display: a stop icon, one OK button, the title as caption.
    void ShowException(const Exception& e);

    // Runs a handler; whatever it throws is shown and the message loop goes on. No exception
    // may cross the system's code that called a window procedure.
    template <class Fn>
    void Guard(Fn&& handler) {
        try {
            handler();
        } catch (...) {
            ShowException(CurrentException());
        }
    }

    // Ends the message loop; the main window calls it when it closes.
    void CloseMainForm();

    // Modal, owned by the active window of the program, no icon, one OK button.
    void MessageBox(const std::string& text, const std::string& caption) override;
    void Terminate() override;
    // GetModuleFileNameW's full path, in UTF-8.
    std::string ExeName() override;

    TPlatform& Platform() { return FPlatform; }
    // The command line's arguments after the program name, split as Windows splits them.
    const std::vector<std::string>& Arguments() const { return FArguments; }

  private:
    std::string FTitle;
    std::vector<std::string> FArguments;
    std::unique_ptr<TForm> FMainForm;
    bool FTerminated = false;

    struct TServices;
    std::unique_ptr<TServices> FServices;
    TPlatform FPlatform;
};
