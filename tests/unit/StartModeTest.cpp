#include <gtest/gtest.h>

#include <map>

#include "clock/Exception.h"
#include "clock/StartMode.h"
#include "fakes/Fakes.h"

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

// The switches the launcher gives for one run: only the exact forms count, the last of one
// switch wins, and the mode's own arguments are never taken for one.
TEST(SwitchArguments, TakeOnlyTheExactForms) {
    using TSwitches = std::map<std::string, bool>;
    const struct {
        std::vector<std::string> Args;
        TSwitches Switches;
    } kCases[] = {
        {{"/s"}, {}},
        {{"/s", "--monitors=1"}, {{kMonitorsSwitch, true}}},
        {{"/p", "0x400001", "--screen-care=0", "--monitors=0"},
         {{kScreenCareSwitch, false}, {kMonitorsSwitch, false}}},
        {{"/s", "--screen-care=1", "--screen-care=0"}, {{kScreenCareSwitch, false}}},
        {{"--monitors=1"}, {}},
        {{"/s", "--monitors=2", "--monitors=", "--monitors", "--Monitors=1", "-monitors=1",
          "--monitors=1 ", "--screen-care=yes"},
         {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SwitchArguments(c.Args), c.Switches) << ::testing::PrintToString(c.Args);
    }
}

// A switch given for the run answers for the stored one, in both directions; the others, the
// texts and every write reach the store.
TEST(SwitchArguments, OverrideTheStoredSwitchesForTheRunOnly) {
    TFakeKeyStore store;
    const std::string group = kSwitchGroup;
    store.Values[group + "|" + kMonitorsSwitch] = "1";
    store.Values[group + "|" + kScreenCareSwitch] = "1";
    store.Values["Control Panel/Desktop|Tumbra.ini"] = "/a.ini";
    TSwitchOverrides keys(store, {{kMonitorsSwitch, false}});
    EXPECT_FALSE(keys.ReadSwitch(kSwitchGroup, kMonitorsSwitch));
    EXPECT_FALSE(keys.LoadSwitch(kSwitchGroup, kMonitorsSwitch));
    EXPECT_TRUE(keys.ReadSwitch(kSwitchGroup, kScreenCareSwitch));
    EXPECT_EQ(keys.ReadString("Control Panel/Desktop", "Tumbra.ini"), "/a.ini");
    // Another group's key of the same name is not the switch.
    store.Values["Other|Monitors"] = "1";
    EXPECT_TRUE(keys.ReadSwitch("Other", kMonitorsSwitch));

    TSwitchOverrides on(store, {{kScreenCareSwitch, true}});
    store.Values[group + "|" + kScreenCareSwitch] = "0";
    EXPECT_TRUE(on.ReadSwitch(kSwitchGroup, kScreenCareSwitch));
    on.WriteSwitch(kSwitchGroup, kMonitorsSwitch, false);
    EXPECT_EQ(store.Writes, std::vector<std::string>{group + "|" + kMonitorsSwitch + "=0"});
}
