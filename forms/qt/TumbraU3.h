#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "clock/Tumbra.h"
#include "forms/SettingsForm.h"
#include "forms/qt/ColorChooser.h"
#include "forms/qt/FontChooser.h"
#include "platform/qt/Application.h"
#include "platform/x11/WindowWatch.h"
#include "platform/x11/X11Windows.h"
#include "ui_TumbraU3.h"

class QLabel;
class QTimer;
class QWindow;

// The settings dialog: a live preview with the About texts over it, the settings controls,
// "OK" and "Cancel". Its components keep the names of its form description (TumbraU3.ui):
//
//   SpeedButton2 ... 8  the language flags above the preview: English, Galician, Spanish,
//                       French, German, Italian, Portuguese; one of them is always down
//   Panel1              the preview: GLPanel draws the clock, LinkLabel1 ... 5 stand over it
//                       (title, author, the two credit lines, contact)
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
class TForm3 final : public QDialog, public TForm, public Ui::Form3, private ISettingsView {
  public:
    explicit TForm3(TApplication& app);
    ~TForm3() override;
    TForm3(const TForm3&) = delete;
    TForm3& operator=(const TForm3&) = delete;

    void Show() override;

    // Event handlers, bound in the constructor; each runs through the application's Guard. The
    // settings form does their work, the same on every toolkit.
    void FormCreate();
    void FormShow();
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

    // Sets a label's text and centres it on the preview panel.
    void SetCenteredText(QLabel* label, const QString& text);
    // The left edge that centres a label on a panel; negative when the label is wider.
    static int CenteredLeft(int panelWidth, int labelWidth);

    // Closes the dialog; closing the main window ends the program.
    void Close() override;

    QTimer* Timer1;
    TColorChooser ColorDialog1;
    TColorChooser ColorDialog2;
    TFontChooser FontDialog1;

    // Read access for tests.
    TTumbra* Clock() const { return FForm->Clock(); }
    const TSettingsForm& Settings() const { return *FForm; }
    X11Windows::TWindowId OwnerWindow() const { return FOwnerWindow; }
    bool Closed() const { return FClosed; }

  protected:
    void showEvent(QShowEvent* event) override;
    // Escape and the close box: the same as "Cancel".
    void reject() override;

  private:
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
    std::unique_ptr<TTumbra> MakeEngine() override;
    IKeyStore& KeyStore() override;

    QCheckBox* Box(TCheck box) const;
    QLabel* AboutLabel(int line) const;
    void SetPanelColor(QWidget* panel, TColor color);

    TApplication& FApp;
    X11Windows::TWindowId FOwnerWindow = 0;
    // The preview's panel when the display has no OpenGL: kept out of the window. It outlives
    // the engine drawn on it.
    std::unique_ptr<QWidget> FDetachedPanel;
    // The dialog's behaviour, and the preview's engine in it.
    std::unique_ptr<TSettingsForm> FForm;

    // Stands for the owner window so that the dialog can be its transient.
    std::unique_ptr<QWindow> FOwnerHandle;
    bool FShown = false;
    bool FClosed = false;
    // False on a display whose windows the toolkit cannot paint (fewer than 15 bits a pixel):
    // the dialog then stays hidden and only the set-up's error box shows.
    bool FPaintable = true;
    std::unique_ptr<TWindowWatch> FWindowWatch;
};
