#pragma once

// Where a drum lands on the screen: its quad's corners projected as the camera and the
// projection project them, so that a frame in which only some drums change can redraw and show
// only the box they cover.

#include "Box.h"

// Every pixel the quad of a drum at the given position (scene units along the row of drums),
// turned by the angle (radians), can cover on a viewport of width x height pixels, plus a pixel
// of margin, clipped to the viewport. Empty for an empty viewport or a quad outside it.
TBox DrumBox(int width, int height, double position, double angle);
