// A GoogleTest main for the application object's tests: one TApplication, with its toolkit on
// Qt's offscreen platform, for the whole run.

#include <gtest/gtest.h>

#include <QtGlobal>

#include "AppTest.h"

TApplication* TestApplication = nullptr;

int main(int argc, char** argv) {
    // These tests need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv, qEnvironmentVariable("QT_QPA_PLATFORM").toStdString());
    application.Initialize();
    application.SetTitle("Tumbra XE");
    TestApplication = &application;
    return RUN_ALL_TESTS();
}
