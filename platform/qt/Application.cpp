#include "Application.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "clock/StartMode.h"

#include "FaceRaster.h"
#include "TerminationSignals.h"
#include "WaylandLoss.h"
#include "platform/gl/RealGL.h"
#include "platform/posix/ExitSignals.h"
#include "platform/posix/FileSystem.h"
#include "platform/posix/KeyStore.h"
#include "platform/posix/LocalClock.h"
#include "platform/posix/SessionBus.h"
#include "platform/wayland/Wayland.h"
#include "platform/x11/X11.h"

namespace {

// A box belongs to the window it interrupts and opens above it, even above a full-screen
// window that stays on top of everything else.
void OwnBox(QMessageBox& box) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.winId();
    QWindow* owner = QGuiApplication::focusWindow();
    if (owner == nullptr) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->type() != Qt::ForeignWindow &&
                window != box.windowHandle()) {
                owner = window;
                break;
            }
        }
    }
    if (owner != nullptr && owner != box.windowHandle()) {
        box.windowHandle()->setTransientParent(owner);
    }
}

// Where the toolkit cannot paint the box (a palette display), its caption and text also go to
// the terminal, or no one could read them.
void EchoUnpaintableBox(const QMessageBox& box) {
    if (X11::TooFewColours(static_cast<X11::TWindowId>(box.winId()))) {
        std::fprintf(stderr, "%s: %s\n", box.windowTitle().toLocal8Bit().constData(),
                     box.text().toLocal8Bit().constData());
    }
}

// The toolkit keeps files of the session in XDG_RUNTIME_DIR and warns on every start without it.
// The screen-saver hosts start their savers with a stripped environment that lacks it, though
// the session has its folder, /run/user/UID: it is taken when it is a folder of this user's own
// that no one else may enter, as the session manager makes it.
void UseSessionRuntimeDirectory() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0') {
        return;
    }
    const uid_t uid = ::getuid();
    const std::string dir = "/run/user/" + std::to_string(uid);
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
        (st.st_mode & 07777) == 0700) {
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
}

// The toolkit's accessibility bridge (and its platform theme, where it asks a desktop portal)
// connects to the session bus from inside the event loop, when a window first shows, and waits
// on it without a time limit: a bus daemon that is stopped, hung or slow holds the window back and
// the program deaf to SIGTERM. A session without a bus makes libdbus start one for the X display
// instead ("autolaunch"), a daemon that outlives the program. A screen saver needs neither: the
// full-screen clock and the preview get an address that libdbus refuses at once. The settings
// dialog keeps the bus for its accessibility when the bus answers all the bridge asks within a
// couple of seconds, and runs without it otherwise.
constexpr int kBusAnswerMs = 2000;

// A signal during the wait ends it: the program is about to end anyway.
void ChooseSessionBus(TStartMode mode) {
    if (mode == TStartMode::Settings) {
        SessionBus::UseSessionBus(SessionBus::TUse::Answered, kBusAnswerMs,
                                  TTerminationSignals::PendingFd());
    } else {
        SessionBus::UseSessionBus(SessionBus::TUse::None);
    }
}

// A compositor named by the session that did not answer in time, for the message when there is
// no X display to use instead.
bool CompositorSilent = false;

// A compositor that does not answer within the bound counts as none; a signal ends the wait.
bool CompositorAnswers() {
    if (!Wayland::CompositorNamed()) {
        return false;
    }
    const Wayland::TCompositor found =
        Wayland::AskCompositor(Wayland::kAnswerMs, ExitSignals::Descriptor());
    CompositorSilent = found == Wayland::TCompositor::Silent && !ExitSignals::Taken();
    return found == Wayland::TCompositor::Answers;
}

}  // namespace

std::string ToolkitPlatformFor(TStartMode mode) {
    // Signals end the program with 0 from here on, however long what follows waits.
    ExitSignals::Catch(TTerminationSignals::kGraceMs);
    // The compositor's socket lies in the session's runtime folder.
    UseSessionRuntimeDirectory();
    switch (mode) {
        case TStartMode::FullScreen:
            return CompositorAnswers() ? "wayland" : "xcb";
        case TStartMode::Preview:
            return "xcb";
        case TStartMode::Settings: {
            const char* display = std::getenv("DISPLAY");
            const bool noX = display == nullptr || *display == '\0';
            return noX && CompositorAnswers() ? "wayland" : "xcb";
        }
    }
    return "xcb";
}

struct TApplication::TServices {
    TLocalClock Clock;
    TRealGL GL;
    TQtFaceRaster Raster;
    TXdgKeyStore Keys;
    TPosixFileSystem Files;
};

TApplication::TApplication(int& argc, char** argv, const std::string& toolkitPlatform)
    : FProgramName(argc > 0 && argv[0] != nullptr ? argv[0] : "Tumbra.scr"),
      FToolkitPlatform(toolkitPlatform),
      FSignals(std::make_unique<TTerminationSignals>()),
      FServices(std::make_unique<TServices>()) {
    for (int i = 1; i < argc; ++i) {
        FArguments.emplace_back(argv[i]);
    }
    // Arguments after the mode are Tumbra's to ignore; given to the toolkit, its own options
    // ("-display", "-platform", "-qwindowgeometry" and the rest) would change or end the program.
    // The platform named here wins over QT_QPA_PLATFORM.
    static char platformOption[] = "-platform";
    FToolkitArgv[0] = FProgramName.data();
    FToolkitArgv[1] = platformOption;
    FToolkitArgv[2] = FToolkitPlatform.data();
    FPlatform.Clock = &FServices->Clock;
    FPlatform.GL = &FServices->GL;
    FPlatform.Raster = &FServices->Raster;
    FPlatform.App = this;
    FPlatform.Keys = &FServices->Keys;
    FPlatform.Files = &FServices->Files;
}

TApplication::~TApplication() {
    // The window goes first: its destroy handler tears the engine down while the toolkit and
    // the GL context still exist.
    FMainForm.reset();
    // The notifier goes before the toolkit; the handlers stay until the end, so that a late
    // signal cannot cut the teardown short.
    FSignals->StopWatching();
    X11::StopCoveringLoss();
    if (FQtApp && FToolkitPlatform == "wayland") {
        // The toolkit's Wayland plugin can hang or abort while it shuts its connection down
        // (its event thread against the main one). Nothing of ours is left to undo, and the
        // compositor drops a client's windows when it goes: the program ends without it.
        std::fflush(nullptr);
        _exit(0);
    }
    FQtApp.reset();
    FSignals.reset();
}

void TApplication::Initialize() {
    if (FQtApp) {
        return;
    }
    const bool wantsX11 = FToolkitPlatform == "xcb";
    const char* display = std::getenv("DISPLAY");
    if (wantsX11 && (display == nullptr || *display == '\0')) {
        if (CompositorSilent) {
            throw Exception(std::string("Cannot open a window: the Wayland compositor \"") +
                            std::getenv("WAYLAND_DISPLAY") +
                            "\" does not answer, and no X display is set (DISPLAY is empty)");
        }
        throw Exception("Cannot open a window: no X display is set (DISPLAY is empty)");
    }
    if (wantsX11) {
        // Qt's X11 plugin aborts the process when it cannot connect; ask the server first.
        if (!X11::DisplayReachable()) {
            throw Exception(
                std::string("Cannot open a window: cannot connect to the X display \"") + display +
                "\"");
        }
    }
    UseSessionRuntimeDirectory();
    ChooseSessionBus(SelectStartMode(FArguments));
    // The toolkit would keep the few shaders it composes the dialog with in ~/.cache, and at the
    // file system's root when HOME is unset; compiling them each time costs no measurable time.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    FQtApp = std::make_unique<QApplication>(FToolkitArgc, FToolkitArgv);
    // The main window decides when the program ends.
    FQtApp->setQuitOnLastWindowClosed(false);
    FSignals->Watch([this] { CloseOnSignal(); });
    X11::ExitZeroWhenLost();
    if (FToolkitPlatform == "wayland") {
        WaylandLoss::ExitZeroWhenLost();
    }
}

void TApplication::CloseOnSignal() {
    if (FMainForm) {
        FMainForm->Close();
    }
    // Before the main window exists (a box shown while it is made) this ends the start-up; after
    // it, it makes sure the loop ends even if the window's close was already under way.
    Terminate();
}

void TApplication::Run() {
    if (!FMainForm || FTerminated) {
        return;
    }
    FMainForm->Show();
    if (FTerminated) {
        return;
    }
    // Until now a signal ended the start at once; from here on the loop closes the window.
    ExitSignals::Graceful();
    QApplication::exec();
}

void TApplication::ShowException(const Exception& e) {
    const QString text = QString::fromStdString(ExceptionDisplayText(e.Message()));
    if (!FQtApp) {
        // No toolkit to show a box with: say it where the user started the program. A failure
        // to start the toolkit comes before the title is set, so the program's name stands in.
        const std::string name =
            FTitle.empty() ? std::filesystem::path(FProgramName).filename().string() : FTitle;
        std::fprintf(stderr, "%s: %s\n", name.c_str(), text.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(FTitle), text, QMessageBox::Ok);
    OwnBox(box);
    EchoUnpaintableBox(box);
    box.exec();
}

void TApplication::CloseMainForm() {
    Terminate();
}

void TApplication::MessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    OwnBox(box);
    EchoUnpaintableBox(box);
    box.exec();
}

void TApplication::Terminate() {
    FTerminated = true;
    // exit() rather than quit(): with a window inside a foreign one, quit() can be ignored.
    QCoreApplication::exit(0);
}

std::string TApplication::ExeName() {
    // The bytes of the link as they are: on Linux a folder's name is bytes in no particular
    // encoding, and the toolkit's file path, decoded as text, loses a name that is not UTF-8.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) {
            throw Exception(std::string("Cannot find the program's own file (/proc/self/exe). ") +
                            std::strerror(errno));
        }
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}
