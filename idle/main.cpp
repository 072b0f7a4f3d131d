// tumbra-idle: starts the Tumbra screen saver whenever the Wayland session has been idle for a
// while, and ends it at the next input.

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// relative to this program. A Tumbra.scr beside it that cannot run is still the one meant: the
// message then names it.
std::string SaverProgram() {
    const std::string folder = OwnFolder();
    const std::string beside = folder + "/Tumbra.scr";
    if (::access(beside.c_str(), F_OK) == 0) {
        return beside;
    }
    return folder + "/" TUMBRA_SAVER_FROM_BIN;
}

// One launcher a session: a lock on a file in the session's runtime folder, named after the
// compositor, held until the process ends (and not passed to the saver). False, with a message,
// when another launcher holds it; a session without a runtime folder to lock in runs unlocked.
bool OnlyLauncherOfSession() {
    const std::string folder = SessionBus::RuntimeDirectory();
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return true;
    }
    std::string display = "none";
    if (const char* name = std::getenv("WAYLAND_DISPLAY"); name != nullptr && *name != '\0') {
        display = name;
        const std::size_t slash = display.rfind('/');
        if (slash != std::string::npos) {
            display = display.substr(slash + 1);
        }
    }
    const std::string path = folder + "/tumbra-idle-" + display + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "tumbra-idle: cannot open the session's lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr,
                     "tumbra-idle: another tumbra-idle already runs in this session (it holds "
                     "%s); this one ends\n",
                     path.c_str());
        ::close(fd);
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return true;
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

    if (!OnlyLauncherOfSession()) {
        return 1;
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
