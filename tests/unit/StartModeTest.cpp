#include <gtest/gtest.h>

#include "clock/Exception.h"
#include "clock/StartMode.h"

TEST(StartMode, FirstArgumentChoosesTheWindow) {
    const struct {
        std::vector<std::string> Args;
        TStartMode Mode;
    } kCases[] = {
        {{}, TStartMode::Settings},
        {{"/s"}, TStartMode::FullScreen},
        {{"/S"}, TStartMode::FullScreen},
        {{"/p", "123"}, TStartMode::Preview},
        {{"/P"}, TStartMode::Preview},
        {{"/s:1"}, TStartMode::Settings},
        {{"/p:1"}, TStartMode::Settings},
        {{"/p123"}, TStartMode::Settings},
        {{"-s"}, TStartMode::Settings},
        {{"/c"}, TStartMode::Settings},
        {{"/c:123"}, TStartMode::Settings},
        {{"/s", "--extra", "/p"}, TStartMode::FullScreen},
        {{"/S", "7"}, TStartMode::FullScreen},
        {{""}, TStartMode::Settings},
        {{"/s "}, TStartMode::Settings},
        {{"\xC3\x9C/s"}, TStartMode::Settings},  // "Ü/s"
        {{"/\xC5\xBF"}, TStartMode::Settings},   // long s folds to nothing
    };
    for (const auto& c : kCases) {
        std::string shown;
        for (const auto& a : c.Args) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(SelectStartMode(c.Args), c.Mode) << shown;
    }
}

TEST(StartMode, LowerCaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(LowerCaseAscii("ABCxyz/@[`{\xC3\x9C"), "abcxyz/@[`{\xC3\x9C");
}

TEST(ExceptionDisplay, FullStopFollowsCharactersAboveIt) {
    const struct {
        std::string Message, Shown;
    } kCases[] = {
        {"", "An unexpected error occurred."},
        {"Cannot open file", "Cannot open file."},
        {"Error 42", "Error 42."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"a,", "a,"},
        {"a-", "a-"},    // '-' is 45, below the full stop
        {"a/", "a/."},   // '/' is 47, above it
        {"(x)", "(x)"},  // ')' is 41
        {"caf\xC3\xA9", "caf\xC3\xA9."},
        {" ", " "},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ExceptionDisplayText(c.Message), c.Shown) << "[" << c.Message << "]";
    }
}
