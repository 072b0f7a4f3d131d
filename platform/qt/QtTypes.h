#pragma once

#include <QColor>
#include <QFont>

#include "clock/Types.h"

// The clock's plain colour and font values in the toolkit's terms, for the faces and the dialog.

// TColor is 0x00BBGGRR; its top byte is not a colour and is dropped.
QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// The font's face and its four style bits; no size, and the colour is not part of a toolkit font.
QFont StyledFont(const TFont& font);
