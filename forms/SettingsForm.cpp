#include "SettingsForm.h"

#include <utility>

#include "clock/About.h"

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

TSettingsForm::TSettingsForm(ISettingsView& view, std::string title)
    : FView(view), FTitle(std::move(title)) {
    Show(FShown);
    for (const TSwitch& s : FSwitches) {
        FView.SetChecked(s.Box, s.Shown);
    }
}

void TSettingsForm::FormCreate() {
    // The switches do not depend on the settings file: they show also when it cannot be loaded.
    LoadSwitches();
    FClock = FView.MakeEngine();
    FOpened = EngineValues(*FClock);
    Show(FOpened);
}

void TSettingsForm::FormDestroy() {
    FClock.reset();
}

void TSettingsForm::CheckBox1Click() {
    FShown.Settings.F24Hour = FView.Checked(TCheck::Format24);
    if (FClock) {
        FClock->Set24Hour(FShown.Settings.F24Hour);
    }
}

void TSettingsForm::CheckBox2Click() {
    FShown.Settings.ShowSeconds = FView.Checked(TCheck::ShowSeconds);
    if (FClock) {
        FClock->SetShowSeconds(FShown.Settings.ShowSeconds);
    }
}

void TSettingsForm::CheckBox3Click() {
    FSwitches[0].Shown = FView.Checked(FSwitches[0].Box);
}

void TSettingsForm::CheckBox4Click() {
    FSwitches[1].Shown = FView.Checked(FSwitches[1].Box);
}

const char* TSettingsForm::SwitchKey(TCheck box) {
    return box == TCheck::EveryMonitor ? kMonitorsSwitch : kScreenCareSwitch;
}

void TSettingsForm::LoadSwitches() {
    for (TSwitch& s : FSwitches) {
        try {
            s.Opened = FView.KeyStore().LoadSwitch(kSwitchGroup, SwitchKey(s.Box));
        } catch (...) {
            // Shown off; OK writes it only when the user ticks it.
            s.Opened = false;
        }
        s.Shown = s.Opened;
        FView.SetChecked(s.Box, s.Shown);
    }
}

void TSettingsForm::StoreSwitches() {
    // Only what the user changed: a switch left as it showed keeps what is stored, also when
    // it could not be read, or was changed by another program meanwhile.
    for (TSwitch& s : FSwitches) {
        if (s.Shown != s.Opened) {
            FView.KeyStore().WriteSwitch(kSwitchGroup, SwitchKey(s.Box), s.Shown);
            s.Opened = s.Shown;
        }
    }
}

void TSettingsForm::SpeedButton9Click() {
    TColor color = FShown.Settings.FrameColor;
    if (!FView.ChooseColor(TSwatch::Frame, color)) {
        return;
    }
    FShown.Settings.FrameColor = color;
    if (FClock) {
        FClock->SetFrameColor(color);
    }
    ShowSwatch(TSwatch::Frame);
}

void TSettingsForm::SpeedButton10Click() {
    TColor color = FShown.Settings.BackColor;
    if (!FView.ChooseColor(TSwatch::Back, color)) {
        return;
    }
    FShown.Settings.BackColor = color;
    if (FClock) {
        FClock->SetBackColor(color);
    }
    ShowSwatch(TSwatch::Back);
}

void TSettingsForm::SpeedButton1Click() {
    TFont font = FShown.Font;
    if (!FView.ChooseFont(font)) {
        return;
    }
    FShown.Font = font;
    if (FClock) {
        FClock->SetFont(&font);
    }
    TFont sample = FClock ? *FClock->GetFont() : font;
    sample.Size = 12;
    FView.SetSampleFont(sample);
}

void TSettingsForm::BitBtn1Click() {
    // A failed save leaves here before the dialog closes, and the user's choices stay.
    if (!FClock) {
        // The settings could not be loaded when the dialog opened. The engine made now reads
        // them again: if that still fails, the user is told why and the dialog stays open;
        // otherwise it takes only what the user changed here, and the stored rest stays.
        std::unique_ptr<TTumbra> clock = FView.MakeEngine();
        ApplyChangedValues(*clock, FOpened, FShown);
        FClock = std::move(clock);
        FOpened = EngineValues(*FClock);
        Show(FOpened);
    }
    FClock->SaveSettings();
    StoreSwitches();
    FView.Close();
}

void TSettingsForm::BitBtn2Click() {
    FView.Close();
}

void TSettingsForm::Timer1Timer() {
    if (FClock) {
        FClock->Render();
    }
    const int down = FView.DownFlag();
    if (down >= 0 && static_cast<std::size_t>(down) < kLanguages.size()) {
        const TLanguage& language = kLanguages[static_cast<std::size_t>(down)];
        FView.SetCaption(language.CaptionPrefix + FTitle);
        FCredit1 = language.Credit1;
        FCredit2 = language.Credit2;
    }
    SetCenteredText(0, FTitle);
    SetCenteredText(1, kAuthorLine);
    SetCenteredText(2, FCredit1);
    SetCenteredText(3, FCredit2);
    SetCenteredText(4, kContactLine);
}

void TSettingsForm::SetCenteredText(int line, const std::string& text) {
    const int width = FView.SetAboutText(line, text);
    FView.SetAboutLeft(line, CenteredLeft(FView.AboutWidth(), width));
}

int TSettingsForm::CenteredLeft(int panelWidth, int lineWidth) {
    return (panelWidth - lineWidth) / 2;
}

TPoint TSettingsForm::PlaceIn(const TRect& area, int width, int height) {
    const int x = width <= area.Width ? (area.Width - width) / 2 : 0;
    const int y = height <= area.Height ? (area.Height - height) / 2 : 0;
    return {area.Left + x, area.Top + y};
}

TColor TSettingsForm::SwatchCue(TColor swatch) {
    const int r = static_cast<int>(swatch & 0xFF);
    const int g = static_cast<int>((swatch >> 8) & 0xFF);
    const int b = static_cast<int>((swatch >> 16) & 0xFF);
    // 299 R + 587 G + 114 B against half of 1000 x 255.
    return 299 * r + 587 * g + 114 * b > 127500 ? clBlack : clWhite;
}

void TSettingsForm::Show(const TDialogValues& values) {
    FShown = values;
    FView.SetChecked(TCheck::Format24, values.Settings.F24Hour);
    FView.SetChecked(TCheck::ShowSeconds, values.Settings.ShowSeconds);
    ShowSwatch(TSwatch::Frame);
    ShowSwatch(TSwatch::Back);
    TFont sample = values.Font;
    sample.Size = 12;
    FView.SetSampleFont(sample);
}

void TSettingsForm::ShowSwatch(TSwatch swatch) {
    const TColor color =
        swatch == TSwatch::Frame ? FShown.Settings.FrameColor : FShown.Settings.BackColor;
    FView.SetSwatchColor(swatch, color, SwatchCue(color));
}
