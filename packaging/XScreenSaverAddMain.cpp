// tumbra-xscreensaver-add: adds Tumbra to the display modes of your XScreenSaver, the "programs"
// list in ~/.xscreensaver, as "GL: tumbra --root" at its end. Without a ~/.xscreensaver it makes
// one with XScreenSaver's own list from its defaults, Tumbra added. Every other line of the file
// stays as it was, and a list that already holds Tumbra is left alone. A file that another
// program saves meanwhile is read again, never overwritten. A running XScreenSaver reads the
// changed file by itself.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XScreenSaverAdd.h"

namespace {

volatile std::sig_atomic_t StopSignal = 0;

void OnStop(int signal) {
    StopSignal = signal;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '\0') {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::printf(
                "Usage: tumbra-xscreensaver-add\n"
                "Adds Tumbra to the display modes of XScreenSaver in ~/.xscreensaver.\n");
            return 0;
        }
        std::fprintf(stderr, "tumbra-xscreensaver-add: unknown option: %s (it takes none)\n",
                     argv[1]);
        return 2;
    }
    // SIGTERM, SIGINT and SIGHUP ask the tool to stop: it stops where the file is as it was, or,
    // once the edited file is in place, when it has finished.
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    TAddOptions options;
    const char* home = std::getenv("HOME");
    options.Home = home != nullptr ? home : "";
    options.Stopped = [] { return StopSignal != 0; };
    if (const std::string error = ActAsOwnerOf(options.Home); !error.empty()) {
        std::fprintf(stderr, "tumbra-xscreensaver-add: %s\n", error.c_str());
        return 1;
    }
    const TAddResult result = AddTumbraToXScreenSaver(options);
    std::fputs(result.Out.c_str(), stdout);
    std::fputs(result.Err.c_str(), stderr);
    return result.ExitCode;
}
