#include "Pictures.h"

#include "forms/Flags.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Design pixels to device pixels.
class TScaled {
  public:
    TScaled(HDC dc, int left, int top, double scale)
        : FDC(dc), FLeft(left), FTop(top), FScale(scale) {}

    int X(double x) const { return FLeft + static_cast<int>(std::lround(x * FScale)); }
    int Y(double y) const { return FTop + static_cast<int>(std::lround(y * FScale)); }

    void Fill(double left, double top, double right, double bottom, COLORREF color) const {
        const RECT rect{X(left), Y(top), X(right), Y(bottom)};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(FDC, &rect, brush);
        DeleteObject(brush);
    }

    void Polygon(std::initializer_list<std::pair<double, double>> points, COLORREF color) const {
        POINT device[8];
        int count = 0;
        for (const auto& [x, y] : points) {
            device[count++] = POINT{X(x), Y(y)};
        }
        HBRUSH brush = CreateSolidBrush(color);
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldBrush = SelectObject(FDC, brush);
        HGDIOBJ oldPen = SelectObject(FDC, pen);
        ::Polygon(FDC, device, count);
        SelectObject(FDC, oldBrush);
        SelectObject(FDC, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }

    // A straight band of the given width between two points.
    void Band(double x0, double y0, double x1, double y1, double width, COLORREF color) const {
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double nx = -(y1 - y0) / length * width / 2;
        const double ny = (x1 - x0) / length * width / 2;
        Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}},
                color);
    }

    HDC DC() const { return FDC; }
    double Scale() const { return FScale; }

  private:
    HDC FDC;
    int FLeft, FTop;
    double FScale;
};

void DrawShape(const TScaled& s, const TFlagShape& shape) {
    const auto& v = shape.V;
    const COLORREF color = shape.Color & 0x00FFFFFF;
    switch (shape.Kind) {
        case TFlagShape::Rect:
            s.Fill(v[0], v[1], v[2], v[3], color);
            break;
        case TFlagShape::Polygon:
            s.Polygon({{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}}, color);
            break;
        case TFlagShape::Band:
            s.Band(v[0], v[1], v[2], v[3], v[4], color);
            break;
        case TFlagShape::Ring: {
            HPEN pen = CreatePen(
                PS_SOLID, std::max(1, static_cast<int>(std::lround(v[3] * s.Scale()))), color);
            HGDIOBJ oldPen = SelectObject(s.DC(), pen);
            HGDIOBJ oldBrush = SelectObject(s.DC(), GetStockObject(NULL_BRUSH));
            Ellipse(s.DC(), s.X(v[0] - v[2]), s.Y(v[1] - v[2]), s.X(v[0] + v[2]), s.Y(v[1] + v[2]));
            SelectObject(s.DC(), oldPen);
            SelectObject(s.DC(), oldBrush);
            DeleteObject(pen);
            break;
        }
    }
}

}  // namespace

int FlagHeight(int language) {
    return kFlagPictures[static_cast<std::size_t>(language)].Height;
}

void DrawFlag(HDC dc, int language, int left, int top, double scale) {
    const TScaled s(dc, left, top, scale);
    const TFlagPicture& flag = kFlagPictures[static_cast<std::size_t>(language)];
    // Shapes drawn past the flag's edge stay inside it.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, s.X(0), s.Y(0), s.X(flag.Width), s.Y(flag.Height));
    for (const TFlagShape& shape : flag.Shapes) {
        DrawShape(s, shape);
    }
    RestoreDC(dc, saved);
    const RECT edge{s.X(0), s.Y(0), s.X(flag.Width), s.Y(flag.Height)};
    HBRUSH grey = CreateSolidBrush(kFlagEdge);
    FrameRect(dc, &edge, grey);
    DeleteObject(grey);
}

void DrawFontPicture(HDC dc, int left, int top, double scale) {
    const TScaled s(dc, left, top, scale);
    const auto letterT = [&s](double x, double y, COLORREF color) {
        s.Fill(x, y, x + 11, y + 3, color);
        s.Fill(x + 4, y + 3, x + 7, y + 12, color);
    };
    letterT(0, 0, RGB(0x80, 0x80, 0x80));
    letterT(5, 3, RGB(0, 0, 0));
}

void DrawOkPicture(HDC dc, int left, int top, double scale) {
    const TScaled s(dc, left, top, scale);
    const COLORREF green = RGB(0x00, 0x80, 0x00);
    s.Band(2, 8, 6, 12.5, 3, green);
    s.Band(5, 12.5, 14, 3, 3, green);
}

void DrawCancelPicture(HDC dc, int left, int top, double scale) {
    const TScaled s(dc, left, top, scale);
    const COLORREF red = RGB(0xC0, 0x00, 0x00);
    s.Band(3, 3, 13, 13, 3, red);
    s.Band(13, 3, 3, 13, 3, red);
}
