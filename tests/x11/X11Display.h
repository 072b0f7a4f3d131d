#pragma once

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

// These tests need an X server. Without one they report themselves skipped (exit code 77)
// instead of letting the toolkit abort; with one, the toolkit is told to use it.
inline bool UseX11Display() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "No X display: these tests run under scripts/xvfb.sh.\n");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
