#include "Projection.h"

#include <cmath>

#include "Face.h"

bool FrustumFor(int width, int height, TFrustum& frustum) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const double r = static_cast<double>(height) / width;
    if (r >= 1.0) {
        frustum = {-0.5, 0.5, -0.5 * r, 0.5 * r};
    } else {
        frustum = {-0.5 / r, 0.5 / r, -0.5, 0.5};
    }
    return true;
}

TQuad DrumQuad(double halfWidth, double halfHeight, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double a = halfHeight * s;
    const double z = halfHeight * c;
    const double w = halfWidth;
    return {{{a, -w, z}, {a, w, z}, {-a, w, -z}, {-a, -w, -z}}, {c, 0.0, s}};
}

TWindowPoint ToWindow(int width, int height, const TFrustum& frustum, const TScenePoint& point) {
    // The camera maps the scene's y to the eye's x and z to the eye's y; the point lies
    // (eye distance - x) in front of the eye.
    const double depth = Camera::kEyeDistance - point.X;
    const double ndcX = point.Y * Camera::kNear / (depth * frustum.Right);
    const double ndcY = point.Z * Camera::kNear / (depth * frustum.Top);
    return {(ndcX + 1.0) * 0.5 * width, (ndcY + 1.0) * 0.5 * height};
}
