// Fixtures and checks shared by the core tests of one frame's parts.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "fakes.h"

namespace caldovan::testing {

// A fresh engine after the window's first activation, with readers of its recorders.
class ActivatedEngine : public ::testing::Test {
 protected:
  const std::string& Caption(Ctl c) const { return rig.ui.Caption(c); }
  // The last erase of the chart.
  std::size_t LastClear() const {
    for (std::size_t i = rig.pct.calls.size(); i-- > 0;)
      if (rig.pct.calls[i].op == "clear") return i;
    return rig.pct.calls.size();
  }
  const RecordingSurface::Call& PctCall(std::size_t i) const { return rig.pct.calls.at(i); }

  ActivatedRig rig;
  Engine& e = rig.e;
  EngineState& s = rig.e.s;
};

// What a Clear draws after erasing the chart, in this order: the background (2 axes, 62 ticks,
// the square's fill and outline, 238 isotherm segments), the atmospheric line, and then the one
// segment of its frame's trace.
inline constexpr std::size_t kBackgroundCalls = 2 + 62 + 2 + 238;
inline constexpr std::size_t kAtmosphericLine = 1 + kBackgroundCalls;  // counted from the erase
inline constexpr std::size_t kClearsSegment = kAtmosphericLine + 1;

inline void ExpectLine(const RecordingSurface::Call& c, double x1, double y1, double x2, double y2,
                       Colour colour, double tolerance = 1e-9) {
  ASSERT_EQ(c.op, "line");
  ASSERT_EQ(c.args.size(), 4u);
  EXPECT_NEAR(c.args[0], x1, tolerance);
  EXPECT_NEAR(c.args[1], y1, tolerance);
  EXPECT_NEAR(c.args[2], x2, tolerance);
  EXPECT_NEAR(c.args[3], y2, tolerance);
  EXPECT_EQ(c.colour, colour);
}

// A caption is a well-formed finite number when it parses whole as one.
inline bool IsFiniteNumberText(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(v);
}

}  // namespace caldovan::testing
