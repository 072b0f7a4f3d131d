#include "SettingsFile.h"
#include "Tumbra.h"

std::string TTumbra::ResolveSettingsPath() {
    const std::string stored = FPlatform.Keys->ReadString(kSettingsGroup, kSettingsFileName);
    // A stored path that names no file, or a directory, is passed over; the store is left as it
    // is.
    if (!stored.empty() && FPlatform.Files->FileExists(stored)) {
        return stored;
    }
    return SettingsPathBeside(FPlatform.App->ExeName(), FPlatform.Paths);
}

void TTumbra::LoadSettings() {
    TClockSettings settings;
    // No file is not a failure: the defaults apply.
    if (FPlatform.Files->FileExists(FFileName)) {
        const std::unique_ptr<IInputFile> file = FPlatform.Files->OpenRead(FFileName);
        ReadSettings(*file, settings, *FFont);
    }
    F24Hour = settings.F24Hour;
    FShowSeconds = settings.ShowSeconds;
    FBackColor = settings.BackColor;
    FFrameColor = settings.FrameColor;
}

void TTumbra::SaveSettings() {
    const TClockSettings settings{F24Hour, FShowSeconds, FBackColor, FFrameColor};
    FPlatform.Files->WriteFileStart(FFileName, WriteSettings(settings, *FFont));
}
