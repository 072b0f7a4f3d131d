#pragma once

// windows.h for the Win32 layer. Its TextOut and MessageBox macros would rename the clock's own
// methods of those names, so they go; the layer calls the wide functions by their own names.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef MessageBox
#undef TextOut
