// The engine as its handlers see it: the shared record, the window's three drawing surfaces, its
// controls and its event pump. The window owns one Engine; the tests build one over recorders.
#pragma once

#include <chrono>

#include "engine/controls.h"
#include "model/engine_state.h"
#include "model/number_text.h"
#include "render/surface.h"

namespace caldovan {

// The period of the timer `Tim`, which paces the frames.
inline constexpr std::chrono::milliseconds kTickInterval{10};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Handles every pending event (clicks, timer ticks, repaints), first waiting until at least one
  // has arrived, then returns. Handlers run from inside it and may start runs of their own.
  virtual void ProcessEvents() = 0;
};

// Runs nested inside one another (Go pressed while turning, Clear inside a frame's wait) cost
// stack. The front end lowers the depth it allows from this ceiling to what its stack holds
// (RunDepthForStack); a frame requested beyond it does not run.
inline constexpr int kMaxRunDepth = 200;

struct Engine {
  Engine(Surface& frm, Surface& pct, Surface& pcc, Controls& controls, EventPump& events)
      : Frm(frm), Pct(pct), PcC(pcc), ui(controls), pump(events) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  EngineState s;
  Surface& Frm;
  Surface& Pct;
  Surface& PcC;
  Controls& ui;
  EventPump& pump;
  DecimalSeparator separator;

  // Life cycle of the window, kept beside the record.
  bool Activated = false;  // the activation sequence has run
  bool Unloaded = false;   // the window has accepted a close: no frame may run any more
  int RunDepth = 0;        // calls of RunCycle on the stack
  int MaxRunDepth = kMaxRunDepth;
  // From a Go to the next Stop: the engine turns, X is hidden and a close is refused. Single frames
  // nested inside set `Running` for a moment but never change this.
  bool Turning = false;
  // A Clear that could run no frame of its own (at the nesting cap): the next frame starts the
  // trace afresh, as that frame would have, so that no line joins the cleared chart's old point.
  bool TraceRestart = false;
};

}  // namespace caldovan
