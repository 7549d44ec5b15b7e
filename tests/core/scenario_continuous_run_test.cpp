// Invariants of a continuous run at every operating point and in both drive modes.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/operating_point.h"
#include "fakes.h"
#include "frame_checks.h"
#include "operating_points.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::BrokenFrame;
using testing::EveryOperatingPoint;
using testing::OperatingPoint;
using testing::PointName;
using testing::RunFrames;

constexpr int kRevolution = 300;
// Six whole revolutions and 200 frames over: the pressure check skips the first and takes the five
// starting at frames 300 to 1500, while the repeat check also reaches into the remainder.
constexpr int kFrames = 2000;

// Values copied after each frame, so that frames can be compared with one another once the run has
// ended.
struct Sample {
  int32_t Vt, DispX;
  double Pm;
};

class ContinuousRun : public ::testing::TestWithParam<std::tuple<OperatingPoint, bool>> {};

TEST_P(ContinuousRun, HoldsItsInvariants) {
  const auto [point, rotary] = GetParam();
  ActivatedRig rig;
  EngineState& s = rig.e.s;
  OpT_Click(rig.e, point.hotWall);
  OpV_Click(rig.e, point.membrane);
  if (!rotary) OptL_Click(rig.e);

  std::vector<Sample> run;
  run.reserve(kFrames);
  int failures = 0;
  RunFrames(rig, kFrames, [&](int i) {
    rig.frm.calls.clear();
    // Stored before the early return below, so run keeps one entry per frame even when checking
    // has stopped.
    run.push_back({s.Vt, s.DispX, s.Pm});
    // Reporting ends after six broken frames; the run itself goes on to its full length.
    if (failures > 5) return;
    const std::string broken = BrokenFrame(s, [&](Ctl c) { return rig.ui.Caption(c); });
    if (!broken.empty()) ++failures;
    EXPECT_EQ(broken, "") << "frame " << i;
  });
  // The loops below index up to kFrames - 1, so a short run must end the test here.
  ASSERT_EQ(run.size(), static_cast<std::size_t>(kFrames));

  // From the second revolution on the state repeats every 300 frames.
  for (int i = kRevolution; i + kRevolution < kFrames; ++i)
    ASSERT_EQ(run[i].Vt, run[i + kRevolution].Vt) << "frame " << i;

  // The highest pressure of a revolution is reached with all the air on the hot side.
  for (int start = kRevolution; start + kRevolution <= kFrames; start += kRevolution) {
    auto first = run.begin() + start;
    // Pm is negative under pressure, so the smallest value is the highest pressure; among equal
    // minima the earliest frame is taken.
    auto highest = std::min_element(first, first + kRevolution,
                                    [](const Sample& x, const Sample& y) { return x.Pm < y.Pm; });
    EXPECT_EQ(highest->DispX, 1600) << "revolution from frame " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperatingPoint, ContinuousRun,
                         ::testing::Combine(::testing::ValuesIn(EveryOperatingPoint()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           // The suffix keeps test names unique, since each operating point occurs
                           // once per drive mode.
                           return PointName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_rotary" : "_linear");
                         });

}  // namespace
}  // namespace caldovan
