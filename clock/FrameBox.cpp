#include "FrameBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Face.h"
#include "Tumbra.h"

TBox TBox::Union(const TBox& other) const {
    if (other.Empty()) {
        return *this;
    }
    if (Empty()) {
        return other;
    }
    const int left = std::min(X, other.X);
    const int bottom = std::min(Y, other.Y);
    const int right = std::max(X + Width, other.X + other.Width);
    const int top = std::max(Y + Height, other.Y + other.Height);
    return {left, bottom, right - left, top - bottom};
}

bool TBox::Intersects(const TBox& other) const {
    return !Empty() && !other.Empty() && X < other.X + other.Width && other.X < X + Width &&
           Y < other.Y + other.Height && other.Y < Y + Height;
}

TBox DrumBox(int width, int height, double position, double angle) {
    TTumbra::TFrustum f;
    if (!TTumbra::FrustumFor(width, height, f)) {
        return {};
    }
    // The quad's corners as the drum draws them (x toward the eye, y along the row, z up).
    const double a = Drum::kHalfHeight * std::sin(angle);
    const double c = Drum::kHalfHeight * std::cos(angle);
    const double w = Drum::kHalfWidth;
    const double corners[4][3] = {{a, -w, c}, {a, w, c}, {-a, w, -c}, {-a, -w, -c}};
    double left = std::numeric_limits<double>::max(), right = -left;
    double bottom = left, top = -left;
    for (const auto& p : corners) {
        // The camera maps the scene's y to the eye's x and z to the eye's y; the point lies
        // (eye distance - x) in front of the eye. The frustum is symmetric, the viewport at 0, 0.
        const double depth = Camera::kEyeDistance - p[0];
        const double ndcX = (p[1] + position) * Camera::kNear / (depth * f.Right);
        const double ndcY = p[2] * Camera::kNear / (depth * f.Top);
        const double x = (ndcX + 1.0) * 0.5 * width;
        const double y = (ndcY + 1.0) * 0.5 * height;
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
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
