#pragma once

#include <QColor>
#include <QFont>

#include "clock/Types.h"

// Conversions between the clock's plain colour and font values and the toolkit's.

// TColor is 0x00BBGGRR; its top byte is not a colour and is dropped.
QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// Face, style and size; the colour is not part of a toolkit font. A positive Size is taken in
// points, otherwise a negative Height in pixels.
QFont ToQFont(const TFont& font);

// The font's face, style and size taken from a toolkit font and its colour from color; the
// character set and the pitch are kept, since a toolkit font has neither.
void AssignQFont(TFont& font, const QFont& from, const QColor& color);

// The pixel height that goes with a point size on the 96-dots-per-inch screen that the forms
// are laid out for, as a negative height: 12 points are -16.
int HeightForSize(int points);
