#pragma once

#include <memory>
#include <string>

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

// The dialog's check boxes: "Format 24 h" and "Show seconds" in the row under the preview, and
// the program's switches "Clock on every monitor" and "Shift slowly against burn-in" in the row
// under the colours.
enum class TCheck { Format24, ShowSeconds, EveryMonitor, ScreenCare };
// The colour swatches: the frame's, and the background's, which the font sample shares.
enum class TSwatch { Frame, Back };

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};
struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// What the settings form needs of a toolkit's dialog. Setting a text or a colour to the one
// shown changes nothing on the screen: the toolkit's side sees to that.
class ISettingsView {
  public:
    virtual ~ISettingsView() = default;

    virtual bool Checked(TCheck box) const = 0;
    // Loads a box's state; that is no click.
    virtual void SetChecked(TCheck box, bool on) = 0;
    // The modal choosers, opened on the given value. True when the user accepted, the choice
    // then in the argument; a cancelled chooser leaves it.
    virtual bool ChooseColor(TSwatch swatch, TColor& color) = 0;
    virtual bool ChooseFont(TFont& font) = 0;
    // A swatch's colour; the background swatch's is the sample's too. The cue is the colour
    // that stands out on it (the keyboard focus, the pointer over it).
    virtual void SetSwatchColor(TSwatch swatch, TColor color, TColor cue) = 0;
    // The sample "Tumbra" in this font, at its Size in points (12), whatever its Height says.
    virtual void SetSampleFont(const TFont& font) = 0;
    // The language flag that is down: 0 for the first.
    virtual int DownFlag() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // An About line's text (0 the title ... 4 the contact line); returns the line's width,
    // which follows its text.
    virtual int SetAboutText(int line, const std::string& text) = 0;
    virtual void SetAboutLeft(int line, int left) = 0;
    // The width of the preview panel the About lines stand on.
    virtual int AboutWidth() const = 0;
    virtual void Close() = 0;
    // A new engine on the preview panel; throws Exception when the settings cannot be loaded.
    virtual std::unique_ptr<TTumbra> MakeEngine() = 0;
    // The key store that holds the program's switches.
    virtual IKeyStore& KeyStore() = 0;
};

// The settings dialog's behaviour, the same on every toolkit: what each handler does to the
// engine and what the controls then show. Every change goes to the engine at once; OK saves
// what the engine holds. When no engine could be made at the start (the settings could not be
// loaded), the controls show the defaults, and OK makes the engine then and puts over the stored
// settings only what the user changed. The program's switches are not the engine's: the dialog
// reads them from the key store when it opens, and OK stores those the user changed, so that a
// switch that could not be read is never written over with a value the user did not choose.
class TSettingsForm {
  public:
    // Shows the defaults: what stays shown when no engine can be made.
    TSettingsForm(ISettingsView& view, std::string title);

    // Makes the engine and shows its settings; throws when they cannot be loaded.
    void FormCreate();
    void FormDestroy();
    void CheckBox1Click();
    void CheckBox2Click();
    // "Clock on every monitor" and "Shift slowly against burn-in": stored by OK alone; the
    // preview stays as it is.
    void CheckBox3Click();
    void CheckBox4Click();
    // The frame swatch, the background swatch, the font button.
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton1Click();
    // OK: saves the settings and the switches the user changed, and closes; a failed save
    // throws and the dialog stays.
    void BitBtn1Click();
    // Cancel: closes, saving nothing.
    void BitBtn2Click();
    // One preview frame, then the caption and the About lines of the language that is down.
    void Timer1Timer();

    TTumbra* Clock() const { return FClock.get(); }
    // The values the choosers open on: the last accepted choice.
    TColor FrameChoice() const { return FShown.Settings.FrameColor; }
    TColor BackChoice() const { return FShown.Settings.BackColor; }
    const TFont& FontChoice() const { return FShown.Font; }

    // The left edge that centres a line on a panel; negative when the line is wider. Integer
    // division truncates toward zero.
    static int CenteredLeft(int panelWidth, int lineWidth);
    // Where a window of the given size goes in a screen's work area: in its middle, or, along a
    // side where it does not fit, at the area's edge, so that its top-left corner is always on
    // the area.
    static TPoint PlaceIn(const TRect& area, int width, int height);
    // The colour that stands out on a swatch: black on a light colour, white on a dark one, by
    // the colour's luma (ITU-R BT.601), so that yellow, light as the eye sees it, takes black.
    static TColor SwatchCue(TColor swatch);

    // A switch's key in the key store (kSwitchGroup), for the box that shows it.
    static const char* SwitchKey(TCheck box);

  private:
    // One of the program's switches: what its box showed when the dialog opened (off when it
    // could not be read) and what it shows now.
    struct TSwitch {
        TCheck Box;
        bool Opened = false;
        bool Shown = false;
    };

    void Show(const TDialogValues& values);
    void LoadSwitches();
    void StoreSwitches();
    void ShowSwatch(TSwatch swatch);
    void SetCenteredText(int line, const std::string& text);

    ISettingsView& FView;
    std::string FTitle;
    std::unique_ptr<TTumbra> FClock;
    // What the controls showed when the dialog opened, and what they show now (the choosers'
    // values among it).
    TDialogValues FOpened = DefaultDialogValues();
    TDialogValues FShown = FOpened;
    std::string FCredit1;
    std::string FCredit2;
    TSwitch FSwitches[2] = {{TCheck::EveryMonitor}, {TCheck::ScreenCare}};
};
