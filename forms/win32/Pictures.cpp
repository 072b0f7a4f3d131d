#include "Pictures.h"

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

    void Stripes(bool across, double width, double height,
                 std::initializer_list<std::pair<double, COLORREF>> stripes) const {
        double at = 0;
        for (const auto& [extent, color] : stripes) {
            if (across) {
                Fill(0, at, width, at + extent, color);
            } else {
                Fill(at, 0, at + extent, height, color);
            }
            at += extent;
        }
    }

    HDC DC() const { return FDC; }
    double Scale() const { return FScale; }

  private:
    HDC FDC;
    int FLeft, FTop;
    double FScale;
};

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

void UnitedKingdom(const TScaled& s) {
    const double w = 28, h = 18;
    const COLORREF blue = RGB(0x01, 0x21, 0x69), red = RGB(0xC8, 0x10, 0x2E);
    s.Fill(0, 0, w, h, blue);
    s.Band(0, 0, w, h, h / 5, kWhite);
    s.Band(0, h, w, 0, h / 5, kWhite);
    // The red saltire lies off centre, counterchanged about the white one.
    const double o = h / 30;
    s.Band(0, o, w / 2, h / 2 + o, h / 15, red);
    s.Band(w / 2, h / 2 - o, w, -o, h / 15, red);
    s.Band(w, h - o, w / 2, h / 2 - o, h / 15, red);
    s.Band(w / 2, h / 2 + o, 0, h + o, h / 15, red);
    s.Fill(0, 6, w, 12, kWhite);
    s.Fill(11, 0, 17, h, kWhite);
    s.Fill(0, 7, w, 11, red);
    s.Fill(12, 0, 16, h, red);
}

void Galicia(const TScaled& s) {
    const double w = 28, h = 18;
    s.Fill(0, 0, w, h, kWhite);
    // A light blue band from the top left corner to the bottom right one.
    s.Polygon({{0, 0}, {w / 5, 0}, {w, h}, {w - w / 5, h}}, RGB(0x00, 0x99, 0xCC));
}

void Portugal(const TScaled& s) {
    s.Stripes(false, 28, 18, {{11, RGB(0x00, 0x66, 0x00)}, {17, RGB(0xFF, 0x00, 0x00)}});
    // The armillary sphere with the shield in front of it.
    HPEN pen = CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(1.2 * s.Scale()))),
                         RGB(0xFF, 0xE9, 0x00));
    HGDIOBJ oldPen = SelectObject(s.DC(), pen);
    HGDIOBJ oldBrush = SelectObject(s.DC(), GetStockObject(NULL_BRUSH));
    Ellipse(s.DC(), s.X(6.5), s.Y(4.5), s.X(15.5), s.Y(13.5));
    SelectObject(s.DC(), oldPen);
    SelectObject(s.DC(), oldBrush);
    DeleteObject(pen);
    s.Fill(9, 6, 14, 12, RGB(0xFF, 0x00, 0x00));
    s.Fill(10, 7, 13, 11, RGB(0x00, 0x33, 0x99));
}

}  // namespace

int FlagHeight(int language) {
    return language == 3 || language == 4 || language == 5 ? 17 : 18;
}

void DrawFlag(HDC dc, int language, int left, int top, double scale) {
    const TScaled s(dc, left, top, scale);
    const double w = 28, h = FlagHeight(language);
    // Shapes drawn past the flag's edge stay inside it.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, s.X(0), s.Y(0), s.X(w), s.Y(h));
    switch (language) {
        case 0:
            UnitedKingdom(s);
            break;
        case 1:
            Galicia(s);
            break;
        case 2:
            s.Stripes(true, w, h,
                      {{5, RGB(0xAA, 0x15, 0x1B)},
                       {8, RGB(0xF1, 0xBF, 0x00)},
                       {5, RGB(0xAA, 0x15, 0x1B)}});
            break;
        case 3:
            s.Stripes(false, w, h,
                      {{9, RGB(0x00, 0x26, 0x54)}, {10, kWhite}, {9, RGB(0xCE, 0x11, 0x26)}});
            break;
        case 4:
            s.Stripes(true, w, h,
                      {{6, RGB(0, 0, 0)}, {5, RGB(0xDD, 0x00, 0x00)}, {6, RGB(0xFF, 0xCE, 0x00)}});
            break;
        case 5:
            s.Stripes(false, w, h,
                      {{9, RGB(0x00, 0x92, 0x46)}, {10, kWhite}, {9, RGB(0xCE, 0x2B, 0x37)}});
            break;
        default:
            Portugal(s);
            break;
    }
    RestoreDC(dc, saved);
    // A thin grey edge keeps the white parts apart from the button.
    const RECT edge{s.X(0), s.Y(0), s.X(w), s.Y(h)};
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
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
