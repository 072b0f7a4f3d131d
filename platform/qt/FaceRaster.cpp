#include "FaceRaster.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

#include "QtTypes.h"

namespace {

QFont BaseFont(const TFont& font) {
    QFont f = StyledFont(font);
    // The faces are textures seen at an angle: plain grey-scale antialiasing, no sub-pixels.
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    return f;
}

int CellOf(QFont f, int pixelSize) {
    f.setPixelSize(pixelSize);
    const QFontMetrics m(f);
    return m.ascent() + m.descent();
}

}  // namespace

TQtFaceRaster::TQtFaceRaster() = default;
TQtFaceRaster::~TQtFaceRaster() = default;

QFont TQtFaceRaster::FontForCell(const TFont& font, int cellHeight) {
    QFont f = BaseFont(font);
    const int h = std::max(cellHeight, 1);
    const int probe = CellOf(f, h);
    int start = probe > 0 ? static_cast<int>(std::lround(double(h) * h / probe)) : h;
    start = std::max(start, 1);
    int best = start;
    int bestError = std::abs(CellOf(f, start) - h);
    for (int d = 1; d <= 3 && bestError != 0; ++d) {
        for (int candidate : {start - d, start + d}) {
            if (candidate < 1) {
                continue;
            }
            const int error = std::abs(CellOf(f, candidate) - h);
            if (error < bestError) {
                best = candidate;
                bestError = error;
            }
        }
    }
    f.setPixelSize(best);
    return f;
}

void TQtFaceRaster::Begin(int size) {
    if (FImage.width() != size || FImage.height() != size) {
        FImage = QImage(size, size, QImage::Format_RGB32);
    }
    FPainter = std::make_unique<QPainter>(&FImage);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

void TQtFaceRaster::FillRect(int left, int top, int right, int bottom, TColor color) {
    FPainter->fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
}

int TQtFaceRaster::SetFont(const TFont& font, int cellHeight) {
    const auto key = std::make_tuple(font.Name, int(font.Style), cellHeight);
    auto it = FFontCache.find(key);
    if (it == FFontCache.end()) {
        QFont f = FontForCell(font, cellHeight);
        const int ascent = QFontMetrics(f).ascent();
        it = FFontCache.emplace(key, std::make_pair(f, ascent)).first;
    }
    FFont = it->second.first;
    FAscent = it->second.second;
    FPainter->setFont(FFont);
    // The font reports back the height it was given.
    return cellHeight;
}

void TQtFaceRaster::TextOut(int x, int y, const std::string& text, TColor color, TTextAlign align) {
    if (text.empty()) {
        return;
    }
    const QString s = QString::fromStdString(text);
    const int width = QFontMetrics(FFont).horizontalAdvance(s);
    const int left = align == TTextAlign::Right ? x - width : x - width / 2;
    FPainter->setPen(ToQColor(color));
    // Integer positions at the baseline; drawText into a rectangle would place glyphs by
    // fractional advances.
    FPainter->drawText(QPoint(left, y + FAscent), s);
}

void TQtFaceRaster::CopyBottomUp(std::uint8_t* pixels) {
    FPainter->end();
    const int size = FImage.height();
    const int width = FImage.width();
    std::uint8_t* out = pixels;
    for (int i = 0; i < size; ++i) {
        const auto* row = reinterpret_cast<const QRgb*>(FImage.constScanLine(size - 1 - i));
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<std::uint8_t>(qRed(row[x]));
            *out++ = static_cast<std::uint8_t>(qGreen(row[x]));
            *out++ = static_cast<std::uint8_t>(qBlue(row[x]));
        }
    }
}

void TQtFaceRaster::End() {
    FPainter.reset();
}
