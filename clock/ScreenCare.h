#pragma once

// Care for the screen: the whole scene moves slowly round a small circle, so that a clock shown
// for hours does not burn its digits into the screen. Its place is a function of the time of
// day alone: two runs at the same second show the same place.

#include <vector>

#include "Platform.h"

// The scene's offset from its place, in device pixels: x to the right, y up.
struct TShift {
    int X = 0, Y = 0;
    bool operator==(const TShift&) const = default;
};

// The time of one round, in seconds. A day holds a whole number of rounds, so the round goes on
// over midnight.
inline constexpr int kScreenCareRoundSeconds = 600;
// The circle's largest radius, in device pixels: its path then has one step a second. Monitors
// with a shorter side of more than 5000 pixels keep this radius.
inline constexpr int kScreenCareMaxRadius = 75;

// The circle's radius for a surface of width x height device pixels: 1.5 % of the shorter side,
// rounded, at most kScreenCareMaxRadius; 0 for an empty surface.
int ScreenCareRadius(int width, int height);

// The places round a circle of the radius, in order: each one device pixel to the side of or
// above or below the one before it, the last one beside the first, each within half a pixel
// (diagonally) of the circle. A radius of 0 has the one place {0, 0}.
std::vector<TShift> ScreenCarePath(int radius);

// The place on the path at the time of day: the path is gone round once every
// kScreenCareRoundSeconds, one place after another, so that the place moves by at most one pixel
// from one second to the next.
TShift ScreenCareShift(const std::vector<TShift>& path, const TTimeOfDay& now);
