// The animated side view of the engine on the main window, drawn whole every frame in pieces
// that the run loop interleaves with the mechanism steps.
#pragma once

#include "render/surface.h"

namespace caldovan {

struct EngineState;

// Box, walls, guide bars, the flywheel in rotary mode, the fixed yellow parts.
void DrawFixedParts(const EngineState& s, Surface& frm);
// The two crank pins of the rotary drive.
void DrawCrankPins(const EngineState& s, Surface& frm);
// The rod from the pin (px, py) and its joint at (x, y) on the slider line.
void DrawRod(const EngineState& s, Surface& frm, double px, double py, double x, double y);
// The spring and the extended guides of the linear drive, from the slider's place.
void DrawLinearDrive(const EngineState& s, Surface& frm);
// Slider block, stem and stem magnet.
void DrawSlider(const EngineState& s, Surface& frm);
void DrawDisplacer(const EngineState& s, Surface& frm);

}  // namespace caldovan
