// Recorders standing in for the window: a surface that lists its calls, controls that remember
// what was set on them, and an event pump that runs scripted handlers inside chosen waits.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands.h"
#include "engine/engine.h"

namespace caldovan::testing {

class RecordingSurface : public Surface {
 public:
  using Surface::Surface;
  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) override {
    const char* op = mode == LineMode::Plain ? "line" : mode == LineMode::Box ? "box" : "fill";
    Add(op, {x1, y1, x2, y2}, colour);
  }
  void Circle(double x, double y, double r, Colour colour) override {
    Add("circle", {x, y, r}, colour);
  }
  void Arc(double x, double y, double r, Colour colour, double start, double end) override {
    Add("arc", {x, y, r, start, end}, colour);
  }
  void Clear() override { Add("clear", {}, 0); }

  struct Call {
    std::string op;
    std::vector<double> args;
    Colour colour;
  };
  std::vector<Call> calls;

  // One call per line, numbers in %g: "fill 1090 800 1140 6800 rgb(255,0,0)".
  std::string Listing(std::size_t from = 0) const {
    std::string out;
    for (std::size_t i = from; i < calls.size(); ++i) {
      const Call& c = calls[i];
      out += c.op;
      for (double v : c.args) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", v);
        out += buf;
      }
      if (c.op != "clear") {
        char buf[24];
        std::snprintf(buf, sizeof buf, " rgb(%d,%d,%d)", RedOf(c.colour), GreenOf(c.colour),
                      BlueOf(c.colour));
        out += buf;
      }
      out += '\n';
    }
    return out;
  }
  std::size_t Count(std::string_view op, std::size_t from = 0) const {
    std::size_t n = 0;
    for (std::size_t i = from; i < calls.size(); ++i) n += calls[i].op == op;
    return n;
  }

 private:
  void Add(const char* op, std::vector<double> args, Colour colour) {
    calls.push_back({op, std::move(args), colour});
  }
};

class RecordingControls : public Controls {
 public:
  RecordingControls() {
    visible.fill(true);
    for (Ctl hidden :
         {Ctl::LabVf, Ctl::LabP, Ctl::LabF, Ctl::LabS, Ctl::LabEI, Ctl::LabE, Ctl::Tx1})
      visible[Index(hidden)] = false;
  }
  void SetCaption(Ctl c, std::string_view text) override { caption[Index(c)] = std::string(text); }
  void SetForeColour(Ctl c, Colour colour) override { fore[Index(c)] = colour; }
  void SetVisible(Ctl c, bool v) override { visible[Index(c)] = v; }
  bool IsVisible(Ctl c) const override { return visible[Index(c)]; }
  void SetLeft(Ctl c, float v) override { left[Index(c)] = v; }
  void SetTop(Ctl c, float v) override { top[Index(c)] = v; }
  void SetBounds(Ctl c, int32_t l, int32_t t, int32_t w, int32_t h) override {
    bounds[Index(c)] = {l, t, w, h};
  }
  void MarkOption(OptionGroup g, int index) override { marked[static_cast<int>(g)] = index; }
  void RequestUnload() override {
    ++unloadRequests;
    if (engine && Form_Unload(*engine)) closed = true;
  }

  static std::size_t Index(Ctl c) { return static_cast<std::size_t>(c); }
  const std::string& Caption(Ctl c) const { return caption[Index(c)]; }
  Colour Fore(Ctl c) const { return fore[Index(c)]; }
  float Left(Ctl c) const { return left[Index(c)]; }
  float Top(Ctl c) const { return top[Index(c)]; }

  Engine* engine = nullptr;
  std::array<std::string, kCtlCount> caption{};
  std::array<Colour, kCtlCount> fore{};
  std::array<bool, kCtlCount> visible{};
  std::array<float, kCtlCount> left{};
  std::array<float, kCtlCount> top{};
  std::array<std::array<int32_t, 4>, kCtlCount> bounds{};
  std::array<int, kOptionGroupCount> marked{-1, -1};
  int unloadRequests = 0;
  bool closed = false;
};

// Each ProcessEvents call is one pass of the window's event processing. The pass with a scripted
// number first runs its handler, then delivers a timer tick, which ends the wait it serves.
class ScriptedPump : public EventPump {
 public:
  void ProcessEvents() override {
    if (eachPass) eachPass();
    int pass = passes++;
    auto it = script.find(pass);
    if (it != script.end()) {
      auto action = std::move(it->second);
      script.erase(it);
      action();
    }
    if (engine) Tim_Timer(*engine);
  }
  // Runs `action` inside the wait that the pass `passesFromNow` passes ahead serves.
  void At(int passesFromNow, std::function<void()> action) {
    script[passes + passesFromNow] = std::move(action);
  }

  Engine* engine = nullptr;
  int passes = 0;
  std::map<int, std::function<void()>> script;
  std::function<void()> eachPass;  // runs first in every pass, before its scripted handler
};

// A fresh engine over recorders, every field zero as at the window's creation.
struct Rig {
  Rig() {
    ui.engine = &e;
    pump.engine = &e;
  }
  RecordingSurface frm{SurfaceId::Frm};
  RecordingSurface pct{SurfaceId::Pct};
  RecordingSurface pcc{SurfaceId::PcC};
  RecordingControls ui;
  ScriptedPump pump;
  Engine e{frm, pct, pcc, ui, pump};
};

// Runs a continuous run of `frames` frames: Go, with Stop inside the last frame's wait. `each`
// runs inside every frame's wait with the frame's number, after that frame has been drawn.
// Nothing else may run frames meanwhile, or the numbering slips.
inline void RunFrames(Rig& rig, int frames, const std::function<void(int)>& each) {
  for (int i = 0; i < frames; ++i)
    rig.pump.At(i, [&rig, &each, i, frames] {
      each(i);
      if (i == frames - 1) BtStop_Click(rig.e);
    });
  BtGo_Click(rig.e);
}

// The name of the first double field of the record that is NaN or infinite, or "" if none is.
inline std::string FirstNonFiniteDouble(const EngineState& s) {
  const std::pair<const char*, double> fields[] = {
      {"FrmX0", s.FrmX0},   {"PctX0", s.PctX0},     {"CrankX", s.CrankX},
      {"Rcrank", s.Rcrank}, {"Rpin", s.Rpin},       {"a", s.a},
      {"b", s.b},           {"am", s.am},           {"StepDiv", s.StepDiv},
      {"PinX", s.PinX},     {"PinY", s.PinY},       {"Pin2X", s.Pin2X},
      {"SlideX", s.SlideX}, {"DispMin", s.DispMin}, {"DispMax", s.DispMax},
      {"Tamb", s.Tamb},     {"Tf", s.Tf},           {"Tc", s.Tc},
      {"Td", s.Td},         {"Patm", s.Patm},       {"Pm", s.Pm},
      {"Pr", s.Pr},         {"Pmin", s.Pmin},       {"Pmax", s.Pmax},
      {"PrevX", s.PrevX},   {"Ecycle", s.Ecycle},   {"Torque", s.Torque},
  };
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value)) return name;
  return "";
}

// The crank step of every frame with the divisor that activation sets.
inline constexpr double kFrameStep = kHalfTurn / 150;
// The origin of the PV chart on its picture, as activation sets it.
inline constexpr double kPctX0 = 300, kPctY0 = 7000;

// A rig after the window's first activation: the engine stands still at 100 degrees, 1 litre.
struct ActivatedRig : Rig {
  ActivatedRig() { Form_Activate(e); }
};

}  // namespace caldovan::testing
