#pragma once

#include "clock/Types.h"

class QWidget;

// A modal colour chooser that opens on Color and changes it only when the user accepts.
class TColorChooser {
  public:
    explicit TColorChooser(QWidget* owner) : FOwner(owner) {}

    TColor Color = clBlack;

    // True when the user accepted a colour, which is then in Color.
    bool Execute();

  private:
    QWidget* FOwner;
};
