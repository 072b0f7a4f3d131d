// A GoogleTest main for the tests that need an X server: without one they report themselves
// skipped. Tests that make their own windows without the program's application object get the
// toolkit's GUI application first (TUMBRA_TEST_GUI_APPLICATION).

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "X11Display.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!UseX11Display()) {
        return 77;
    }
#ifdef TUMBRA_TEST_GUI_APPLICATION
    QGuiApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
