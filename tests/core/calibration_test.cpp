// The operating point: the calibrated pressures, the grey lines and the arrows' shift.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/operating_point.h"
#include "fakes.h"
#include "fixtures.h"
#include "model/colour.h"
#include "operating_points.h"

namespace caldovan {
namespace {

using testing::ActivatedEngine;
using testing::Choose;
using testing::ExpectLine;
using testing::kAtmosphericLine;
using testing::kFrameStep;
using testing::kPctX0;
using testing::kPctY0;
using testing::OperatingPoint;
using testing::PointName;
using testing::RecordingControls;
using testing::RecordingSurface;

using Calibrated = ActivatedEngine;

// --- Calibration --------------------------------------------------------------------------------

struct CalibrationCase {
  OperatingPoint point;
  double Pmin, Pmax, Patm, c, r;
  friend std::ostream& operator<<(std::ostream& os, const CalibrationCase& k) {
    return os << k.point;
  }
};

class Calibration : public ActivatedEngine,
                    public ::testing::WithParamInterface<CalibrationCase> {};

TEST_P(Calibration, ExtremesAndGreyLines) {
  const CalibrationCase& k = GetParam();
  Choose(e, k.point);
  EXPECT_NEAR(s.Pmin, k.Pmin, 5e-5);
  EXPECT_NEAR(s.Pmax, k.Pmax, 5e-5);
  EXPECT_EQ(s.Patm, k.Patm);
  // The handler ends with the four grey lines: two pressure levels, two volumes.
  const std::size_t n = rig.pct.calls.size();
  ASSERT_GE(n, 4u);
  ExpectLine(PctCall(n - 4), kPctX0, kPctY0 + s.Pmin, kPctX0 + 8500, kPctY0 + s.Pmin,
             kCalibrationGrey);
  ExpectLine(PctCall(n - 3), kPctX0, kPctY0 + s.Pmax, kPctX0 + 8500, kPctY0 + s.Pmax,
             kCalibrationGrey);
  const double left = PctCall(n - 2).args[0] - kPctX0, right = PctCall(n - 1).args[0] - kPctX0;
  EXPECT_NEAR((left + right) / 2, k.c, 5e-5);
  EXPECT_NEAR((right - left) / 2, k.r, 5e-5);
  ExpectLine(PctCall(n - 2), kPctX0 + left, kPctY0, kPctX0 + left, kPctY0 - 6000, kCalibrationGrey);
  ExpectLine(PctCall(n - 1), kPctX0 + right, kPctY0, kPctX0 + right, kPctY0 - 6000,
             kCalibrationGrey);
}

// Patm to the last bit: the mean of the two extremes, each worked by hand as
// ((Tc Tf) Td) (-120000) / (((Tc Vf) Td + (Tf Vc) Td) + (Tf Vd) Tc) in doubles.
INSTANTIATE_TEST_SUITE_P(
    Table, Calibration,
    ::testing::Values(
        CalibrationCase{{0, 0}, -3370.4348, -3370.4348, -3370.4347826086955, 5750, 0},
        CalibrationCase{{0, 1}, -3402.3156, -3856.0416, -3629.178569908195, 5750, 335.1206},
        CalibrationCase{{0, 3}, -3455.3657, -4817.2470, -4136.306351855298, 5750, 792.8118},
        CalibrationCase{{3, 2}, -2974.4841, -3633.7165, -3304.100320247643, 6750, 591.0165}),
    [](const auto& info) { return PointName(info.param.point); });

TEST_F(Calibrated, AtFiftyDegreesTheGreyLinesCoincide) {
  OpT_Click(e, 0);
  const std::size_t n = rig.pct.calls.size();
  EXPECT_EQ(PctCall(n - 4).args, PctCall(n - 3).args);
  EXPECT_EQ(PctCall(n - 2).args, PctCall(n - 1).args);
  EXPECT_EQ(PctCall(n - 1).args[0], kPctX0 + 5750);
}

TEST_F(Calibrated, ArrowsShiftTheLineUntilTheNextChoice) {
  const double calibrated = s.Patm;
  for (void (*arrow)(Engine&) : {&BtPp_Click, &BtPp_Click, &BtPm_Click}) {
    s.Revs = 3;
    rig.ui.caption[RecordingControls::Index(Ctl::LabE)] = "12";
    rig.ui.SetForeColour(Ctl::LabE, kEnergyTextColour);
    arrow(e);
    EXPECT_EQ(s.Revs, 0);
    EXPECT_EQ(rig.ui.Caption(Ctl::LabE), "calcolo...");
    EXPECT_EQ(rig.ui.Fore(Ctl::LabE), kWaitingTextColour);
  }
  EXPECT_NEAR(s.Patm, calibrated - 50, 1e-9);
  // The chart was cleared: the grey lines are gone, the atmospheric line is at the new level.
  for (std::size_t i = LastClear(); i < rig.pct.calls.size(); ++i)
    EXPECT_NE(PctCall(i).colour, kCalibrationGrey) << "call " << i;
  ExpectLine(PctCall(LastClear() + kAtmosphericLine), kPctX0, kPctY0 + s.Patm, kPctX0 + 8500,
             kPctY0 + s.Patm, kInk);
  OpT_Click(e, 1);
  EXPECT_EQ(s.Patm, calibrated);
  BtPm_Click(e);
  OpV_Click(e, 0);
  EXPECT_EQ(s.Patm, calibrated);
}

TEST_F(Calibrated, MembraneChoiceKeepsTheHotWallOption) {
  OpT_Click(e, 2);
  OpV_Click(e, 1);
  EXPECT_EQ(s.Tc, 423);
  EXPECT_EQ(s.Td, 373);
  EXPECT_NEAR(s.Patm, -3720.6864, 5e-5);
  OpV_Click(e, 3);
  EXPECT_EQ(s.Vmm, 5000);
  EXPECT_EQ(s.Amem, 2000);
  EXPECT_EQ(s.TcIndex, 2);
  EXPECT_EQ(s.Tc, 423);
}

TEST_F(Calibrated, IndexOutsideTheTablesChangesNoTableField) {
  const double patm = s.Patm;
  // Past the longer table, whatever the tables hold.
  const auto past = static_cast<int16_t>(std::max(kHotWallOptions.size(), kMembraneOptions.size()));
  for (int16_t index : {past, int16_t{-1}}) {
    s.Revs = 2;
    const double a = s.a;
    OpV_Click(e, index);
    EXPECT_EQ(s.Vmm, 1000);
    EXPECT_EQ(s.Amem, 400);
    EXPECT_EQ(s.Revs, 0);
    EXPECT_NEAR(s.a, a + 2 * kFrameStep, 1e-12);  // both of its Clears ran
    OpT_Click(e, index);
    EXPECT_EQ(s.Tc, 373);
    EXPECT_EQ(s.Td, 348);
    EXPECT_EQ(s.Patm, patm);
    EXPECT_EQ(s.TcIndex, index);
  }
}

}  // namespace
}  // namespace caldovan
