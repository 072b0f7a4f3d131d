#pragma once

#include <QSurfaceFormat>

#include "clock/Platform.h"

// The format every clock surface asks for: RGB 8-8-8 without alpha, a 32-bit depth buffer (the
// driver gives the nearest it has), double buffered, and the compatibility profile, since the
// scene is drawn with the fixed-function calls.
QSurfaceFormat RequestedSurfaceFormat(int swapInterval);

// What a created context's format turned out to be; false when its colour sizes are unknown.
bool DescribeSurfaceFormat(const QSurfaceFormat& actual, TPixelFormat& format);
