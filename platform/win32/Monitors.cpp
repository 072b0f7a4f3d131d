#include "Monitors.h"

#include <algorithm>
#include <tuple>

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<TMonitor>*>(data)->push_back(
            TMonitor{info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const RECT& x, const RECT& y) { return EqualRect(&x, &y) != FALSE; });
}

}  // namespace

std::vector<TMonitor> Monitors() {
    std::vector<TMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool operator==(const TMonitorLayout& a, const TMonitorLayout& b) {
    return EqualRect(&a.Primary, &b.Primary) && SameRects(a.Clocks, b.Clocks) &&
           SameRects(a.Covers, b.Covers);
}

TMonitorLayout LayoutMonitors(const std::vector<TMonitor>& monitors, const RECT& screen,
                              TOtherMonitors others) {
    TMonitorLayout layout;
    layout.Primary = screen;
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) {
        return m.Primary && IsRectEmpty(&m.Bounds) == FALSE;
    });
    if (primary != monitors.end()) {
        layout.Primary = primary->Bounds;
    }
    std::vector<RECT> rest;
    for (const TMonitor& m : monitors) {
        const auto covered = [&m](const RECT& r) { return EqualRect(&r, &m.Bounds) != FALSE; };
        if (IsRectEmpty(&m.Bounds) || covered(layout.Primary) ||
            std::any_of(rest.begin(), rest.end(), covered)) {
            continue;
        }
        rest.push_back(m.Bounds);
    }
    std::sort(rest.begin(), rest.end(), [](const RECT& a, const RECT& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) <
               std::tie(b.top, b.left, b.bottom, b.right);
    });
    (others == TOtherMonitors::Clock ? layout.Clocks : layout.Covers) = std::move(rest);
    return layout;
}
