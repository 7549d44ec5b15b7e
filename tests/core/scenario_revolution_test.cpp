// The work of one revolution read off the PV loop that its frames trace, and the energy figure the
// window shows for the same revolution, at every operating point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/operating_point.h"
#include "fakes.h"
#include "operating_points.h"

namespace caldovan {
namespace {

using testing::ActivatedRig;
using testing::Choose;
using testing::EveryOperatingPoint;
using testing::FindRow;
using testing::MissingRow;
using testing::OperatingPoint;
using testing::PointName;
using testing::RunFrames;

struct RevolutionFigures {
  OperatingPoint point;
  double loopWork;  // J, clockwise positive
  const char* LabE;
};

// At 50 degrees both walls are at 50 degrees: the loop encloses nothing.
// clang-format off
constexpr RevolutionFigures kFigures[] = {
    // OpV OpT  loop work  LabE
    {{0,  0},    0,        "-457"},
    {{1,  0},    0,        "-1760"},
    {{2,  0},    0,        "-3821"},
    {{3,  0},    0,        "-9978"},
    {{0,  1},    9.3040,   "-1016"},
    {{1,  1},   17.8667,   "-2846"},
    {{2,  1},   25.8098,   "-5423"},
    {{3,  1},   40.2127,   "-12589"},
    {{0,  2},   17.4005,   "-1502"},
    {{1,  2},   33.4435,   "-3799"},
    {{2,  2},   48.3485,   "-6829"},
    {{3,  2},   75.4258,   "-14897"},
    {{0,  3},   24.5302,   "-1932"},
    {{1,  3},   47.1937,   "-4645"},
    {{2,  3},   68.2870,   "-8079"},
    {{3,  3},  106.6907,   "-16954"},
};
// clang-format on

class Revolution : public ::testing::TestWithParam<OperatingPoint> {};

// The loop is traced in cm3 against N/cm2 (a tenth of Patm is 1 N/cm2), so its area in N cm is a
// hundredth of a joule. LabE sums the membrane's force times its position from mid-stroke, not
// times its travel: it is no measure of the loop's work, and both figures are stated apart.
TEST_P(Revolution, LoopWorkAndEnergyFigure) {
  const RevolutionFigures* c = FindRow<RevolutionFigures>(kFigures, GetParam());
  ActivatedRig rig;
  const EngineState& s = rig.e.s;
  Choose(rig.e, GetParam());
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
  const double loopWork = -twiceArea / 2 / 100;
  if (c == nullptr) {
    const OperatingPoint& p = GetParam();
    char row[80];
    // In the table's columns; a loop that encloses nothing has no sign.
    std::snprintf(row, sizeof row, "    {{%d,  %d}, %9.4f,   \"%s\"},", p.membrane, p.hotWall,
                  std::abs(loopWork) < 5e-5 ? 0.0 : loopWork, LabE[604].c_str());
    ADD_FAILURE() << MissingRow(p, "kFigures", row);
    return;
  }
  EXPECT_NEAR(loopWork, c->loopWork, 5e-5);
  EXPECT_EQ(LabE[604], c->LabE);
}

INSTANTIATE_TEST_SUITE_P(EveryOperatingPoint, Revolution,
                         ::testing::ValuesIn(EveryOperatingPoint()),
                         [](const auto& info) { return PointName(info.param); });

}  // namespace
}  // namespace caldovan
