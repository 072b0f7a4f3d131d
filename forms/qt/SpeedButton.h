#pragma once

#include <QToolButton>

// A flat button of the settings dialog (a language flag, the font button, a swatch's click
// area) that shows a dotted frame while it has the keyboard, whatever the style draws.
class TSpeedButton final : public QToolButton {
  public:
    using QToolButton::QToolButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
