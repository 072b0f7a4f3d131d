#include "ScreenCare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// How far a place lies off the circle, in pixels.
double OffCircle(const TShift& p, int radius) {
    return std::abs(std::hypot(p.X, p.Y) - radius);
}

// Appends p to the path, with the corner between it and the last place when p lies diagonally
// from it: the corner nearer the circle.
void Step(std::vector<TShift>& path, const TShift& p, int radius) {
    const TShift last = path.back();
    if (p == last) {
        return;
    }
    if (p.X != last.X && p.Y != last.Y) {
        const TShift a{p.X, last.Y}, b{last.X, p.Y};
        path.push_back(OffCircle(a, radius) <= OffCircle(b, radius) ? a : b);
    }
    path.push_back(p);
}

}  // namespace

int ScreenCareRadius(int width, int height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const long radius = std::lround(0.015 * std::min(width, height));
    return static_cast<int>(std::min<long>(radius, kScreenCareMaxRadius));
}

std::vector<TShift> ScreenCarePath(int radius) {
    std::vector<TShift> path{{radius, 0}};
    if (radius <= 0) {
        return {{0, 0}};
    }
    // Samples close enough that two in a row round to places at most one pixel apart each way.
    const int samples = 64 * radius;
    for (int i = 1; i < samples; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / samples;
        Step(path,
             {static_cast<int>(std::lround(radius * std::cos(angle))),
              static_cast<int>(std::lround(radius * std::sin(angle)))},
             radius);
    }
    // Back to the start: the corner before it when the last place lies diagonally from it.
    Step(path, path.front(), radius);
    path.pop_back();
    return path;
}

TShift ScreenCareShift(const std::vector<TShift>& path, const TTimeOfDay& now) {
    if (path.empty()) {
        return {};
    }
    const long long second =
        (now.Hour * 3600LL + now.Minute * 60LL + now.Second) % kScreenCareRoundSeconds;
    const long long count = static_cast<long long>(path.size());
    // With at most one place a second, consecutive seconds are at most one place apart.
    return path[static_cast<std::size_t>(second * count / kScreenCareRoundSeconds % count)];
}
