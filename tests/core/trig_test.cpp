#include <cmath>
#include <limits>
#include <ostream>
#include <random>

#include <gtest/gtest.h>

#include "model/trig.h"

namespace caldovan {
namespace {

struct TrigCase {
  double x;
  double sine;
  double cosine;
  friend std::ostream& operator<<(std::ostream& os, const TrigCase& c) { return os << c.x; }
};

class TrigTest : public ::testing::TestWithParam<TrigCase> {};

TEST_P(TrigTest, CorrectlyRounded) {
  EXPECT_EQ(PortableSine(GetParam().x), GetParam().sine);
  EXPECT_EQ(PortableCosine(GetParam().x), GetParam().cosine);
}

// Expected: the exact values rounded to nearest, from 120-digit rational arithmetic. The four
// rows under "halfway" lie so near the midpoint between two doubles that a C library may pick
// the other one (the desktop's did).
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, TrigTest, ::testing::Values(
    TrigCase{-0x1.e768927689277p-3, -0x1.e2d20121fe802p-3, 0x1.f19180b66ce08p-1},  // a at start
    TrigCase{0x1.656ed1ce64946p-3,   0x1.639eff7f89aefp-3, 0x1.f838d6c5fcdedp-1},  // am
    TrigCase{0x1.5722b4ef18e06p-6,   0x1.571c49079e029p-6, 0x1.ffe3416482dcep-1},  // one step
    TrigCase{0.5,                    0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
    TrigCase{0x1.921fb54442d18p+0,   1,                    0x1.1a62633145c07p-54},  // pi/2
    TrigCase{0x1.921fb54442d18p+1,   0x1.1a62633145c07p-53, -1},                    // pi
    TrigCase{6.283,                  -0x1.849e08aff9bedp-13, 0x1.ffffff6c8424fp-1},
    TrigCase{-6.283,                 0x1.849e08aff9bedp-13, 0x1.ffffff6c8424fp-1},
    TrigCase{2.198,                  0x1.9e8d4cf649dc0p-1, -0x1.2c7bebfcfae4dp-1},
    TrigCase{5.338,                  -0x1.9f07addc7e62bp-1, 0x1.2bd2cdb219f41p-1},
    TrigCase{100,                    -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
    TrigCase{1e6,                    -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1},
    // halfway
    TrigCase{0x1.2b4c23b11996p-1,    0x1.1a8a5d7e1f0f9p-1, 0x1.aafbc3cc38dbap-1},
    TrigCase{-0x1.58c8e02b1e03p+0,   -0x1.f335f07ecdd01p-1, 0x1.c6e3402672cefp-3},
    TrigCase{-0x1.cd41f0e936c1p-1,   -0x1.9158ffeea499dp-1, 0x1.3de7de970024dp-1},
    TrigCase{-0x1.450d7788e1b54p+2,  0x1.ddfc6df40742cp-1, 0x1.6f0182eaea805p-2},
    TrigCase{1e-9,                   1e-9,                 1}));
// clang-format on

TEST(Trig, ZeroKeepsItsSignAndNonFiniteGivesNaN) {
  EXPECT_TRUE(std::signbit(PortableSine(-0.0)));
  EXPECT_EQ(PortableCosine(-0.0), 1);
  for (double x : {std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_TRUE(std::isnan(PortableSine(x)));
    EXPECT_TRUE(std::isnan(PortableCosine(x)));
  }
  EXPECT_LE(std::fabs(PortableSine(1e300)), 1);
}

bool Neighbours(double a, double b) {
  return a == b || a == std::nextafter(b, 2.0) || a == std::nextafter(b, -2.0);
}

// Within one unit in the last place of the C library's values, whatever the quadrant.
TEST(Trig, NearTheLibraryOverManyTurns) {
  std::mt19937_64 bits(20261223);
  std::uniform_real_distribution<double> angle(-1000, 1000);
  for (int i = 0; i < 100000; ++i) {
    double x = angle(bits);
    ASSERT_TRUE(Neighbours(PortableSine(x), std::sin(x))) << x;
    ASSERT_TRUE(Neighbours(PortableCosine(x), std::cos(x))) << x;
  }
}

}  // namespace
}  // namespace caldovan
