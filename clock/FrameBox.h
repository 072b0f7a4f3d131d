#pragma once

// Where a drum lands on the screen: its quad's corners projected as the camera and the
// projection project them, so that a frame in which only some drums change can redraw and show
// only the box they cover.

// The camera: the eye on the scene's x axis, looking at the origin, z up; the projection's near
// and far planes.
namespace Camera {
inline constexpr double kEyeDistance = 10.5;
inline constexpr double kNear = 1.0;
inline constexpr double kFar = 1000.0;
}  // namespace Camera

// A box of whole pixels in window coordinates as GL counts them: x from the left, y from the
// bottom, the pixels X to X + Width - 1 and Y to Y + Height - 1.
struct TBox {
    int X = 0, Y = 0, Width = 0, Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(Width) * Height; }
    // The smallest box holding both.
    TBox Union(const TBox& other) const;
    bool Intersects(const TBox& other) const;
    bool operator==(const TBox&) const = default;
};

// Every pixel the quad of a drum at the given position (scene units along the row of drums),
// turned by the angle (radians), can cover on a viewport of width x height pixels, plus a pixel
// of margin, clipped to the viewport. Empty for an empty viewport or a quad outside it.
TBox DrumBox(int width, int height, double position, double angle);
