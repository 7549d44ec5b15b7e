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
  const std::string lengths =
      "X....5....X....5....X....5....X....5....X....5....X....5....X....5....X....5....X...."
      "5....0....5....X....5....X....5....X....5....X";
  ASSERT_EQ(lengths.size(), 131u);
  for (int i = -90; i <= 40; ++i) {
    const char mark = lengths[static_cast<std::size_t>(i + 90)];
    const double length = mark == '.' ? 40 : mark == '5' ? 100 : mark == 'X' ? 150 : 300;
    const double y = 4700 + 50 * i;
    SCOPED_TRACE(i);
    ExpectLine(rig.pcc.calls[static_cast<std::size_t>(i + 90)], 0, y, length, y, kInk);
  }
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
