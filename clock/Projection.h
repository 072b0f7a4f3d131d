#pragma once

// The scene as a window shows it, in numbers: the frustum for the window's size, a drum's quad
// at an angle of its turn, and where a point of the scene lands in the window through the
// frustum and the camera (Face.h). The engine hands the same frustum and camera to GL, the drum
// draws these corners, and the frame box projects them to find the pixels a drum covers.

// A point in scene units: x toward the eye, y along the row of drums (to the right on the
// screen), z up.
struct TScenePoint {
    double X = 0.0, Y = 0.0, Z = 0.0;
};

// The frustum's sides at the near plane: left, right, bottom, top. It is symmetric, and its
// shorter side spans one scene unit, so that pixels stay square.
struct TFrustum {
    double Left, Right, Bottom, Top;
};

// The frustum for a client size; false for an empty size.
bool FrustumFor(int width, int height, TFrustum& frustum);

// A drum's quad, half width along the row and half height at rest, turned by the angle
// (radians) about the row's axis: its corners in drawing order (left top, right top, right
// bottom, left bottom at rest), in the drum's own place (centred on the origin), and the normal
// they share. The upper edge swings toward the eye as the angle grows.
struct TQuad {
    TScenePoint Corners[4];
    TScenePoint Normal;
};
TQuad DrumQuad(double halfWidth, double halfHeight, double angle);

// Where a point in front of the eye lands on a viewport of width x height pixels at 0, 0 with
// the frustum for that size: x from the left, y from the bottom, in pixels.
struct TWindowPoint {
    double X, Y;
};
TWindowPoint ToWindow(int width, int height, const TFrustum& frustum, const TScenePoint& point);
