// The animated side view of the engine on the main window, drawn whole every frame in pieces
// that the run loop interleaves with the mechanism steps.
#pragma once

#include "render/surface.h"

namespace caldovan {

struct Engine;

// Box, walls, guide bars, the flywheel in rotary mode, the fixed yellow parts.
void DrawFixedParts(Engine& e);
// Rotary: pin circles, then rod and joint through the slider solve. Linear: the slider solve
// without drawing, then the spring and the extended guides.
void DrawDrive(Engine& e);
// Slider block, stem and stem magnet; in rotary mode the rod once more on top of them.
void DrawSlider(Engine& e);
void DrawDisplacer(Engine& e);
// A row of parallel strokes from lower left to upper right, count + 1 of them, each with a small
// circle at both ends.
void DrawSpring(Engine& e, double x1, double x2, double yc, double amp, int count, Colour colour);

}  // namespace caldovan
