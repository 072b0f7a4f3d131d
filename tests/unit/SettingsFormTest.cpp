#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clock/About.h"
#include "clock/Exception.h"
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

namespace {

// A dialog on no toolkit: it records what the form shows and answers the choosers as the test
// says.
class TFakeView final : public ISettingsView {
  public:
    TFakeView(TFakePlatform& fake, TFakePanel& panel) : FFake(fake), FPanel(panel) {}

    bool Boxes[4] = {false, false, false, false};
    TColor Swatches[2] = {0, 0};
    TColor Cues[2] = {0, 0};
    TFont Sample;
    int Down = 0;
    std::string Caption = "^";
    std::string Lines[5];
    int Lefts[5] = {76, 76, 76, 76, 76};
    int Closes = 0;
    // The choosers' answers: a value to accept, or none to cancel; and what they opened on.
    std::optional<TColor> ColorAnswer;
    std::optional<TFont> FontAnswer;
    std::vector<TColor> ColorsOpenedOn;

    bool Checked(TCheck box) const override { return Boxes[static_cast<int>(box)]; }
    void SetChecked(TCheck box, bool on) override { Boxes[static_cast<int>(box)] = on; }
    bool ChooseColor(TSwatch, TColor& color) override {
        ColorsOpenedOn.push_back(color);
        if (ColorAnswer) {
            color = *ColorAnswer;
        }
        return ColorAnswer.has_value();
    }
    bool ChooseFont(TFont& font) override {
        if (FontAnswer) {
            font = *FontAnswer;
        }
        return FontAnswer.has_value();
    }
    void SetSwatchColor(TSwatch swatch, TColor color, TColor cue) override {
        Swatches[static_cast<int>(swatch)] = color;
        Cues[static_cast<int>(swatch)] = cue;
    }
    void SetSampleFont(const TFont& font) override { Sample = font; }
    int DownFlag() const override { return Down; }
    void SetCaption(const std::string& caption) override { Caption = caption; }
    // Each letter 7 pixels wide.
    int SetAboutText(int line, const std::string& text) override {
        Lines[line] = text;
        return 7 * static_cast<int>(text.size());
    }
    void SetAboutLeft(int line, int left) override { Lefts[line] = left; }
    int AboutWidth() const override { return 337; }
    void Close() override { ++Closes; }
    std::unique_ptr<TTumbra> MakeEngine() override {
        return std::make_unique<TTumbra>(&FPanel, FFake.Platform);
    }
    IKeyStore& KeyStore() override { return FFake.Keys; }

    // What the controls show.
    TDialogValues Shown() const { return {{Boxes[0], Boxes[1], Swatches[1], Swatches[0]}, Sample}; }

  private:
    TFakePlatform& FFake;
    TFakePanel& FPanel;
};

// A dialog opened on the stored settings, or, when the file is locked at its start, on none.
struct TDialog {
    TFakePlatform Fake;
    TFakePanel Panel;
    TFakeView View{Fake, Panel};
    std::unique_ptr<TSettingsForm> Form;

    // Before the dialog opens: the key store's switches, "group|key" -> text; and those whose
    // reading fails.
    explicit TDialog(bool engineMade, const std::map<std::string, std::string>& switches = {},
                     const std::set<std::string>& unreadable = {}) {
        Fake.Keys.Values = switches;
        Fake.Keys.Unreadable = unreadable;
        Fake.Files.Files[kFile] = WriteSettings(kStored, StoredFont());
        if (!engineMade) {
            Fake.Files.Locked[kFile] = "The file is in use.";
        }
        Form = std::make_unique<TSettingsForm>(View, "Tumbra XE");
        try {
            Form->FormCreate();
        } catch (const Exception&) {
            // The application shows it; the dialog goes on without an engine.
        }
        // The file is back.
        Fake.Files.Locked.clear();
    }
};

TDialogValues Stored() {
    return {kStored, StoredFont()};
}

// The font as the sample shows it: at 12 points.
TFont AtTwelve(TFont font) {
    font.Size = 12;
    return font;
}

}  // namespace

// Each handler on a dialog that made its engine at the start and on one that could not: what
// the engine then holds, what the controls show, what is stored and whether the dialog closed.
TEST(SettingsForm, HandlersOnBothStartStates) {
    const TDialogValues defaults = DefaultDialogValues();
    const auto with = [](TDialogValues values, auto change) {
        change(values);
        return values;
    };
    TFont chosenFont;
    chosenFont.Name = "Liberation Mono";
    chosenFont.Style = fsBold;
    chosenFont.Color = 0x00FF00;
    chosenFont.Size = 36;

    using TAct = std::function<void(TDialog&)>;
    const TAct nothing = [](TDialog&) {};
    const TAct tickSeconds = [](TDialog& d) {
        d.View.Boxes[1] = true;
        d.Form->CheckBox2Click();
    };
    const TAct toggle24 = [](TDialog& d) {
        d.View.Boxes[0] = !d.View.Boxes[0];
        d.Form->CheckBox1Click();
    };
    const TAct redFrame = [](TDialog& d) {
        d.View.ColorAnswer = 0x0000FF;
        d.Form->SpeedButton9Click();
    };
    const TAct cancelledFrame = [](TDialog& d) { d.Form->SpeedButton9Click(); };
    const TAct blueBack = [](TDialog& d) {
        d.View.ColorAnswer = 0xFF0000;
        d.Form->SpeedButton10Click();
    };
    const TAct font = [&](TDialog& d) {
        d.View.FontAnswer = chosenFont;
        d.Form->SpeedButton1Click();
    };
    const TAct cancelledFont = [](TDialog& d) { d.Form->SpeedButton1Click(); };
    const TAct secondsThenOk = [&](TDialog& d) {
        tickSeconds(d);
        d.Form->BitBtn1Click();
    };
    const TAct secondsThenCancel = [&](TDialog& d) {
        tickSeconds(d);
        d.Form->BitBtn2Click();
    };

    const TDialogValues storedSeconds =
        with(Stored(), [](TDialogValues& v) { v.Settings.ShowSeconds = true; });
    const TDialogValues storedFont = with(Stored(), [&](TDialogValues& v) { v.Font = chosenFont; });
    const struct {
        const char* What;
        bool EngineMade;
        TAct Act;
        TDialogValues Shown;
        std::optional<TDialogValues> Engine;  // none: no engine
        std::optional<TDialogValues> Saved;   // none: the file as it was
        bool Closed;
    } kCases[] = {
        {"opened", true, nothing, Stored(), Stored(), {}, false},
        {"opened", false, nothing, defaults, {}, {}, false},
        {"Show seconds", true, tickSeconds, storedSeconds, storedSeconds, {}, false},
        {"Show seconds",
         false,
         tickSeconds,
         with(defaults, [](TDialogValues& v) { v.Settings.ShowSeconds = true; }),
         {},
         {},
         false},
        {"Format 24 h",
         true,
         toggle24,
         with(Stored(), [](TDialogValues& v) { v.Settings.F24Hour = false; }),
         with(Stored(), [](TDialogValues& v) { v.Settings.F24Hour = false; }),
         {},
         false},
        {"Format 24 h",
         false,
         toggle24,
         with(defaults, [](TDialogValues& v) { v.Settings.F24Hour = true; }),
         {},
         {},
         false},
        {"frame colour",
         true,
         redFrame,
         with(Stored(), [](TDialogValues& v) { v.Settings.FrameColor = 0x0000FF; }),
         with(Stored(), [](TDialogValues& v) { v.Settings.FrameColor = 0x0000FF; }),
         {},
         false},
        {"frame colour",
         false,
         redFrame,
         with(defaults, [](TDialogValues& v) { v.Settings.FrameColor = 0x0000FF; }),
         {},
         {},
         false},
        {"frame colour cancelled", true, cancelledFrame, Stored(), Stored(), {}, false},
        {"frame colour cancelled", false, cancelledFrame, defaults, {}, {}, false},
        {"background colour",
         true,
         blueBack,
         with(Stored(), [](TDialogValues& v) { v.Settings.BackColor = 0xFF0000; }),
         with(Stored(), [](TDialogValues& v) { v.Settings.BackColor = 0xFF0000; }),
         {},
         false},
        {"background colour",
         false,
         blueBack,
         with(defaults, [](TDialogValues& v) { v.Settings.BackColor = 0xFF0000; }),
         {},
         {},
         false},
        {"font", true, font, storedFont, storedFont, {}, false},
        {"font",
         false,
         font,
         with(defaults, [&](TDialogValues& v) { v.Font = chosenFont; }),
         {},
         {},
         false},
        {"font cancelled", true, cancelledFont, Stored(), Stored(), {}, false},
        {"font cancelled", false, cancelledFont, defaults, {}, {}, false},
        {"Show seconds, OK", true, secondsThenOk, storedSeconds, storedSeconds, storedSeconds,
         true},
        // The file is back at OK: the engine made then takes the one change over the stored
        // settings, which the controls then show.
        {"Show seconds, OK", false, secondsThenOk, storedSeconds, storedSeconds, storedSeconds,
         true},
        {"Show seconds, Cancel", true, secondsThenCancel, storedSeconds, storedSeconds, {}, true},
        {"Show seconds, Cancel",
         false,
         secondsThenCancel,
         with(defaults, [](TDialogValues& v) { v.Settings.ShowSeconds = true; }),
         {},
         {},
         true},
    };
    for (const auto& c : kCases) {
        const std::string what =
            std::string(c.What) + (c.EngineMade ? ", engine made" : ", no engine");
        TDialog d(c.EngineMade);
        const auto before = d.Fake.Files.Files[kFile];
        c.Act(d);
        const TDialogValues shown = d.View.Shown();
        EXPECT_EQ(shown.Settings, c.Shown.Settings) << what;
        EXPECT_EQ(shown.Font, AtTwelve(c.Shown.Font)) << what;
        EXPECT_EQ(d.View.Cues[0], TSettingsForm::SwatchCue(c.Shown.Settings.FrameColor)) << what;
        EXPECT_EQ(d.View.Cues[1], TSettingsForm::SwatchCue(c.Shown.Settings.BackColor)) << what;
        ASSERT_EQ(d.Form->Clock() != nullptr, c.Engine.has_value()) << what;
        if (c.Engine) {
            EXPECT_EQ(EngineValues(*d.Form->Clock()), *c.Engine) << what;
        }
        const auto saved = c.Saved ? WriteSettings(c.Saved->Settings, c.Saved->Font) : before;
        EXPECT_EQ(d.Fake.Files.Files[kFile], saved) << what;
        EXPECT_EQ(d.View.Closes, c.Closed ? 1 : 0) << what;
    }
}

// OK while the file still cannot be read: the reason goes up to the application's box, and the
// dialog stays open with the user's choice and makes no engine; the next OK saves.
TEST(SettingsForm, OkWhileTheFileCannotBeReadKeepsTheDialogOpen) {
    TDialog d(false);
    d.View.Boxes[1] = true;
    d.Form->CheckBox2Click();
    d.Fake.Files.Locked[kFile] = "The file is in use.";
    const auto before = d.Fake.Files.Files[kFile];
    EXPECT_THROW(d.Form->BitBtn1Click(), Exception);
    EXPECT_EQ(d.View.Closes, 0);
    EXPECT_EQ(d.Form->Clock(), nullptr);
    EXPECT_TRUE(d.View.Boxes[1]);
    EXPECT_EQ(d.Fake.Files.Files[kFile], before);
    d.Fake.Files.Locked.clear();
    d.Form->BitBtn1Click();
    EXPECT_EQ(d.View.Closes, 1);
    EXPECT_EQ(d.Fake.Files.Files[kFile],
              WriteSettings({true, true, kStored.BackColor, kStored.FrameColor}, StoredFont()));
}

// The program's switches: their boxes show what is stored when the dialog opens, and OK stores
// what the user changed there, whether or not the settings file could be loaded at the start;
// a switch that could not be read is written only when the user ticked it. Cancel stores
// nothing, and the preview never changes with them.
TEST(SettingsForm, OkStoresTheSwitchesTheUserChanged) {
    const std::string monitors = std::string(kSwitchGroup) + "|" + kMonitorsSwitch;
    const std::string care = std::string(kSwitchGroup) + "|" + kScreenCareSwitch;
    using TAct = std::function<void(TDialog&)>;
    const auto click = [](int box) {
        return [box](TDialog& d) {
            d.View.Boxes[box] = !d.View.Boxes[box];
            box == 2 ? d.Form->CheckBox3Click() : d.Form->CheckBox4Click();
        };
    };
    const TAct nothing = [](TDialog&) {};
    const TAct both = [&](TDialog& d) {
        click(2)(d);
        click(3)(d);
    };
    const TAct twice = [&](TDialog& d) {
        click(2)(d);
        click(2)(d);
    };
    const struct {
        const char* What;
        std::map<std::string, std::string> Stored;
        std::set<std::string> Unreadable;
        TAct Act;
        bool Ok;
        bool Shown[2];  // at the start
        std::vector<std::string> Writes;
    } kCases[] = {
        {"none stored, OK", {}, {}, nothing, true, {false, false}, {}},
        {"both stored on, OK", {{monitors, "1"}, {care, "1"}}, {}, nothing, true, {true, true}, {}},
        {"text and other numbers show off",
         {{monitors, "yes"}, {care, "2"}},
         {},
         nothing,
         true,
         {false, false},
         {}},
        {"both clicked, OK",
         {{care, "1"}},
         {},
         both,
         true,
         {false, true},
         {monitors + "=1", care + "=0"}},
        {"both clicked, Cancel", {{care, "1"}}, {}, both, false, {false, true}, {}},
        {"clicked twice, OK", {}, {}, twice, true, {false, false}, {}},
        {"unreadable, left alone, OK",
         {{monitors, "1"}},
         {monitors},
         nothing,
         true,
         {false, false},
         {}},
        {"unreadable, ticked, OK",
         {{monitors, "0"}},
         {monitors},
         click(2),
         true,
         {false, false},
         {monitors + "=1"}},
    };
    for (const auto& c : kCases) {
        for (const bool made : {true, false}) {
            const std::string what = std::string(c.What) + (made ? ", engine made" : ", no engine");
            TDialog d(made, c.Stored, c.Unreadable);
            EXPECT_EQ(d.View.Boxes[2], c.Shown[0]) << what;
            EXPECT_EQ(d.View.Boxes[3], c.Shown[1]) << what;
            c.Act(d);
            if (made) {
                EXPECT_EQ(EngineValues(*d.Form->Clock()), Stored()) << what;
            }
            c.Ok ? d.Form->BitBtn1Click() : d.Form->BitBtn2Click();
            EXPECT_EQ(d.View.Closes, 1) << what;
            EXPECT_EQ(d.Fake.Keys.Writes, c.Writes) << what;
        }
    }
}

// A switch that cannot be stored: the reason goes up to the application's box and the dialog
// stays open with the user's choice; the next OK stores it.
TEST(SettingsForm, OkWhenASwitchCannotBeStoredKeepsTheDialogOpen) {
    TDialog d(true);
    d.View.Boxes[3] = true;
    d.Form->CheckBox4Click();
    d.Fake.Keys.WriteError = "The key store is read-only.";
    EXPECT_THROW(d.Form->BitBtn1Click(), Exception);
    EXPECT_EQ(d.View.Closes, 0);
    EXPECT_TRUE(d.View.Boxes[3]);
    d.Fake.Keys.WriteError.clear();
    d.Form->BitBtn1Click();
    EXPECT_EQ(d.View.Closes, 1);
    EXPECT_EQ(d.Fake.Keys.Writes, (std::vector<std::string>{std::string(kSwitchGroup) + "|" +
                                                            kScreenCareSwitch + "=1"}));
}

// A chooser opens on the last accepted value; a cancelled one keeps it.
TEST(SettingsForm, ChoosersOpenOnTheLastAcceptedValue) {
    TDialog d(true);
    d.Form->SpeedButton9Click();
    d.View.ColorAnswer = 0x0000FF;
    d.Form->SpeedButton9Click();
    d.View.ColorAnswer.reset();
    d.Form->SpeedButton9Click();
    EXPECT_EQ(d.View.ColorsOpenedOn, (std::vector<TColor>{0x0080FF, 0x0080FF, 0x0000FF}));
}

// Every tick: the preview's frame, the caption of the flag that is down, and the five About
// lines, each centred on the panel.
TEST(SettingsForm, TheTickShowsTheLanguageThatIsDown) {
    for (const bool made : {true, false}) {
        TDialog d(made);
        const std::size_t calls = d.Fake.GL.Calls.size();
        d.Form->Timer1Timer();
        EXPECT_EQ(d.Fake.GL.Calls.size() > calls, made);
        EXPECT_EQ(d.View.Caption, "About Tumbra XE");
        EXPECT_EQ(d.View.Lines[0], "Tumbra XE");
        EXPECT_EQ(d.View.Lefts[0], (337 - 7 * 9) / 2);
        EXPECT_EQ(d.View.Lines[2], kLanguages[0].Credit1);
        d.View.Down = 4;
        d.Form->Timer1Timer();
        EXPECT_EQ(d.View.Caption, "\u00DCber Tumbra XE");
        EXPECT_EQ(d.View.Lines[3], kLanguages[4].Credit2);
        EXPECT_EQ(d.View.Lefts[3],
                  TSettingsForm::CenteredLeft(337, 7 * static_cast<int>(d.View.Lines[3].size())));
    }
}

TEST(SettingsForm, CentringAndPlacing) {
    EXPECT_EQ(TSettingsForm::CenteredLeft(337, 100), 118);
    // Three pixels wider than the panel: truncated toward zero.
    EXPECT_EQ(TSettingsForm::CenteredLeft(337, 340), -1);
    EXPECT_EQ(TSettingsForm::PlaceIn({0, 0, 1024, 768}, 359, 493), (TPoint{332, 137}));
    EXPECT_EQ(TSettingsForm::PlaceIn({100, 30, 800, 570}, 359, 600), (TPoint{320, 30}));
    EXPECT_EQ(TSettingsForm::PlaceIn({100, 30, 300, 570}, 359, 493), (TPoint{100, 68}));
}

// One cue for both toolkits: black on what the eye sees as light, white on what it sees as dark.
TEST(SettingsForm, SwatchCueFollowsTheLightness) {
    const struct {
        TColor Swatch, Cue;
    } kCases[] = {
        {clWhite, clBlack},  {clBlack, clWhite},  {0x00FFFF, clBlack},  // yellow
        {0xFF0000, clWhite},                                            // blue
        {0x00FF00, clBlack},                                            // green
        {0x0000FF, clWhite},                                            // red
        {0x808080, clBlack}, {0x7F7F7F, clWhite},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(TSettingsForm::SwatchCue(c.Swatch), c.Cue) << std::hex << c.Swatch;
    }
}
