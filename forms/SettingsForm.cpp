#include "SettingsForm.h"

TDialogValues DefaultDialogValues() {
    TDialogValues values;
    // The engine's font before a file names another: the default face in white.
    values.Font.Color = clWhite;
    return values;
}

TDialogValues EngineValues(const TTumbra& engine) {
    return {{engine.Get24Hour(), engine.GetShowSeconds(), engine.GetBackColor(),
             engine.GetFrameColor()},
            *engine.GetFont()};
}

void ApplyChangedValues(TTumbra& engine, const TDialogValues& opened, const TDialogValues& now) {
    const TClockSettings& was = opened.Settings;
    const TClockSettings& is = now.Settings;
    if (is.F24Hour != was.F24Hour) {
        engine.Set24Hour(is.F24Hour);
    }
    if (is.ShowSeconds != was.ShowSeconds) {
        engine.SetShowSeconds(is.ShowSeconds);
    }
    if (is.FrameColor != was.FrameColor) {
        engine.SetFrameColor(is.FrameColor);
    }
    if (is.BackColor != was.BackColor) {
        engine.SetBackColor(is.BackColor);
    }
    // The font field by field: a new colour alone keeps the stored face.
    TFont font = *engine.GetFont();
    const auto take = [](auto& into, const auto& shown, const auto& chosen) {
        if (chosen != shown) {
            into = chosen;
        }
    };
    take(font.Name, opened.Font.Name, now.Font.Name);
    take(font.Style, opened.Font.Style, now.Font.Style);
    take(font.Color, opened.Font.Color, now.Font.Color);
    take(font.Height, opened.Font.Height, now.Font.Height);
    take(font.Size, opened.Font.Size, now.Font.Size);
    take(font.Charset, opened.Font.Charset, now.Font.Charset);
    take(font.Pitch, opened.Font.Pitch, now.Font.Pitch);
    if (!(font == *engine.GetFont())) {
        engine.SetFont(&font);
    }
}
