#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clock/SettingsFile.h"
#include "clock/Tumbra.h"
#include "fakes/Fakes.h"
#include "forms/SettingsForm.h"

namespace {

const std::string kFile = "/opt/tumbra/Tumbra.ini";  // beside the fake program

// What the user had stored: 24 h, a brown background, an orange frame and a yellow
// "DejaVu Serif" in bold italic.
const TClockSettings kStored{true, false, 0x1E3C78, 0x0080FF};
TFont StoredFont() {
    TFont font;
    font.Name = "DejaVu Serif";
    font.Style = fsBold | fsItalic;
    font.Color = 0x00FFFF;
    return font;
}

}  // namespace

// The dialog opened while the file could not be read and showed the defaults; once the file can
// be read again, OK puts on the stored settings only what the user changed.
TEST(SettingsFormChanges, OnlyTheUsersChangesGoOverTheStoredSettings) {
    const TDialogValues opened = DefaultDialogValues();
    const auto changed = [&](auto change) {
        TDialogValues now = opened;
        change(now);
        return now;
    };
    const struct {
        const char* What;
        TDialogValues Now;
        TClockSettings Saved;
        TFont SavedFont;
    } kCases[] = {
        {"nothing changed", opened, kStored, StoredFont()},
        {"seconds ticked",
         changed([](TDialogValues& v) { v.Settings.ShowSeconds = true; }),
         {true, true, 0x1E3C78, 0x0080FF},
         StoredFont()},
        {"24 h ticked", changed([](TDialogValues& v) { v.Settings.F24Hour = true; }), kStored,
         StoredFont()},
        {"frame colour chosen",
         changed([](TDialogValues& v) { v.Settings.FrameColor = 0xFF; }),
         {true, false, 0x1E3C78, 0xFF},
         StoredFont()},
        {"background colour chosen",
         changed([](TDialogValues& v) { v.Settings.BackColor = 0x00FF00; }),
         {true, false, 0x00FF00, 0x0080FF},
         StoredFont()},
        {"font colour alone chosen", changed([](TDialogValues& v) { v.Font.Color = 0xFF0000; }),
         kStored,
         [] {
             TFont font = StoredFont();
             font.Color = 0xFF0000;
             return font;
         }()},
        {"face and style chosen", changed([](TDialogValues& v) {
             v.Font.Name = "Liberation Mono";
             v.Font.Style = fsUnderline;
         }),
         kStored,
         [] {
             TFont font = StoredFont();
             font.Name = "Liberation Mono";
             font.Style = fsUnderline;
             return font;
         }()},
    };
    for (const auto& c : kCases) {
        TFakePlatform fake;
        fake.Files.Files[kFile] = WriteSettings(kStored, StoredFont());
        TFakePanel panel;
        TTumbra engine(&panel, fake.Platform);
        ApplyChangedValues(engine, opened, c.Now);
        engine.SaveSettings();
        EXPECT_EQ(fake.Files.Files[kFile], WriteSettings(c.Saved, c.SavedFont)) << c.What;
    }
}
