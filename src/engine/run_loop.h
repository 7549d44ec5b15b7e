// The paced run loop: one pass is one frame of the animation.
#pragma once

#include <cstdint>

namespace caldovan {

struct Engine;

// Runs frames while `Running` is true at the top of a frame. Between frames it waits for the
// timer's next tick, handling the window's events meanwhile; handlers may nest runs of their own.
void RunCycle(Engine& e);

// False where one more run would nest too deep, or once the window has closed.
bool CanStartRun(const Engine& e);

// The nesting depth that a stack of `stackBytes` holds when each level takes `bytesPerLevel`,
// keeping a reserve for the handlers and the toolkit below the deepest run; between 1 and
// kMaxRunDepth. A `stackBytes` of 0 stands for a stack without limit.
int RunDepthForStack(uint64_t stackBytes, uint64_t bytesPerLevel);

// Plain single frame: Running and OneStep true, one frame, then both false, unless a Go is in
// force.
void RunSingleFrame(Engine& e);
// The same one frame in the backward direction.
void RunSingleFrameBackward(Engine& e);
// Single frame that gives `Running` and `OneStep` back their earlier values, so that a run in
// progress goes on and a stopped engine stays stopped; a Stop handled meanwhile stays in force.
void RunSingleFrameRestoring(Engine& e);

}  // namespace caldovan
