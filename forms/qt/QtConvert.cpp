#include "QtConvert.h"

#include <cmath>

QFont ToQFont(const TFont& font) {
    QFont f = StyledFont(font);
    if (font.Size > 0) {
        f.setPointSize(font.Size);
    } else if (font.Height < 0) {
        f.setPixelSize(-font.Height);
    }
    return f;
}

void AssignQFont(TFont& font, const QFont& from, const QColor& color) {
    font.Name = from.family().toStdString();
    // Only the four style bits come from the toolkit; bits 4 to 7 are kept as they were.
    std::uint8_t style = font.Style & 0xF0;
    // A semi-bold face is drawn bold rather than regular: it is the closer of the two.
    if (from.weight() >= QFont::DemiBold) {
        style |= fsBold;
    }
    if (from.italic()) {
        style |= fsItalic;
    }
    if (from.underline()) {
        style |= fsUnderline;
    }
    if (from.strikeOut()) {
        style |= fsStrikeOut;
    }
    font.Style = style;
    if (from.pointSizeF() > 0) {
        font.Size = static_cast<int>(std::lround(from.pointSizeF()));
    } else if (from.pixelSize() > 0) {
        font.Size = static_cast<int>(std::lround(from.pixelSize() * 72.0 / 96.0));
    }
    font.Height = HeightForSize(font.Size);
    font.Color = ToTColor(color);
}

int HeightForSize(int points) {
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}
