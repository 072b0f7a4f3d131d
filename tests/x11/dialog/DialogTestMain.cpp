// The dialog tests share one application object, as the program has one.

#include <gtest/gtest.h>

#include <cstdio>

#include "DialogTest.h"

TApplication* gApplication = nullptr;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    TApplication application(argc, argv);
    try {
        application.Initialize();
    } catch (const Exception& e) {
        std::fprintf(stderr,
                     "These tests need an X server (run them through scripts/xvfb.sh): %s\n",
                     e.what());
        return 1;
    }
    application.SetTitle("Tumbra XE");
    gApplication = &application;
    return RUN_ALL_TESTS();
}
