#pragma once

#include <array>
#include <span>

#include "clock/Types.h"

// The language flags of the settings dialog as shapes, for every toolkit's painter: in design
// pixels of the flag (28 wide, 18 or 17 high; one design pixel is one screen pixel at 96 dpi),
// drawn in order, each clipped to the flag, and last a one-pixel edge in kFlagEdge inside the
// flag's outline, which keeps white parts apart from the button.

struct TFlagShape {
    enum TKind {
        Rect,     // V: left, top, right, bottom
        Polygon,  // V: four corners, x and y each
        Band,     // V: x0, y0, x1, y1, width: a straight band between two points
        Ring,     // V: centre x, centre y, radius, line width: a circle's outline
    } Kind;
    TColor Color;  // 0x00BBGGRR
    std::array<double, 8> V;
};

struct TFlagPicture {
    int Width, Height;
    std::span<const TFlagShape> Shapes;
};

inline constexpr TColor kFlagEdge = 0x808080;

namespace FlagShapes {

inline constexpr TColor kWhite = 0xFFFFFF;

// The red saltire lies off centre, counterchanged about the white one.
inline constexpr double kUkOffset = 18.0 / 30;
inline constexpr TFlagShape kUnitedKingdom[] = {
    {TFlagShape::Rect, 0x692101, {0, 0, 28, 18}},
    {TFlagShape::Band, kWhite, {0, 0, 28, 18, 18.0 / 5}},
    {TFlagShape::Band, kWhite, {0, 18, 28, 0, 18.0 / 5}},
    {TFlagShape::Band, 0x2E10C8, {0, kUkOffset, 14, 9 + kUkOffset, 18.0 / 15}},
    {TFlagShape::Band, 0x2E10C8, {14, 9 - kUkOffset, 28, -kUkOffset, 18.0 / 15}},
    {TFlagShape::Band, 0x2E10C8, {28, 18 - kUkOffset, 14, 9 - kUkOffset, 18.0 / 15}},
    {TFlagShape::Band, 0x2E10C8, {14, 9 + kUkOffset, 0, 18 + kUkOffset, 18.0 / 15}},
    {TFlagShape::Rect, kWhite, {0, 6, 28, 12}},
    {TFlagShape::Rect, kWhite, {11, 0, 17, 18}},
    {TFlagShape::Rect, 0x2E10C8, {0, 7, 28, 11}},
    {TFlagShape::Rect, 0x2E10C8, {12, 0, 16, 18}},
};
// A light blue band from the top left corner to the bottom right one.
inline constexpr TFlagShape kGalicia[] = {
    {TFlagShape::Rect, kWhite, {0, 0, 28, 18}},
    {TFlagShape::Polygon, 0xCC9900, {0, 0, 28.0 / 5, 0, 28, 18, 28 - 28.0 / 5, 18}},
};
inline constexpr TFlagShape kSpain[] = {
    {TFlagShape::Rect, 0x1B15AA, {0, 0, 28, 5}},
    {TFlagShape::Rect, 0x00BFF1, {0, 5, 28, 13}},
    {TFlagShape::Rect, 0x1B15AA, {0, 13, 28, 18}},
};
inline constexpr TFlagShape kFrance[] = {
    {TFlagShape::Rect, 0x542600, {0, 0, 9, 17}},
    {TFlagShape::Rect, kWhite, {9, 0, 19, 17}},
    {TFlagShape::Rect, 0x2611CE, {19, 0, 28, 17}},
};
inline constexpr TFlagShape kGermany[] = {
    {TFlagShape::Rect, 0x000000, {0, 0, 28, 6}},
    {TFlagShape::Rect, 0x0000DD, {0, 6, 28, 11}},
    {TFlagShape::Rect, 0x00CEFF, {0, 11, 28, 17}},
};
inline constexpr TFlagShape kItaly[] = {
    {TFlagShape::Rect, 0x469200, {0, 0, 9, 17}},
    {TFlagShape::Rect, kWhite, {9, 0, 19, 17}},
    {TFlagShape::Rect, 0x372BCE, {19, 0, 28, 17}},
};
// The armillary sphere with the shield in front of it.
inline constexpr TFlagShape kPortugal[] = {
    {TFlagShape::Rect, 0x006600, {0, 0, 11, 18}},    {TFlagShape::Rect, 0x0000FF, {11, 0, 28, 18}},
    {TFlagShape::Ring, 0x00E9FF, {11, 9, 4.5, 1.2}}, {TFlagShape::Rect, 0x0000FF, {9, 6, 14, 12}},
    {TFlagShape::Rect, 0x993300, {10, 7, 13, 11}},
};

}  // namespace FlagShapes

// In the order of the languages: English, Galician, Spanish, French, German, Italian,
// Portuguese.
inline constexpr std::array<TFlagPicture, 7> kFlagPictures = {{
    {28, 18, FlagShapes::kUnitedKingdom},
    {28, 18, FlagShapes::kGalicia},
    {28, 18, FlagShapes::kSpain},
    {28, 17, FlagShapes::kFrance},
    {28, 17, FlagShapes::kGermany},
    {28, 17, FlagShapes::kItaly},
    {28, 18, FlagShapes::kPortugal},
}};
