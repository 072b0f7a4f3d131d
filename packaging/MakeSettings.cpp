// tumbra-make-settings PATH: creates a settings file with the defaults at PATH, unless a file
// is already there; an existing file (the user's saved settings) is never touched.

#include <cstdio>

#include "DefaultSettings.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    std::string error;
    if (MakeDefaultSettings(argv[1], error) == TMakeResult::Failed) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
