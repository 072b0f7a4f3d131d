#pragma once

#include "platform/win32/Win32.h"

#include <array>
#include <memory>
#include <string>

#include "clock/Tumbra.h"
#include "forms/SettingsForm.h"
#include "forms/win32/Choosers.h"
#include "platform/win32/Application.h"
#include "platform/win32/GLPanel.h"

// The settings dialog: a live preview with the About texts over it, the settings controls,
// "OK" and "Cancel". A dialog of the system's dialog manager, so that Tab, Enter ("OK") and
// Escape ("Cancel") work as in every Windows dialog; its controls are laid out in pixels of a
// 96 dpi screen and scaled with the monitor's DPI. The controls keep the names of the form
// they stand for:
//
//   SpeedButton2 ... 8  the language flags above the preview: English, Galician, Spanish,
//                       French, German, Italian, Portuguese; one of them is always down
//   Panel1              the preview: the engine draws on GLPanel, LinkLabel1 ... 5 stand over
//                       it (title, author, the two credit lines, contact)
//   Panel2              the check-box row: CheckBox1 "Format 24 h", CheckBox2 "Show seconds"
//   Panel3              the colour and font rows:
//     Label1, Panel6    "Frame color:" and its swatch; SpeedButton9 covers the swatch and
//                       opens ColorDialog1
//     Label2, Panel7    "Background color:" and its swatch; SpeedButton10 covers the swatch
//                       and opens ColorDialog2
//     Panel4            frames the font button SpeedButton1, which opens FontDialog1
//     Panel5            the font sample "Tumbra": the digit font at 12 points on the
//                       background colour
//   BitBtn1, BitBtn2    "OK" (saves and closes) and "Cancel"
//   Panel8              the program's switches, under everything else: CheckBox3 "Clock on
//                       every monitor", CheckBox4 "Shift slowly against burn-in"
//   Timer1              the 40 ms tick of the preview and the About texts
class TForm3 final : public TForm, private ISettingsView {
  public:
    explicit TForm3(TApplication& app);
    ~TForm3() override;
    TForm3(const TForm3&) = delete;
    TForm3& operator=(const TForm3&) = delete;

    // Shows the dialog, modal, and returns when it has closed, the application's loop then
    // ending.
    void Show() override;
    // The window that asked for the settings (null for none): disabled while the dialog lives,
    // then enabled and brought to the front. Set before the dialog shows.
    void SetOwnerWindow(HWND owner) { FOwnerWindow = owner; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // The event handlers; the settings form does their work, the same on every toolkit.
    void FormCreate();
    void FormDestroy();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Timer1Timer();

    // What the settings form sees of the dialog.
    bool Checked(TCheck box) const override;
    void SetChecked(TCheck box, bool on) override;
    bool ChooseColor(TSwatch swatch, TColor& color) override;
    bool ChooseFont(TFont& font) override;
    void SetSwatchColor(TSwatch swatch, TColor color, TColor cue) override;
    void SetSampleFont(const TFont& font) override;
    int DownFlag() const override;
    void SetCaption(const std::string& caption) override;
    int SetAboutText(int line, const std::string& text) override;
    void SetAboutLeft(int line, int left) override;
    int AboutWidth() const override;
    void Close() override { EndDialog(FWindow, 0); }
    std::unique_ptr<TTumbra> MakeEngine() override;
    IKeyStore& KeyStore() override;
    HWND Box(TCheck box) const;

    void CreateControls();
    void Layout();
    void MakeFonts();
    void DrawItem(const DRAWITEMSTRUCT& item);
    void SetPanelColor(HWND panel, TColor color);
    int Scaled(int pixels) const;

    TApplication& FApp;

    HWND FWindow = nullptr;
    HWND FOwnerWindow = nullptr;
    // The preview's OpenGL surface on GLPanel.
    TWin32GLPanel FPanel;
    // The dialog's behaviour, and the preview's engine in it; made with the controls.
    std::unique_ptr<TSettingsForm> FForm;
    // The colours that stand out on the two swatches.
    COLORREF FCues[2] = {0, 0};
    int FLanguage = 0;
    UINT FDpi = 96;

    std::array<HWND, 7> FLanguageButtons{};
    HWND Panel1 = nullptr, Panel2 = nullptr, Panel3 = nullptr, Panel4 = nullptr, Panel5 = nullptr,
         Panel6 = nullptr, Panel7 = nullptr, Panel8 = nullptr;
    HWND GLPanel = nullptr;
    std::array<HWND, 5> FLinkLabels{};
    HWND CheckBox1 = nullptr, CheckBox2 = nullptr, CheckBox3 = nullptr, CheckBox4 = nullptr;
    HWND Label1 = nullptr, Label2 = nullptr;
    HWND SpeedButton1 = nullptr, SpeedButton9 = nullptr, SpeedButton10 = nullptr;
    HWND BitBtn1 = nullptr, BitBtn2 = nullptr;

    TColorChooser ColorDialog1;
    TColorChooser ColorDialog2;
    TFontChooser FontDialog1;

    // The dialog's own fonts at the present DPI.
    HFONT FFormFont = nullptr;
    HFONT FTitleFont = nullptr;
    HFONT FLineFont = nullptr;
    HFONT FSampleFont = nullptr;
    TFont FSample;
};
