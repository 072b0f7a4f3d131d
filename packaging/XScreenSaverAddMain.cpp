// tumbra-xscreensaver-add: adds Tumbra to the display modes of your XScreenSaver, the "programs"
// list in ~/.xscreensaver, as "GL: tumbra --root" at its end. Without a ~/.xscreensaver it makes
// one with XScreenSaver's own list from its defaults, Tumbra added. Every other line of the file
// stays as it was, and a list that already holds Tumbra is left alone. A file that another
// program saves meanwhile is read again, never overwritten. A running XScreenSaver reads the
// changed file by itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XScreenSaverAdd.h"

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
    TAddOptions options;
    const char* home = std::getenv("HOME");
    options.Home = home != nullptr ? home : "";
    const TAddResult result = AddTumbraToXScreenSaver(options);
    std::fputs(result.Out.c_str(), stdout);
    std::fputs(result.Err.c_str(), stderr);
    return result.ExitCode;
}
