#pragma once

#include <vector>

#include "Win32.h"

// A monitor as the system lists it: its rectangle on the virtual screen, and whether it is the
// primary one.
struct TMonitor {
    RECT Bounds{};
    bool Primary = false;
};

// The monitors now, in the system's order.
std::vector<TMonitor> Monitors();

// What the full-screen windows cover: the clock's own window over the primary monitor, further
// clocks or black covers over the others.
struct TMonitorLayout {
    RECT Primary{};
    // The other monitors that show a clock too (the clock on every monitor).
    std::vector<RECT> Clocks;
    // The other monitors that show black.
    std::vector<RECT> Covers;
};

bool operator==(const TMonitorLayout& a, const TMonitorLayout& b);
inline bool operator!=(const TMonitorLayout& a, const TMonitorLayout& b) {
    return !(a == b);
}

// Whether the clock shows on the monitors besides the primary one.
enum class TOtherMonitors { Black, Clock };

// The windows for these monitors. The primary window covers the first monitor flagged primary,
// or screen (the primary screen's size at 0, 0) when none is. Each other monitor gets one window,
// a clock or black as others says, ordered top to bottom and left to right so that an unchanged
// monitor keeps its window; a monitor without area, or one with the rectangle of a monitor
// already covered (a mirror), gets none.
TMonitorLayout LayoutMonitors(const std::vector<TMonitor>& monitors, const RECT& screen,
                              TOtherMonitors others);
