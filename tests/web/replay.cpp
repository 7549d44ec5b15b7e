// One scripted session of clicks inside chosen frames, printed frame by frame: every field of the
// engine record, every drawing call and every control change, each number as the bits of its
// value. Built natively and for the browser; the two listings must be the same line for line.
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/commands.h"
#include "engine/operating_point.h"
#include "fakes.h"

namespace caldovan::testing {
namespace {

void Put(std::string& out, const char* name, double v) {
  unsigned long long bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof v);  // the browser's C++ library has no bit_cast
  char buf[48];
  std::snprintf(buf, sizeof buf, " %s=%016llx", name, bits);
  out += buf;
}

void Put(std::string& out, const char* name, std::integral auto v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, " %s=%lld", name, static_cast<long long>(v));
  out += buf;
}

// A field added to the record must be listed below as well.
static_assert(sizeof(EngineState) == 328, "list the new field of EngineState in State()");

std::string State(const EngineState& s) {
  std::string out;
  Put(out, "Running", s.Running);
  Put(out, "OneStep", s.OneStep);
  Put(out, "Waiting", s.Waiting);
  Put(out, "Backward", s.Backward);
  Put(out, "Rotary", s.Rotary);
  Put(out, "Revs", s.Revs);
  Put(out, "TcIndex", s.TcIndex);
  Put(out, "FrmX0", s.FrmX0);
  Put(out, "FrmY0", s.FrmY0);
  Put(out, "PctX0", s.PctX0);
  Put(out, "PctY0", s.PctY0);
  Put(out, "GaugeY0", s.GaugeY0);
  Put(out, "CrankX", s.CrankX);
  Put(out, "CrankY", s.CrankY);
  Put(out, "Rcrank", s.Rcrank);
  Put(out, "Rpin", s.Rpin);
  Put(out, "a", s.a);
  Put(out, "b", s.b);
  Put(out, "am", s.am);
  Put(out, "StepDiv", s.StepDiv);
  Put(out, "PinX", s.PinX);
  Put(out, "PinY", s.PinY);
  Put(out, "Pin2X", s.Pin2X);
  Put(out, "Pin2Y", s.Pin2Y);
  Put(out, "SlideX", s.SlideX);
  Put(out, "SlideY", s.SlideY);
  Put(out, "SlideOfs", s.SlideOfs);
  Put(out, "DispX", s.DispX);
  Put(out, "DispMin", s.DispMin);
  Put(out, "DispMax", s.DispMax);
  Put(out, "Vmd", s.Vmd);
  Put(out, "Vmm", s.Vmm);
  Put(out, "Amem", s.Amem);
  Put(out, "Vf", s.Vf);
  Put(out, "Vc", s.Vc);
  Put(out, "Vd", s.Vd);
  Put(out, "Vt", s.Vt);
  Put(out, "Tamb", s.Tamb);
  Put(out, "Tf", s.Tf);
  Put(out, "Tc", s.Tc);
  Put(out, "Td", s.Td);
  Put(out, "kg", s.kg);
  Put(out, "Patm", s.Patm);
  Put(out, "Pm", s.Pm);
  Put(out, "Pr", s.Pr);
  Put(out, "Pmin", s.Pmin);
  Put(out, "Pmax", s.Pmax);
  Put(out, "PrevX", s.PrevX);
  Put(out, "PrevY", s.PrevY);
  Put(out, "Ecycle", s.Ecycle);
  Put(out, "Torque", s.Torque);
  return out;
}

std::string Calls(const RecordingSurface& surface, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < surface.calls.size(); ++i) {
    const RecordingSurface::Call& c = surface.calls[i];
    out += "  " + std::string(surface.Name()) + " " + c.op;
    for (double v : c.args) Put(out, "", v);
    Put(out, "colour", c.colour);
    out += '\n';
  }
  return out;
}

std::string Controls(const RecordingControls& ui) {
  std::string out;
  for (std::size_t i = 0; i < kCtlCount; ++i) {
    out += "  ctl" + std::to_string(i) + " \"" + ui.caption[i] + "\"";
    Put(out, "fore", ui.fore[i]);
    Put(out, "visible", ui.visible[i]);
    Put(out, "left", ui.left[i]);
    Put(out, "top", ui.top[i]);
    for (int32_t b : ui.bounds[i]) Put(out, "", b);
    out += '\n';
  }
  return out;
}

constexpr int kMaxPasses = 2000;

// Lists what every frame left behind when its wait begins, before the script goes on.
class Listing {
 public:
  explicit Listing(Rig& rig) : rig_(rig) {}
  void Print() {
    // A click inside a single frame's wait can turn that frame into a run of its own: a script
    // that leaves a run going must not print for ever.
    if (rig_.pump.passes > kMaxPasses) {
      std::fputs("the scenario did not end\n", stderr);
      std::exit(1);
    }
    std::string out = "pass " + std::to_string(rig_.pump.passes) + State(rig_.e.s) + "\n";
    out += Calls(rig_.frm, frm_) + Calls(rig_.pct, pct_) + Calls(rig_.pcc, pcc_);
    frm_ = rig_.frm.calls.size();
    pct_ = rig_.pct.calls.size();
    pcc_ = rig_.pcc.calls.size();
    // Controls only where they changed: most frames change a few captions.
    std::string controls = Controls(rig_.ui);
    if (controls != controls_) out += controls;
    controls_ = std::move(controls);
    std::fputs(out.c_str(), stdout);
  }

 private:
  Rig& rig_;
  std::size_t frm_ = 0, pct_ = 0, pcc_ = 0;
  std::string controls_;
};

// Frames after Go, and what is clicked inside each one's wait: every option of both groups, both
// drives, the arrows, Clear and Go inside a run, until two full revolutions at one operating point
// have shown their energy.
void Scenario(Rig& rig) {
  Engine& e = rig.e;
  ScriptedPump& pump = rig.pump;
  const std::pair<int, void (*)(Engine&)> clicks[] = {
      {10, [](Engine& e) { OpT_Click(e, 0); }},
      {40, [](Engine& e) { OpV_Click(e, 1); }},
      {70, OptL_Click},
      {100, [](Engine& e) { OpT_Click(e, 2); }},
      {130, BtPp_Click},
      {133, BtPp_Click},
      {140, BtPm_Click},
      {160, [](Engine& e) { OpV_Click(e, 2); }},
      {190, BtClear_Click},
      {220, OptR_Click},
      {250, [](Engine& e) { OpT_Click(e, 3); }},
      {280, [](Engine& e) { OpV_Click(e, 3); }},
      {300, BtGo_Click},
      {330, [](Engine& e) { OpT_Click(e, 1); }},
      {360, [](Engine& e) { OpV_Click(e, 0); }},
      {400, OptL_Click},
      {1100, BtStop_Click},
  };
  for (const auto& entry : clicks) pump.At(entry.first, [&e, click = entry.second] { click(e); });
  BtGo_Click(e);
  // Stopped: the single-frame buttons, then the close, after which nothing runs.
  BtStep_Click(e);
  BtStepb_Click(e);
  BtStepb_Click(e);
  OptR_Click(e);
  BtClear_Click(e);
  OpT_Click(e, 2);
  btexit_Click(e);
  BtGo_Click(e);
}

}  // namespace
}  // namespace caldovan::testing

int main() {
  caldovan::testing::Rig rig;
  caldovan::testing::Listing listing(rig);
  rig.pump.eachPass = [&listing] { listing.Print(); };
  caldovan::Form_Activate(rig.e);
  caldovan::testing::Scenario(rig);
  listing.Print();
  std::printf("closed=%d unloadRequests=%d\n", rig.ui.closed, rig.ui.unloadRequests);
  return 0;
}
