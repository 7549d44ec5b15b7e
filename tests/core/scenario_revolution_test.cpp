// The work of one revolution read off the PV loop that its frames trace, and the energy figure the
// window shows for the same revolution, at every operating point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/operating_point.h"
#include "fakes.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::RunFrames;

struct RevolutionCase {
  int16_t membrane, hotWall;
  double loopWork;  // J, clockwise positive
  const char* LabE;
  friend std::ostream& operator<<(std::ostream& os, const RevolutionCase& c) {
    return os << "OpV" << c.membrane << "_OpT" << c.hotWall;
  }
};

class Revolution : public ::testing::TestWithParam<RevolutionCase> {};

// The loop is traced in cm3 against N/cm2 (a tenth of Patm is 1 N/cm2), so its area in N cm is a
// hundredth of a joule. LabE sums the membrane's force times its position from mid-stroke, not
// times its travel: it is no measure of the loop's work, and both figures are stated apart.
TEST_P(Revolution, LoopWorkAndEnergyFigure) {
  const RevolutionCase& c = GetParam();
  ActivatedRig rig;
  const EngineState& s = rig.e.s;
  OpV_Click(rig.e, c.membrane);
  OpT_Click(rig.e, c.hotWall);
  struct Point {
    double V, P, a;
  };
  std::vector<Point> frames;
  std::vector<std::string> LabE;
  RunFrames(rig, 700, [&](int) {
    frames.push_back({static_cast<double>(s.Vt), 10 * s.Pm / s.Patm, s.a});
    LabE.push_back(rig.ui.Caption(Ctl::LabE));
  });
  std::vector<std::size_t> wraps;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if (frames[i].a < frames[i - 1].a) wraps.push_back(i);
  // The first wrap after the recalibration still shows "calcolo...", the second the revolution
  // between the two.
  ASSERT_EQ(wraps, (std::vector<std::size_t>{304, 604}));
  EXPECT_EQ(LabE[304], "calcolo...");

  double twiceArea = 0;  // the shoelace sum, counter-clockwise positive
  for (std::size_t i = 304; i < 604; ++i) {
    const Point& p = frames[i];
    const Point& q = frames[i + 1 < 604 ? i + 1 : 304];
    twiceArea += p.V * q.P - q.V * p.P;
  }
  EXPECT_NEAR(-twiceArea / 2 / 100, c.loopWork, 5e-5);
  EXPECT_EQ(LabE[604], c.LabE);
}

// At 50 degrees both walls are at 50 degrees: the loop encloses nothing.
// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryOperatingPoint, Revolution, ::testing::Values(
    //             OpV OpT  loop work  LabE
    RevolutionCase{0,  0,    0,        "-457"},
    RevolutionCase{1,  0,    0,        "-1760"},
    RevolutionCase{2,  0,    0,        "-3821"},
    RevolutionCase{3,  0,    0,        "-9978"},
    RevolutionCase{0,  1,    9.3040,   "-1016"},
    RevolutionCase{1,  1,   17.8667,   "-2846"},
    RevolutionCase{2,  1,   25.8098,   "-5423"},
    RevolutionCase{3,  1,   40.2127,   "-12589"},
    RevolutionCase{0,  2,   17.4005,   "-1502"},
    RevolutionCase{1,  2,   33.4435,   "-3799"},
    RevolutionCase{2,  2,   48.3485,   "-6829"},
    RevolutionCase{3,  2,   75.4258,   "-14897"},
    RevolutionCase{0,  3,   24.5302,   "-1932"},
    RevolutionCase{1,  3,   47.1937,   "-4645"},
    RevolutionCase{2,  3,   68.2870,   "-8079"},
    RevolutionCase{3,  3,  106.6907,   "-16954"}),
    [](const auto& info) {
      return "OpV" + std::to_string(info.param.membrane) + "_OpT" +
             std::to_string(info.param.hotWall);
    });
// clang-format on

}  // namespace
}  // namespace caldovan
