// The torque gauge: its ruler, drawn once, and the marker that follows the torque.
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame.h"
#include "fakes.h"
#include "fixtures.h"

namespace caldovan {
namespace {

using testing::ActivatedEngine;
using testing::ExpectLine;
using testing::RecordingSurface;
using Call = RecordingSurface::Call;

using Gauge = ActivatedEngine;

// --- Torque gauge -------------------------------------------------------------------------------

TEST_F(Gauge, Ruler) {
  ASSERT_EQ(rig.pcc.calls.size(), 131u);  // drawn once, at activation
  // From 90 ticks above the zero line to 40 below it, 50 twips apart: 40 twips long, 100 at every
  // fifth, 150 at every tenth, and 300 across the gauge at the zero line.
  std::string lengths;
  for (int i = -90; i <= 40; ++i) {
    const double y = 4700 + 50 * i;
    const Call& tick = rig.pcc.calls[i + 90];
    ExpectLine(tick, 0, y, tick.args[2], y, kBlack);
    lengths += tick.args[2] == 40    ? "."
               : tick.args[2] == 100 ? "5"
               : tick.args[2] == 150 ? "X"
               : tick.args[2] == 300 ? "0"
                                     : "?";
  }
  EXPECT_EQ(lengths,
            "X....5....X....5....X....5....X....5....X....5....X....5....X....5....X....5....X...."
            "5....0....5....X....5....X....5....X....5....X");
  EXPECT_EQ(rig.pcc.calls.front().args[2], 150);  // i = -90, y = 200
  EXPECT_EQ(rig.pcc.calls.back().args[2], 150);   // i = 40, y = 6700
}

TEST_F(Gauge, MarkerFollowsTheTorque) {
  for (auto [torque, top] :
       {std::pair{0.0, 4700.0f}, std::pair{100.0, 4713.0f}, std::pair{-1000.0, 4570.0f}}) {
    s.Torque = torque;
    MoveGaugeMarker(e);
    EXPECT_FLOAT_EQ(rig.ui.Top(Ctl::Sp1), top) << "Torque " << torque;
  }
}

}  // namespace
}  // namespace caldovan
