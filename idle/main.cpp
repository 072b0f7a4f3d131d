// tumbra-idle: starts the Tumbra screen saver whenever the Wayland session has been idle for a
// while, and ends it at the next input.

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GnomeIdle.h"
#include "Launcher.h"
#include "ProcessSaver.h"
#include "WaylandIdle.h"
#include "platform/posix/ExitSignals.h"
#include "platform/posix/SessionBus.h"

namespace {

// The time the launcher has to end its saver after a signal before it ends the saver and itself
// outright: longer than the saver's own.
constexpr int kGraceMs = 900;

#if !defined(__SANITIZE_ADDRESS__)
// The signals are caught before the libraries' own initialisers run, so that one in the first
// milliseconds ends the program with 0 too. (The sanitizers' runtime must start first.)
[[gnu::used, gnu::section(".preinit_array")]] void (*const CatchSignalsFirst)(int, char**, char**) =
    [](int, char**, char**) { ExitSignals::Catch(kGraceMs); };
#endif

// The folder this program lies in.
std::string OwnFolder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) {
        return ".";
    }
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Tumbra.scr beside this program (the build folder), else where the package installs it,
// relative to this program.
std::string SaverProgram() {
    const std::string folder = OwnFolder();
    const std::string beside = folder + "/Tumbra.scr";
    if (::access(beside.c_str(), X_OK) == 0) {
        return beside;
    }
    return folder + "/" TUMBRA_SAVER_FROM_BIN;
}

}  // namespace

int main(int argc, char** argv) {
    // Signals are caught before anything starts: from here on they end the program with 0.
    ExitSignals::Catch(kGraceMs);
    std::string error;
    const auto options = ParseIdleOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "tumbra-idle: %s\n%s", error.c_str(), kIdleUsage);
        return 2;
    }
    if (options->Help) {
        std::fputs(kIdleUsage, stdout);
        return 0;
    }

    // The session's bus as found, never one that libdbus would start for the X display.
    SessionBus::UseSessionBus(SessionBus::TUse::AsFound);
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    bool terminating = false;

    TIdleLauncher* launcherRef = nullptr;
    TProcessSaver saver(SaverProgram(), [&] {
        launcherRef->SaverEnded();
        if (terminating) {
            QCoreApplication::exit(exitCode);
        }
    });
    TIdleLauncher launcher(saver);
    launcherRef = &launcher;

    const auto terminate = [&](int code) {
        if (terminating) {
            return;
        }
        terminating = true;
        exitCode = code;
        if (!launcher.Terminate()) {
            QCoreApplication::exit(exitCode);
        }
    };

    // A signal that came before the loop runs makes the notifier fire at once.
    QSocketNotifier signalNotifier(ExitSignals::Descriptor(), QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &signalNotifier, [&] {
        ExitSignals::Drain();
        terminate(0);
    });

    TWaylandSession wayland;
    const bool onWayland = wayland.Connect();
    if (ExitSignals::Taken()) {
        return 0;
    }
    wayland.Lost = [&] {
        std::fprintf(stderr, "tumbra-idle: the Wayland compositor has gone away\n");
        terminate(1);
    };
    TExtIdleNotify extIdle(wayland);
    TKdeIdle kdeIdle(wayland);
    TGnomeIdle gnomeIdle;
    std::vector<IIdleSource*> sources = {&extIdle, &kdeIdle, &gnomeIdle};
    if (!onWayland) {
        sources = {&gnomeIdle};
    }
    const IIdleSource* source = WatchFirstOffered(
        sources, options->TimeoutSeconds * 1000U, [&] { launcher.Idle(); },
        [&] { launcher.Active(); });
    if (ExitSignals::Taken()) {
        return 0;
    }
    if (source == nullptr) {
        std::fputs(NoIdleSourceMessage({&extIdle, &kdeIdle, &gnomeIdle}).c_str(), stderr);
        return 2;
    }
    // Until now a signal ended the start at once; from here on the loop ends the saver first.
    ExitSignals::Graceful();
    return QCoreApplication::exec();
}
