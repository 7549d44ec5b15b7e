// Frames allocate nothing: every operator new of the process is counted, and the count must not
// move between two passes of the event processing of a continuous run. The engine draws through
// the difference layers, as in the front ends, onto images that discard what they are given.
#include <array>
#include <atomic>

#include <gtest/gtest.h>

#include "counting_new.h"
#include "engine/commands.h"
#include "engine/operating_point.h"
#include "null_host.h"
#include "render/difference_surface.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void CountAllocation(void*) {
  ++allocations;
}

namespace caldovan {
namespace {

using bench::NullControls;

class NullImage final : public DeviceSurface {
 public:
  DeviceRect Bounds() const override { return {0, 0, 1999, 999}; }
  DevicePixels Reach(const DeviceCall& call) const override { return {{ReachWithPen(call, 2)}, 1}; }
  void FillBackground(const DeviceRect&) override {}
  void DrawWithin(const DeviceCall&, const DeviceRect&) override {}
  void Changed(const DeviceRect&) override {}
};

// Reads the count at the pass `first` and at the pass `last`, and stops the run there. The
// handler given for a pass runs inside it, between the two readings.
class CountingPump : public EventPump {
 public:
  void ProcessEvents() override {
    for (DifferenceSurface* surface : surfaces) surface->Settle();
    const int pass = passes++;
    if (pass == first) before = allocations.load();
    if (pass > first && pass < last && handler) handler(*engine, pass);
    if (pass == last) {
      after = allocations.load();
      BtStop_Click(*engine);
    }
    Tim_Timer(*engine);
  }
  Engine* engine = nullptr;
  std::array<DifferenceSurface*, 3> surfaces{};
  int passes = 0, first = 0, last = 0;
  void (*handler)(Engine&, int) = nullptr;
  long before = -1, after = -1;
};

struct Host {
  Host() {
    pump.engine = &e;
    pump.surfaces = {&frm, &pct, &pcc};
    Form_Activate(e);
  }
  // A continuous run of `frames` frames after a few to settle, counting in between.
  void Run(int frames) {
    pump.first = pump.passes + 5;
    pump.last = pump.first + frames;
    BtGo_Click(e);
  }
  NullImage image;
  DifferenceSurface frm{SurfaceId::Frm, image, 1}, pct{SurfaceId::Pct, image, 1},
      pcc{SurfaceId::PcC, image, 1};
  NullControls ui;
  CountingPump pump;
  Engine e{frm, pct, pcc, ui, pump};
};

TEST(Allocation, TheCountSeesAnAllocation) {
  const long before = allocations.load();
  int* volatile p = new int(1);
  delete p;
  EXPECT_EQ(allocations.load(), before + 1);
}

TEST(Allocation, ContinuousRunAllocatesNothing) {
  Host host;
  host.Run(3000);  // ten revolutions: wraps, energy texts, every displacer travel
  ASSERT_GE(host.pump.before, 0);
  EXPECT_EQ(host.pump.after, host.pump.before);
}

TEST(Allocation, CommandsDuringARunAllocateNothing) {
  Host host;
  host.pump.handler = [](Engine& e, int pass) {
    switch (pass % 400) {
      case 50:
        OptL_Click(e);
        break;
      case 100:
        BtClear_Click(e);
        break;
      case 150:
        OpT_Click(e, static_cast<int16_t>(pass / 400 % kHotWallOptions.size()));
        break;
      case 200:
        OpV_Click(e, static_cast<int16_t>(pass / 400 % kMembraneOptions.size()));
        break;
      case 250:
        BtPp_Click(e);
        break;
      case 300:
        BtPm_Click(e);
        break;
      case 350:
        OptR_Click(e);
        break;
      default:
        break;
    }
  };
  host.Run(3000);
  ASSERT_GE(host.pump.before, 0);
  EXPECT_EQ(host.pump.after, host.pump.before);
}

}  // namespace
}  // namespace caldovan
