#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <optional>

#include "clock/Types.h"

class QFontDialog;
class QKeyEvent;
class QPushButton;

// The font chooser's window: the toolkit's font pane (face, style, size, underline,
// strike-out) with a colour button beside it, since the toolkit's pane has no colour.
class TFontChooserDialog final : public QDialog {
  public:
    TFontChooserDialog(const TFont& font, QWidget* parent);

    QFont SelectedFont() const;
    QColor SelectedColor() const { return FColor; }
    void SetSelectedFont(const QFont& font);
    void SetSelectedColor(const QColor& color);
    // Opens the colour chooser for the font colour.
    void ChooseColor();
    QPushButton* ColorButton() const { return FColorButton; }
    QFontDialog* Pane() const { return FPane; }

    void done(int result) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FontChanged(const QFont& font);
    void ApplyPending();

    QFontDialog* FPane;
    QPushButton* FColorButton;
    QColor FColor;
    // The face shown and the weight and slant the user has chosen.
    QString FFamily;
    bool FBold = false;
    bool FItalic = false;
    // The font a new face is to show, with the chosen weight and slant, until it is applied.
    std::optional<QFont> FPending;
};

// A modal font chooser that opens on Font, its colour included, and changes it only when the
// user accepts.
class TFontChooser {
  public:
    explicit TFontChooser(QWidget* owner) : FOwner(owner) {}

    TFont Font;

    // True when the user accepted a font, which is then in Font.
    bool Execute();

  private:
    QWidget* FOwner;
};
