// The engine as its handlers see it: the shared record, the window's three drawing surfaces, its
// controls and its event pump. The window owns one Engine; the tests build one over recorders.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/engine_state.h"
#include "model/number_text.h"
#include "render/surface.h"

namespace caldovan {

// The controls whose properties the model changes while the program runs.
enum class Ctl : uint8_t {
  LabM0,  // phase caption
  LabM1,
  LabM2,  // lies over LabM1 while shown
  Lb1,
  LabVf,
  LabP,
  LabF,
  LabS,
  LabEI,
  LabE,
  btexit,
  Tx1,
  Sp0,
  Spx,
  Spy,
  Sp1,
};

enum class OptionGroup : uint8_t { OpT, OpV };

// Controls of the window, positions in twips relative to each control's container.
class Controls {
 public:
  virtual ~Controls() = default;
  virtual void SetCaption(Ctl control, std::string_view text) = 0;
  virtual void SetForeColour(Ctl control, Colour colour) = 0;
  virtual void SetVisible(Ctl control, bool visible) = 0;
  virtual bool IsVisible(Ctl control) const = 0;
  // Shapes are placed with single-precision numbers.
  virtual void SetLeft(Ctl control, float left) = 0;
  virtual void SetTop(Ctl control, float top) = 0;
  virtual void SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  // Marks an option as the chosen one of its group without running its click handler.
  virtual void MarkOption(OptionGroup group, int index) = 0;
  // Asks the window to close; the request comes back through Form_Unload.
  virtual void RequestUnload() = 0;
};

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
};

}  // namespace caldovan
