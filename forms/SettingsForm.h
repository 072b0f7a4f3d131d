#pragma once

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "clock/Types.h"

// What the settings dialog's controls show: the settings and the digit font.
struct TDialogValues {
    TClockSettings Settings;
    TFont Font;

    bool operator==(const TDialogValues&) const = default;
};

// What the dialog shows when the stored settings could not be loaded: the defaults, as an
// engine holds them before it reads the file.
TDialogValues DefaultDialogValues();

// What an engine holds.
TDialogValues EngineValues(const TTumbra& engine);

// Onto an engine that has just loaded the stored settings, the values the user changed in the
// dialog: each one the controls show now that differs from what they showed when the dialog
// opened. Everything else keeps its stored value.
void ApplyChangedValues(TTumbra& engine, const TDialogValues& opened, const TDialogValues& now);
