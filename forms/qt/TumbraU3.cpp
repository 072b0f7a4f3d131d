#include "TumbraU3.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "Pictures.h"
#include "clock/About.h"
#include "clock/Face.h"
#include "forms/Layout.h"
#include "forms/qt/QtConvert.h"
#include "platform/x11/WindowHints.h"
#include "platform/x11/X11.h"

namespace {

// The flags of the language buttons, in the order of the languages.
const std::array<TFlag, kLanguages.size()> kFlags = {
    TFlag::UnitedKingdom, TFlag::Galicia, TFlag::Spain,   TFlag::France,
    TFlag::Germany,       TFlag::Italy,   TFlag::Portugal};

QFont PixelFont(const char* family, int pixelHeight, bool bold) {
    QFont font{QString::fromLatin1(family)};
    // Where neither the face nor a listed substitute is found, one of the same kind.
    font.setStyleHint(std::strstr(family, "Sans") != nullptr ? QFont::SansSerif : QFont::Serif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// White lettering over a picture that may be white itself: a thin dark outline keeps every
// letter legible, on the drums' white digits as on the black background.
class TOutline final : public QGraphicsEffect {
  public:
    explicit TOutline(QObject* parent) : QGraphicsEffect(parent) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.adjusted(-1, -1, 1, 1);
    }

  protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap text = sourcePixmap(Qt::DeviceCoordinates, &offset,
                                          QGraphicsEffect::PadToEffectiveBoundingRect);
        if (text.isNull()) {
            return;
        }
        // The letters' shape in the outline's colour ...
        QPixmap outline(text.size());
        outline.setDevicePixelRatio(text.devicePixelRatio());
        outline.fill(Qt::transparent);
        {
            QPainter p(&outline);
            p.drawPixmap(0, 0, text);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(outline.rect(), QColor(0x10, 0x10, 0x10));
        }
        // ... one pixel out in every direction, and the letters over it.
        const QTransform saved = painter->worldTransform();
        painter->setWorldTransform(QTransform());
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) {
                    painter->drawPixmap(offset + QPoint(dx, dy), outline);
                }
            }
        }
        painter->drawPixmap(offset, text);
        painter->setWorldTransform(saved);
    }
};

// Gives controls that stand together the room their texts need in the face this system
// really has: each wider toward the next control, at most its room in pixels, and all at one
// smaller size where even that is too little for one of them. The form is laid out for faces
// that may be missing.
void FitTexts(std::initializer_list<std::pair<QWidget*, int>> controls) {
    const auto tooWide = [&] {
        for (const auto& [control, room] : controls) {
            if (control->sizeHint().width() > room) {
                return true;
            }
        }
        return false;
    };
    QFont font = controls.begin()->first->font();
    while (tooWide() && font.pixelSize() > 9) {
        font.setPixelSize(font.pixelSize() - 1);
        for (const auto& [control, room] : controls) {
            control->setFont(font);
        }
    }
    for (const auto& [control, room] : controls) {
        const int width = std::max(control->width(), std::min(control->sizeHint().width(), room));
        const int grow = std::max(0, control->fontMetrics().height() - control->height());
        // Taller text stays level with what stands beside it.
        control->setGeometry(control->x(), control->y() - grow / 2, width,
                             control->height() + grow);
    }
}

// A swatch's click area: transparent, so that the swatch shows its colour also under the
// pointer and with the focus, with a thin line in the cue's colour.
void SetSwatchButtonCue(QToolButton* button, const QColor& cue) {
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; }"
                       "QToolButton:hover, QToolButton:focus { border: 1px dashed %1; }")
            .arg(cue.name()));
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
    // The faces the form is laid out for: their metric twins where this system has them,
    // otherwise a face of the same kind.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                QStringLiteral("DejaVu Serif")});
    setupUi(this);
    if (!TGLWidgetPanel::DisplayHasGL()) {
        // Without OpenGL the preview's panel stays out of the window, which then shows like any
        // other; the engine's first tick finds no surface on it and says so.
        GLPanel->hide();
        GLPanel->setParent(nullptr);
        FDetachedPanel.reset(GLPanel);
    }
    setFont(PixelFont("MS Sans Serif", 13, false));

    // What the form description holds beyond the designer's properties.
    setFixedSize(kForm3ClientWidth, kForm3ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const TPoint at = TSettingsForm::PlaceIn({area.x(), area.y(), area.width(), area.height()},
                                                 frameGeometry().width(), frameGeometry().height());
        move(at.X, at.Y);
    }
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    QToolButton* const languageButtons[] = {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                            SpeedButton6, SpeedButton7, SpeedButton8};
    // One flag is down at any time. The flags keep it so themselves: in a button group Tab
    // would stop on the flag that is down only, and the keyboard reaches every flag.
    for (QToolButton* button : languageButtons) {
        connect(button, &QToolButton::clicked, this, [button, languageButtons] {
            for (QToolButton* other : languageButtons) {
                other->setChecked(other == button);
            }
        });
    }
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        QToolButton* button = languageButtons[i];
        const QPixmap picture =
            FlagButtonPicture(kFlags[i], button->width() - 4, button->height() - 4);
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
    for (QLabel* label : {LinkLabel1, LinkLabel2, LinkLabel3, LinkLabel4, LinkLabel5}) {
        label->setGraphicsEffect(new TOutline(label));
    }

    FitTexts({{Label1, Panel6->x() - 4 - Label1->x()}, {Label2, Panel7->x() - 4 - Label2->x()}});
    FitTexts({{CheckBox1, CheckBox2->x() - 4 - CheckBox1->x()},
              {CheckBox2, Panel2->width() - 4 - CheckBox2->x()}});
    FitTexts({{CheckBox3, CheckBox4->x() - 2 - CheckBox3->x()},
              {CheckBox4, Panel8->width() - 2 - CheckBox4->x()}});

    // The program's icon, for this window and for every box and chooser it opens.
    QApplication::setWindowIcon(TumbraIcon());
    setWindowIcon(TumbraIcon());

    // What the dialog shows when the stored settings cannot be loaded: the defaults.
    FForm = std::make_unique<TSettingsForm>(static_cast<ISettingsView&>(*this), FApp.Title());

    Timer1->setInterval(kTickMs);
    connect(Timer1, &QTimer::timeout, this, FApp.Handler(this, &TForm3::Timer1Timer));
    // Clicks by the user only: loading the stored state into a box is not a click.
    connect(CheckBox1, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox1Click));
    connect(CheckBox2, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox2Click));
    connect(CheckBox3, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox3Click));
    connect(CheckBox4, &QCheckBox::clicked, this, FApp.Handler(this, &TForm3::CheckBox4Click));
    connect(SpeedButton9, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton9Click));
    connect(SpeedButton10, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton10Click));
    connect(SpeedButton1, &QToolButton::clicked, this,
            FApp.Handler(this, &TForm3::SpeedButton1Click));
    connect(BitBtn1, &QPushButton::clicked, this, FApp.Handler(this, &TForm3::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, FApp.Handler(this, &TForm3::BitBtn2Click));
    Timer1->start();
    // The keyboard starts on "OK", the first control of the tab order; the toolkit would
    // otherwise start on the first control it made.
    BitBtn1->setFocus();

    FApp.Guard([this] { FormCreate(); });

    // Another client may destroy the dialog's window (a window manager's kill): the dialog then
    // closes at once, saving nothing.
    FWindowWatch = std::make_unique<TWindowWatch>([this] { Close(); });
    winId();
    FWindowWatch->Watch(*windowHandle());
    // A repaint of this form on a palette display ends in a crash.
    FPaintable = !X11::TooFewColours(static_cast<X11::TWindowId>(winId()));
}

TForm3::~TForm3() {
    FWindowWatch.reset();
    FApp.Guard([this] { FormDestroy(); });
}

void TForm3::Show() {
    // On a display it cannot be painted on, the engine's first tick shows why and ends.
    if (FPaintable) {
        show();
    }
}

void TForm3::FormCreate() {
    // The dialog is not shown yet, so the active window is the one the program was started
    // from, if the process that started it made it (its terminal, a host's settings window).
    // While the dialog lives it stands as that window's modal dialog; any other program's
    // window is left alone, and the dialog then stands on its own.
    FOwnerWindow = X11Windows::ActiveWindowOfAncestor(this);
    if (FOwnerWindow != 0) {
        FOwnerHandle.reset(QWindow::fromWinId(FOwnerWindow));
        windowHandle()->setTransientParent(FOwnerHandle.get());
        setWindowModality(Qt::WindowModal);
    }

    FForm->FormCreate();
}

void TForm3::FormShow() {
    // The dialog has no task-bar entry of its own.
    KeepOffTaskBar(windowHandle());
}

void TForm3::FormDestroy() {
    FForm->FormDestroy();
    X11Windows::Activate(FOwnerWindow);
}

void TForm3::CheckBox1Click() {
    FForm->CheckBox1Click();
}
void TForm3::CheckBox2Click() {
    FForm->CheckBox2Click();
}
void TForm3::CheckBox3Click() {
    FForm->CheckBox3Click();
}
void TForm3::CheckBox4Click() {
    FForm->CheckBox4Click();
}
void TForm3::SpeedButton9Click() {
    FForm->SpeedButton9Click();
}
void TForm3::SpeedButton10Click() {
    FForm->SpeedButton10Click();
}
void TForm3::SpeedButton1Click() {
    FForm->SpeedButton1Click();
}
void TForm3::BitBtn1Click() {
    FForm->BitBtn1Click();
}
void TForm3::BitBtn2Click() {
    FForm->BitBtn2Click();
}
void TForm3::Timer1Timer() {
    FForm->Timer1Timer();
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
    return TSettingsForm::CenteredLeft(panelWidth, labelWidth);
}

QCheckBox* TForm3::Box(TCheck box) const {
    switch (box) {
        case TCheck::Format24:
            return CheckBox1;
        case TCheck::ShowSeconds:
            return CheckBox2;
        case TCheck::EveryMonitor:
            return CheckBox3;
        case TCheck::ScreenCare:
            return CheckBox4;
    }
    return CheckBox1;
}

bool TForm3::Checked(TCheck box) const {
    return Box(box)->isChecked();
}

void TForm3::SetChecked(TCheck box, bool on) {
    Box(box)->setChecked(on);
}

bool TForm3::ChooseColor(TSwatch swatch, TColor& color) {
    TColorChooser& chooser = swatch == TSwatch::Frame ? ColorDialog1 : ColorDialog2;
    chooser.Color = color;
    if (!chooser.Execute()) {
        return false;
    }
    color = chooser.Color;
    return true;
}

bool TForm3::ChooseFont(TFont& font) {
    FontDialog1.Font.Assign(font);
    if (!FontDialog1.Execute()) {
        return false;
    }
    font.Assign(FontDialog1.Font);
    return true;
}

void TForm3::SetSwatchColor(TSwatch swatch, TColor color, TColor cue) {
    QWidget* panel = swatch == TSwatch::Frame ? Panel6 : Panel7;
    SetPanelColor(panel, color);
    SetSwatchButtonCue(swatch == TSwatch::Frame ? SpeedButton9 : SpeedButton10, ToQColor(cue));
    if (swatch == TSwatch::Back) {
        SetPanelColor(Panel5, color);
    }
}

void TForm3::SetSampleFont(const TFont& font) {
    TFont sample;
    sample.Assign(font);
    sample.Height = HeightForSize(sample.Size);
    Panel5->setFont(ToQFont(sample));
    QPalette palette = Panel5->palette();
    palette.setColor(QPalette::WindowText, ToQColor(sample.Color));
    Panel5->setPalette(palette);
}

int TForm3::DownFlag() const {
    const QToolButton* const buttons[] = {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                          SpeedButton6, SpeedButton7, SpeedButton8};
    for (int i = 0; i < static_cast<int>(std::size(buttons)); ++i) {
        if (buttons[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

void TForm3::SetCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (windowTitle() != text) {
        setWindowTitle(text);
    }
}

QLabel* TForm3::AboutLabel(int line) const {
    QLabel* const labels[] = {LinkLabel1, LinkLabel2, LinkLabel3, LinkLabel4, LinkLabel5};
    return labels[line];
}

int TForm3::SetAboutText(int line, const std::string& text) {
    QLabel* label = AboutLabel(line);
    const QString shown = QString::fromStdString(text);
    // Only a new text reaches the screen: the same text again repaints and resizes nothing.
    if (label->text() != shown) {
        label->setText(shown);
        label->adjustSize();
    }
    return label->width();
}

void TForm3::SetAboutLeft(int line, int left) {
    QLabel* label = AboutLabel(line);
    if (label->x() != left) {
        label->move(left, label->y());
    }
}

int TForm3::AboutWidth() const {
    return Panel1->width();
}

std::unique_ptr<TTumbra> TForm3::MakeEngine() {
    return std::make_unique<TTumbra>(GLPanel, FApp.Platform());
}

IKeyStore& TForm3::KeyStore() {
    return *FApp.Platform().Keys;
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
