// A window that discards everything: measures the core alone.
#pragma once

#include "engine/commands.h"
#include "engine/engine.h"

namespace caldovan::bench {

class NullSurface : public Surface {
 public:
  using Surface::Surface;
  void Line(double, double, double, double, Colour, LineMode) override {}
  void Circle(double, double, double, Colour) override {}
  void Arc(double, double, double, Colour, double, double) override {}
  void Clear() override {}
};

class NullControls : public Controls {
 public:
  void SetCaption(Ctl, std::string_view) override {}
  void SetForeColour(Ctl, Colour) override {}
  void SetVisible(Ctl, bool) override {}
  bool IsVisible(Ctl) const override { return false; }
  void SetLeft(Ctl, float) override {}
  void SetTop(Ctl, float) override {}
  void SetBounds(Ctl, int32_t, int32_t, int32_t, int32_t) override {}
  void MarkOption(OptionGroup, int) override {}
  void RequestUnload() override {}
};

// Every pass of event processing delivers the next timer tick at once.
class TickingPump : public EventPump {
 public:
  void ProcessEvents() override {
    if (engine) Tim_Timer(*engine);
  }
  Engine* engine = nullptr;
};

struct NullHost {
  NullHost() { pump.engine = &e; }
  NullSurface frm{SurfaceId::Frm}, pct{SurfaceId::Pct}, pcc{SurfaceId::PcC};
  NullControls ui;
  TickingPump pump;
  Engine e{frm, pct, pcc, ui, pump};
};

}  // namespace caldovan::bench
