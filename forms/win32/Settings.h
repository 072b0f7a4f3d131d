#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32.h"

class TApplication;

// The window that asked for the settings, which the dialog disables while it lives: the one named
// by "/c:<handle>" (the system's screen-saver settings pass their own window so), or else the
// window in front when it belongs to the program that started this one. Never another program's
// window; null when there is none.
HWND SettingsOwnerWindow(const std::vector<std::string>& args);

// Opens the settings dialog as the application's main window, modal to the window that asked.
void OpenSettings(TApplication& application);
