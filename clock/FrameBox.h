#pragma once

// Where a drum lands on the screen: its quad's corners projected as the camera and the
// projection project them, so that a frame in which only some drums change can redraw and show
// only the box they cover.

#include "Box.h"

// Every pixel the quad of a drum at the given position (scene units along the row of drums),
// turned by the angle (radians), can cover on a viewport of width x height pixels, plus a pixel
// of margin, clipped to the viewport. Empty for an empty viewport or a quad outside it. A
// viewport moved by (shiftX, shiftY) pixels on a window of its size moves the box with it, and
// the box is clipped to the window.
TBox DrumBox(int width, int height, double position, double angle, int shiftX = 0, int shiftY = 0);
