#include "FontChooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "QtConvert.h"

namespace {

// The toolkit's font dialog used as a pane inside another dialog. Enter and Escape go on to
// the outer dialog; as a dialog of its own the pane would close itself on Escape.
class TFontPane final : public QFontDialog {
  public:
    explicit TFontPane(QDialog* outer) : QFontDialog(outer), FOuter(outer) {
        setWindowFlags(Qt::Widget);
        setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        setSizeGripEnabled(false);
    }

    // The pane finishes itself on Enter in its face and style lists: that finishes the outer
    // dialog instead, and the pane stays as it is.
    void done(int result) override {
        if (result == QDialog::Accepted) {
            FOuter->accept();
        } else {
            FOuter->reject();
        }
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }

  private:
    QDialog* FOuter;
};

bool IsBold(const QFont& font) {
    return font.weight() >= QFont::DemiBold;
}

// The face's own name for the style that draws the font: the pane looks styles up by name, and
// a generic name that the face does not list ("Normal" where it says "Book") would select the
// face's first style, perhaps an oblique one.
QFont WithStyleName(QFont font) {
    const QString family = font.family();
    const int wanted = font.bold() ? QFont::Bold : QFont::Normal;
    QString best;
    int bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != font.italic() ||
            (QFontDatabase::weight(family, style) >= QFont::DemiBold) != font.bold()) {
            continue;
        }
        // The closest weight, then the plainest name ("Bold" before "Condensed Bold").
        const int score = std::abs(QFontDatabase::weight(family, style) - wanted) * 100 +
                          static_cast<int>(style.size());
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    if (!best.isEmpty()) {
        font.setStyleName(best);
    }
    return font;
}

QIcon Swatch(const QColor& color) {
    QPixmap picture(24, 14);
    picture.fill(color);
    return QIcon(picture);
}

}  // namespace

TFontChooserDialog::TFontChooserDialog(const TFont& font, QWidget* parent)
    : QDialog(parent),
      FPane(new TFontPane(this)),
      FColorButton(new QPushButton(tr("Color..."))),
      FColor(ToQColor(font.Color)) {
    setWindowTitle(tr("Font"));
    SetSelectedFont(ToQFont(font));
    FPane->setVisible(true);
    connect(FPane, &QFontDialog::currentFontChanged, this, &TFontChooserDialog::FontChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FColorButton->setAutoDefault(false);
    connect(FColorButton, &QPushButton::clicked, this, &TFontChooserDialog::ChooseColor);
    SetSelectedColor(FColor);

    auto* row = new QHBoxLayout;
    row->addWidget(FColorButton);
    row->addStretch(1);
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPane);
    layout->addLayout(row);
}

QFont TFontChooserDialog::SelectedFont() const {
    return FPane->currentFont();
}

void TFontChooserDialog::SetSelectedFont(const QFont& font) {
    FFamily = font.family();
    FBold = IsBold(font);
    FItalic = font.italic();
    FPane->setCurrentFont(WithStyleName(font));
}

void TFontChooserDialog::SetSelectedColor(const QColor& color) {
    FColor = color;
    FColorButton->setIcon(Swatch(FColor));
    // The pane's sample shows the text in the chosen colour.
    if (auto* sample = FPane->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
        QPalette palette = sample->palette();
        palette.setColor(QPalette::Text, FColor);
        sample->setPalette(palette);
    }
}

void TFontChooserDialog::FontChanged(const QFont& font) {
    if (font.family() == FFamily) {
        // A style, a size or an effect chosen on the same face.
        FBold = IsBold(font);
        FItalic = font.italic();
        return;
    }
    // A new face keeps the chosen weight and slant, whatever the face calls its styles: left
    // to itself the pane keeps a style only by its name, and takes the face's first style or
    // some other one when the new face has no style of that name.
    FFamily = font.family();
    if (IsBold(font) == FBold && font.italic() == FItalic) {
        return;
    }
    QFont kept = font;
    kept.setStyleName(QString());
    kept.setWeight(FBold ? QFont::Bold : QFont::Normal);
    kept.setItalic(FItalic);
    // After the pane's list has finished its own change, or when the chooser closes first.
    FPending = kept;
    QMetaObject::invokeMethod(this, &TFontChooserDialog::ApplyPending, Qt::QueuedConnection);
}

void TFontChooserDialog::ApplyPending() {
    if (!FPending) {
        return;
    }
    const QFont kept = *FPending;
    FPending.reset();
    if (FPane->currentFont().family() == kept.family()) {
        SetSelectedFont(kept);
    }
}

void TFontChooserDialog::done(int result) {
    ApplyPending();
    QDialog::done(result);
}

void TFontChooserDialog::keyPressEvent(QKeyEvent* event) {
    // Enter accepts the chooser wherever the focused control leaves it unused: in the pane's
    // lists, its size field, its check boxes.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFontChooserDialog::ChooseColor() {
    QColorDialog dialog(FColor, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(tr("Font color"));
    if (dialog.exec() == QDialog::Accepted) {
        SetSelectedColor(dialog.selectedColor());
    }
}

bool TFontChooser::Execute() {
    TFontChooserDialog dialog(Font, FOwner);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    AssignQFont(Font, dialog.SelectedFont(), dialog.SelectedColor());
    return true;
}
