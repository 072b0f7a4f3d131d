#pragma once

#include "Win32.h"

// An object that takes the messages of the windows it makes.
class TWindowHandler {
  public:
    virtual ~TWindowHandler() = default;
    // The window's message; return what DefWindowProcW would, or its own answer.
    virtual LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

enum class TWindowKind {
    // The clock's own window: its own device context for OpenGL, nothing painted by the system.
    Clock,
    // A plain black window (the monitors the clock is not on).
    Black,
};

// Creates a window whose messages go to handler, from WM_NCCREATE until WM_NCDESTROY.
HWND CreateHandlerWindow(TWindowHandler& handler, TWindowKind kind, DWORD exStyle, DWORD style,
                         const RECT& bounds, HWND parent, const wchar_t* title);
