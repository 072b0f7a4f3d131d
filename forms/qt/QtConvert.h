#pragma once

#include "platform/qt/QtTypes.h"

// The dialog's font conversions, over the colour and style ones the faces share.

// Face, style and size; the colour is not part of a toolkit font. A positive Size is taken in
// points, otherwise a negative Height in pixels.
QFont ToQFont(const TFont& font);

// The font's face, style and size taken from a toolkit font and its colour from color; the
// character set and the pitch are kept, since a toolkit font has neither.
void AssignQFont(TFont& font, const QFont& from, const QColor& color);

// The pixel height that goes with a point size on the 96-dots-per-inch screen that the forms
// are laid out for, as a negative height: 12 points are -16.
int HeightForSize(int points);
