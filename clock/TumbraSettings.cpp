#include "Tumbra.h"

// The settings file is not read yet: every engine starts from the defaults.

std::string TTumbra::ResolveSettingsPath() {
    return "";
}

void TTumbra::LoadSettings() {
    F24Hour = false;
    FShowSeconds = false;
    FBackColor = 0x0F0F0F;
    FFrameColor = 0x1E1E1E;
}

void TTumbra::SaveSettings() {
    throw Exception("Saving settings is not available yet");
}
