#include "Settings.h"

#include "platform/win32/Application.h"

// The Windows settings dialog is not built yet: the program ends at once with nothing shown.
void OpenSettings(TApplication& /*application*/) {}
