// tumbra-make-settings PATH: creates a settings file with the defaults at PATH, unless a file
// is already there; an existing file (the user's saved settings) is never touched. An argument
// that starts with '-' is an option, never a path (./-name names such a file).

#include <cstdio>
#include <cstring>

#include "DefaultSettings.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: tumbra-make-settings PATH\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tumbra-make-settings PATH\n");
        return 2;
    }
    std::string error;
    if (MakeDefaultSettings(argv[1], error) == TMakeResult::Failed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
