// Which window stands over which monitor in the full-screen saver: the clock over the primary
// monitor, further clocks or black over the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/win32/Monitors.h"

namespace {

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Text(const std::vector<RECT>& rects) {
    std::string s;
    for (const RECT& r : rects) {
        s += (s.empty() ? "" : " | ") + Text(r);
    }
    return s;
}

constexpr RECT kScreen{0, 0, 1920, 1080};

TEST(MonitorLayout, PrimaryClockAndTheOthersByTheSetting) {
    const TMonitor left{{-1280, 56, 0, 1080}, false};
    const TMonitor primary{{0, 0, 1920, 1080}, true};
    const TMonitor above{{0, -1440, 2560, 0}, false};
    const TMonitor right{{1920, 0, 3840, 2160}, false};
    const struct {
        const char* Name;
        std::vector<TMonitor> Monitors;
        TOtherMonitors Others;
        std::string Primary, Clocks, Covers;
    } kCases[] = {
        {"one monitor, every monitor", {primary}, TOtherMonitors::Clock, "0,0 1920,1080", "", ""},
        {"two, primary only",
         {primary, right},
         TOtherMonitors::Black,
         "0,0 1920,1080",
         "",
         "1920,0 3840,2160"},
        {"two, every monitor",
         {primary, right},
         TOtherMonitors::Clock,
         "0,0 1920,1080",
         "1920,0 3840,2160",
         ""},
        // Listed in any order, the others come top to bottom, then left to right.
        {"four, primary listed last",
         {right, left, above, primary},
         TOtherMonitors::Clock,
         "0,0 1920,1080",
         "0,-1440 2560,0 | 1920,0 3840,2160 | -1280,56 0,1080",
         ""},
        // A primary that is not at 0, 0 is still the clock's own.
        {"primary on the right",
         {{{0, 0, 1920, 1080}, false}, {{1920, 0, 3840, 2160}, true}},
         TOtherMonitors::Black,
         "1920,0 3840,2160",
         "",
         "0,0 1920,1080"},
        // A mirror of a covered monitor gets no window of its own; a monitor without area none.
        {"mirrors and an empty monitor",
         {primary, primary, right, right, {{5000, 0, 5000, 900}, false}},
         TOtherMonitors::Clock,
         "0,0 1920,1080",
         "1920,0 3840,2160",
         ""},
        // Same corner, another size: a monitor of its own.
        {"overlapping, same corner",
         {primary, {{0, 0, 1280, 1024}, false}},
         TOtherMonitors::Clock,
         "0,0 1920,1080",
         "0,0 1280,1024",
         ""},
        // No monitor flagged primary (or none listed): the primary screen's size at 0, 0, and
        // every listed monitor elsewhere is another one.
        {"none flagged",
         {{{1920, 0, 3840, 2160}, false}},
         TOtherMonitors::Black,
         "0,0 1920,1080",
         "",
         "1920,0 3840,2160"},
        {"none listed", {}, TOtherMonitors::Clock, "0,0 1920,1080", "", ""},
        {"the primary without area",
         {{{0, 0, 0, 0}, true}, right},
         TOtherMonitors::Clock,
         "0,0 1920,1080",
         "1920,0 3840,2160",
         ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        const TMonitorLayout layout = LayoutMonitors(c.Monitors, kScreen, c.Others);
        EXPECT_EQ(Text(layout.Primary), c.Primary);
        EXPECT_EQ(Text(layout.Clocks), c.Clocks);
        EXPECT_EQ(Text(layout.Covers), c.Covers);
    }
}

TEST(MonitorLayout, ChangesWithAnyMonitorButNotWithTheSystemsOrder) {
    const std::vector<TMonitor> two{{{0, 0, 1920, 1080}, true}, {{1920, 0, 3840, 1080}, false}};
    const std::vector<TMonitor> swapped{two[1], two[0]};
    const TMonitorLayout now = LayoutMonitors(two, kScreen, TOtherMonitors::Clock);
    EXPECT_EQ(now, LayoutMonitors(swapped, kScreen, TOtherMonitors::Clock));
    EXPECT_NE(now, LayoutMonitors(two, kScreen, TOtherMonitors::Black));
    const struct {
        const char* Name;
        std::vector<TMonitor> Monitors;
    } kChanged[] = {
        {"the primary resized", {{{0, 0, 1280, 720}, true}, two[1]}},
        {"the other moved", {two[0], {{1920, 100, 3840, 1180}, false}}},
        {"one added", {two[0], two[1], {{-1280, 0, 0, 1024}, false}}},
        {"one removed", {two[0]}},
    };
    for (const auto& c : kChanged) {
        SCOPED_TRACE(c.Name);
        EXPECT_NE(now, LayoutMonitors(c.Monitors, kScreen, TOtherMonitors::Clock));
    }
}

// The system's own list: one primary monitor, which the clock's window covers.
TEST(MonitorLayout, TheSystemListsOnePrimaryMonitor) {
    const std::vector<TMonitor> monitors = Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(),
                            [](const TMonitor& m) { return m.Primary; }),
              1);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_EQ(Text(LayoutMonitors(monitors, screen, TOtherMonitors::Clock).Primary), Text(screen));
}

}  // namespace
