#include "FrameBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Face.h"
#include "Projection.h"

TBox DrumBox(int width, int height, double position, double angle, int shiftX, int shiftY) {
    TFrustum f;
    if (!FrustumFor(width, height, f)) {
        return {};
    }
    double left = std::numeric_limits<double>::max(), right = -left;
    double bottom = left, top = -left;
    for (const TScenePoint& p : DrumQuad(Drum::kHalfWidth, Drum::kHalfHeight, angle).Corners) {
        const TWindowPoint w = ToWindow(width, height, f, {p.X, p.Y + position, p.Z});
        left = std::min(left, w.X + shiftX);
        right = std::max(right, w.X + shiftX);
        bottom = std::min(bottom, w.Y + shiftY);
        top = std::max(top, w.Y + shiftY);
    }
    // A pixel is drawn when its centre lies inside the quad: the whole pixels from the one
    // under the leftmost corner to the one under the rightmost, and one more on every side for
    // the rounding of the rasterizer.
    const auto clamp = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const int x0 = clamp(std::floor(left) - 1.0, width);
    const int x1 = clamp(std::ceil(right) + 1.0, width);
    const int y0 = clamp(std::floor(bottom) - 1.0, height);
    const int y1 = clamp(std::ceil(top) + 1.0, height);
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
