// A GoogleTest main that first starts Qt's GUI application, so that tests can paint and measure
// fonts.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // These tests need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
