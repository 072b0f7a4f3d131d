// tumbra-idle: starts the Tumbra screen saver whenever the Wayland session has been idle for a
// while, and ends it at the next input.

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GnomeIdle.h"
#include "Launcher.h"
#include "ProcessSaver.h"
#include "WaylandIdle.h"
#include "platform/posix/SessionBus.h"

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
}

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

    // Signals reach the event loop through a socket pair; they are caught before anything starts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) {
        std::perror("tumbra-idle: socketpair");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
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

    QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &signalNotifier, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(SignalPipe[0], &byte, 1);
        terminate(0);
    });

    TWaylandSession wayland;
    const bool onWayland = wayland.Connect();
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
    if (source == nullptr) {
        std::fputs(NoIdleSourceMessage({&extIdle, &kdeIdle, &gnomeIdle}).c_str(), stderr);
        return 2;
    }
    return QCoreApplication::exec();
}
