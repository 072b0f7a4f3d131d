#include "TumbraU3.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <array>

#include "Pictures.h"
#include "platform/QtConvert.h"
#include "platform/WindowHints.h"

namespace {

struct TLanguage {
    TFlag Flag;
    const char* CaptionPrefix;
    const char* Credit1;  // the authors' profession
    const char* Credit2;  // their field of work
};

// In the order of the buttons, SpeedButton2 to SpeedButton8.
const std::array<TLanguage, 7> kLanguages = {{
    {TFlag::UnitedKingdom, "About ", "Software engineers", "Clocks and computer graphics"},
    {TFlag::Galicia, "Acerca de ", "Enxeñeiros de software", "Reloxos e gráficos por computador"},
    {TFlag::Spain, "Acerca de ", "Ingenieros de software", "Relojes y gráficos por ordenador"},
    {TFlag::France, "Sur ", "Ingénieurs logiciel", "Horloges et infographie"},
    {TFlag::Germany, "\u00DCber ", "Softwareingenieure", "Uhren und Computergrafik"},
    {TFlag::Italy, "Circa ", "Ingegneri del software", "Orologi e computer grafica"},
    {TFlag::Portugal, "Sobre ", "Engenheiros de software", "Relógios e computação gráfica"},
}};

const char* const kAuthorLine = "The Tumbra developers";
const char* const kContactLine = "tumbra@example.org";

QFont PixelFont(const char* family, int pixelHeight, bool bold) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

}  // namespace

TForm3::TForm3(TApplication& app)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)),
      ColorDialog1(this),
      ColorDialog2(this),
      FontDialog1(this),
      FApp(app) {
    // The faces the form is laid out for, where this system has their metric twins.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    setupUi(this);
    setFont(PixelFont("MS Sans Serif", 13, false));

    // What the form description holds beyond the designer's properties.
    setFixedSize(353, 464);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    QToolButton* const languageButtons[] = {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                            SpeedButton6, SpeedButton7, SpeedButton8};
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        QToolButton* button = languageButtons[i];
        const QPixmap picture =
            FlagButtonPicture(kLanguages[i].Flag, button->width() - 4, button->height() - 4);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
    }
    SpeedButton1->setIcon(QIcon(FontButtonPicture()));

    for (QLabel* label : {LinkLabel1, LinkLabel2, LinkLabel3, LinkLabel4, LinkLabel5}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    LinkLabel1->setFont(PixelFont("Times New Roman", 19, true));
    for (QLabel* label : {LinkLabel2, LinkLabel3, LinkLabel4}) {
        label->setFont(PixelFont("Times New Roman", 13, true));
    }
    LinkLabel5->setFont(PixelFont("MS Sans Serif", 13, false));

    SetPanelColor(Panel6, clWhite);
    SetPanelColor(Panel7, clWhite);
    SetPanelColor(Panel5, clBlack);

    Timer1->setInterval(40);
    connect(Timer1, &QTimer::timeout, this, FApp.Handler(this, &TForm3::Timer1Timer));
    // Clicks by the user only: loading the stored state into a box is not a click.
    connect(CheckBox1, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox2Click));
    connect(SpeedButton9, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton9Click));
    connect(SpeedButton10, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton10Click));
    connect(SpeedButton1, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton1Click));
    connect(BitBtn1, &QPushButton::clicked, this, FApp.Handler(this, &TForm3::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, FApp.Handler(this, &TForm3::BitBtn2Click));
    Timer1->start();

    FApp.Guard([this] { FormCreate(); });
}

TForm3::~TForm3() {
    FApp.Guard([this] { FormDestroy(); });
}

void TForm3::Show() {
    show();
}

void TForm3::FormCreate() {
    // The dialog is not shown yet, so the active window is the one the program was started
    // from. While the dialog lives it stands as that window's modal dialog.
    FOwnerWindow = X11Windows::ActiveWindow(this);
    if (FOwnerWindow != 0) {
        FOwnerHandle.reset(QWindow::fromWinId(FOwnerWindow));
        windowHandle()->setTransientParent(FOwnerHandle.get());
        setWindowModality(Qt::WindowModal);
    }

    FClock = std::make_unique<TTumbra>(GLPanel, FApp.Platform());

    CheckBox1->setChecked(FClock->Get24Hour());
    CheckBox2->setChecked(FClock->GetShowSeconds());
    ColorDialog1.Color = FClock->GetFrameColor();
    SetPanelColor(Panel6, ColorDialog1.Color);
    ColorDialog2.Color = FClock->GetBackColor();
    SetPanelColor(Panel7, ColorDialog2.Color);
    FontDialog1.Font.Assign(*FClock->GetFont());
    SetPanelColor(Panel5, ColorDialog2.Color);
    SetSampleFont(*FClock->GetFont());
}

void TForm3::FormShow() {
    // The dialog has no task-bar entry of its own.
    KeepOffTaskBar(windowHandle());
}

void TForm3::FormDestroy() {
    FClock.reset();
    X11Windows::Activate(FOwnerWindow);
}

void TForm3::CheckBox1Click() {
    if (FClock) {
        FClock->Set24Hour(CheckBox1->isChecked());
    }
}

void TForm3::CheckBox2Click() {
    if (FClock) {
        FClock->SetShowSeconds(CheckBox2->isChecked());
    }
}

void TForm3::SpeedButton9Click() {
    if (!ColorDialog1.Execute()) {
        return;
    }
    if (FClock) {
        FClock->SetFrameColor(ColorDialog1.Color);
    }
    SetPanelColor(Panel6, ColorDialog1.Color);
}

void TForm3::SpeedButton10Click() {
    if (!ColorDialog2.Execute()) {
        return;
    }
    if (FClock) {
        FClock->SetBackColor(ColorDialog2.Color);
    }
    SetPanelColor(Panel5, ColorDialog2.Color);
    SetPanelColor(Panel7, ColorDialog2.Color);
}

void TForm3::SpeedButton1Click() {
    if (!FontDialog1.Execute()) {
        return;
    }
    if (FClock) {
        FClock->SetFont(&FontDialog1.Font);
        SetSampleFont(*FClock->GetFont());
    } else {
        SetSampleFont(FontDialog1.Font);
    }
}

void TForm3::BitBtn1Click() {
    // A failed save leaves here before the dialog closes, and the user's choices stay.
    if (FClock) {
        FClock->SaveSettings();
    }
    Close();
}

void TForm3::BitBtn2Click() {
    Close();
}

void TForm3::Timer1Timer() {
    if (FClock) {
        // The engine makes the preview's context current when the tick draws.
        FClock->Render();
    }
    UpdateLanguage();
}

void TForm3::UpdateLanguage() {
    QToolButton* const buttons[] = {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                    SpeedButton6, SpeedButton7, SpeedButton8};
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        if (buttons[i]->isChecked()) {
            const TLanguage& language = kLanguages[i];
            const QString caption =
                QString::fromUtf8(language.CaptionPrefix) + QString::fromStdString(FApp.Title());
            if (windowTitle() != caption) {
                setWindowTitle(caption);
            }
            FCredit1 = QString::fromUtf8(language.Credit1);
            FCredit2 = QString::fromUtf8(language.Credit2);
            break;
        }
    }
    UpdateAbout();
}

void TForm3::UpdateAbout() {
    SetCenteredText(LinkLabel1, QString::fromStdString(FApp.Title()));
    SetCenteredText(LinkLabel2, QString::fromUtf8(kAuthorLine));
    SetCenteredText(LinkLabel3, FCredit1);
    SetCenteredText(LinkLabel4, FCredit2);
    SetCenteredText(LinkLabel5, QString::fromUtf8(kContactLine));
}

void TForm3::SetCenteredText(QLabel* label, const QString& text) {
    // Only a new text reaches the screen: the same text again repaints and resizes nothing.
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
    const int left = CenteredLeft(Panel1->width(), label->width());
    if (label->x() != left) {
        label->move(left, label->y());
    }
}

int TForm3::CenteredLeft(int panelWidth, int labelWidth) {
    // Integer division truncates toward zero, also for a label wider than the panel.
    return (panelWidth - labelWidth) / 2;
}

void TForm3::Close() {
    if (FClosed) {
        return;
    }
    FClosed = true;
    Timer1->stop();
    hide();
    FApp.CloseMainForm();
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && !FShown) {
        FShown = true;
        FApp.Guard([this] { FormShow(); });
    }
}

void TForm3::reject() {
    FApp.Guard([this] { BitBtn2Click(); });
}

void TForm3::SetPanelColor(QWidget* panel, TColor color) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    panel->setPalette(palette);
}

void TForm3::SetSampleFont(const TFont& font) {
    TFont sample;
    sample.Assign(font);
    sample.Size = 12;
    sample.Height = HeightForSize(12);
    Panel5->setFont(ToQFont(sample));
    QPalette palette = Panel5->palette();
    palette.setColor(QPalette::WindowText, ToQColor(sample.Color));
    Panel5->setPalette(palette);
}
