#include "LocalClock.h"

#include <sys/time.h>

#include <ctime>

TTimeOfDay TLocalClock::Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    // localtime_r does not look at the zone again by itself.
    tzset();
    std::tm parts{};
    localtime_r(&tv.tv_sec, &parts);
    TTimeOfDay t;
    t.Hour = parts.tm_hour;
    t.Minute = parts.tm_min;
    // A leap second reads as the last second of its minute.
    t.Second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    t.Millisecond = static_cast<int>(tv.tv_usec / 1000);
    return t;
}
