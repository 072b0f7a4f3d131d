#pragma once

// The clock's named facts: how a drum turns, how big it is, how its face is laid out, where the
// camera stands and how often the windows tick. The engine, the forms and the tests read them
// from here.

// A turn: eleven frames, from 0 to 360 degrees, 36 degrees a step. The last frame shows the
// drum where the first one did; the face is repainted with the new value after it.
namespace Turn {
inline constexpr int kFrames = 11;
inline constexpr double kStepDegrees = 36.0;
// A step as a fraction of a whole turn (0.1).
inline constexpr double kStepFraction = kStepDegrees / 360.0;
}  // namespace Turn

// A drum's face as a square of pixels, and the drum in scene units: its half width along the
// row of drums and its half height, one and a half times that.
namespace Drum {
inline constexpr int kFaceSize = 512;
inline constexpr double kHalfWidth = 2.0;
inline constexpr double kHalfHeight = 1.5 * kHalfWidth;
}  // namespace Drum

// The face: a frame around the background (45 pixels at the sides, 30 at top and bottom), the
// caption in 40-pixel type at the bottom right, 63 pixels in from the right edge and 33 up from
// the bottom, and the digits in type of eight tenths of the face, centred.
namespace FaceLayout {
inline constexpr int kFrameSide = 45;
inline constexpr int kFrameTopBottom = 30;
inline constexpr int kCaptionHeight = 40;
inline constexpr int kCaptionRight = 63;
inline constexpr int kCaptionBottom = 33;
inline constexpr int kDigitsTenths = 8;
}  // namespace FaceLayout

// The camera: the eye on the scene's x axis, this far from the origin and looking at it, z up;
// the projection's near and far planes.
namespace Camera {
inline constexpr double kEyeDistance = 10.5;
inline constexpr double kNear = 1.0;
inline constexpr double kFar = 1000.0;
}  // namespace Camera

// The saver's and the preview's clock ticks every 40 ms (25 frames a second) while anything on it
// moves, and sleeps while it stands still; the settings dialog's clock always ticks every 40 ms.
inline constexpr int kTickMs = 40;
// A still clock wakes this long after the second it waits for has begun: timers and the wall
// clock may disagree by a little, and a tick that comes before the change only sleeps again.
inline constexpr int kWakeAfterMs = 5;
