#include "LocalClock.h"

#include "Win32.h"

TTimeOfDay TWin32Clock::Now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}
