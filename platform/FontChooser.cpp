#include "FontChooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    explicit TFontPane(QWidget* parent) : QFontDialog(parent) {
        setWindowFlags(Qt::Widget);
        setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        setSizeGripEnabled(false);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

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
    FPane->setCurrentFont(WithStyleName(ToQFont(font)));
    FPane->setVisible(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FColorButton->setIcon(Swatch(FColor));
    FColorButton->setAutoDefault(false);
    connect(FColorButton, &QPushButton::clicked, this, &TFontChooserDialog::ChooseColor);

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
    FPane->setCurrentFont(WithStyleName(font));
}

void TFontChooserDialog::SetSelectedColor(const QColor& color) {
    FColor = color;
    FColorButton->setIcon(Swatch(FColor));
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
