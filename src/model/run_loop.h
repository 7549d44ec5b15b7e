// The paced run loop: one pass is one frame of the animation.
#pragma once

namespace caldovan {

struct Engine;

// Runs frames while `Running` is true at the top of a frame. Between frames it waits for the
// timer's next tick, handling the window's events meanwhile; handlers may nest runs of their own.
void RunCycle(Engine& e);

// False where one more run would nest too deep, or once the window has closed.
bool CanStartRun(const Engine& e);

// Plain single frame: Running and OneStep true, one frame, then both false.
void RunSingleFrame(Engine& e);
// The same one frame in the backward direction.
void RunSingleFrameBackward(Engine& e);
// Single frame that gives `Running` back its earlier value, so that a run in progress goes on.
void RunSingleFrameRestoring(Engine& e);

// Steps `a` and `b` by one crank step and wraps them, counting revolutions of `a` and showing the
// energy of the last one.
void StepAngles(Engine& e);

}  // namespace caldovan
