#pragma once

class TApplication;

// Opens the settings dialog as the application's main window.
void OpenSettings(TApplication& application);
