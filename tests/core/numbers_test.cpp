#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>

#include <gtest/gtest.h>

#include "model/number_text.h"
#include "model/rounding.h"

namespace caldovan {
namespace {

struct RoundCase {
  double x;
  int32_t expected;
  friend std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.x; }
};

class RoundToInt32Test : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInt32Test, NearestTiesToEven) {
  EXPECT_EQ(RoundToInt32(GetParam().x), GetParam().expected) << GetParam().x;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, RoundToInt32Test,
    ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-62.5, -62},
                      RoundCase{-63.5, -64}, RoundCase{0.5, 0}, RoundCase{-0.5, 0},
                      RoundCase{1.5, 2}, RoundCase{2912.5, 2912}, RoundCase{2913.5, 2914},
                      RoundCase{9302.3256, 9302}, RoundCase{-0.49999999999999994, 0},
                      RoundCase{0.49999999999999994, 0}, RoundCase{4503599627370497.0, 0x7fffffff},
                      RoundCase{2147483646.5, 2147483646}, RoundCase{2147483647.5, 2147483647},
                      RoundCase{-2147483648.5, -2147483648}, RoundCase{-2147483649.5, -2147483648},
                      RoundCase{1e300, 2147483647}, RoundCase{-1e300, -2147483648},
                      RoundCase{kInf, 2147483647}, RoundCase{-kInf, -2147483648},
                      RoundCase{std::nan(""), 0}));

TEST(DivideIgnoringErrors, FailedDivisionLeavesTargetUnchanged) {
  double target = 7;
  DivideIgnoringErrors(0, 0, target);
  EXPECT_EQ(target, 7);
  DivideIgnoringErrors(1, 0, target);
  EXPECT_EQ(target, 7);
  DivideIgnoringErrors(1e308, 1e-308, target);  // overflows to infinity
  EXPECT_EQ(target, 7);
  DivideIgnoringErrors(-3, 2, target);
  EXPECT_EQ(target, -1.5);
}

struct TextCase {
  double value;
  const char* point;
  const char* comma;
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.point; }
};

class RealTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RealTextTest, GeneralForm) {
  const TextCase& c = GetParam();
  EXPECT_EQ(NumberText::Real(c.value, DecimalSeparator(".")).View(), c.point);
  EXPECT_EQ(NumberText::Real(c.value, DecimalSeparator(",")).View(), c.comma);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RealTextTest,
    ::testing::Values(
        TextCase{0.62, "0.62", "0,62"}, TextCase{-0.13, "-0.13", "-0,13"},
        TextCase{1.75, "1.75", "1,75"}, TextCase{200, "200", "200"}, TextCase{0, "0", "0"},
        TextCase{-0.0, "0", "0"}, TextCase{7e-05, "7E-05", "7E-05"},
        TextCase{0.0001, "0.0001", "0,0001"}, TextCase{-1.5e-7, "-1.5E-07", "-1,5E-07"},
        TextCase{1e15, "1E+15", "1E+15"},
        TextCase{999999999999999, "999999999999999", "999999999999999"},
        TextCase{0.1 + 0.2, "0.3", "0,3"},
        TextCase{1.0 / 3, "0.333333333333333", "0,333333333333333"},
        TextCase{2.5e100, "2.5E+100", "2,5E+100"}, TextCase{1000, "1000", "1000"},
        TextCase{-2.5, "-2.5", "-2,5"}, TextCase{0.00001, "1E-05", "1E-05"},
        // Exactly halfway after 15 digits: to the even neighbour.
        TextCase{1000000000000005.0, "1E+15", "1E+15"},
        TextCase{1000000000000015.0, "1.00000000000002E+15", "1,00000000000002E+15"},
        TextCase{123456789012344.5, "123456789012344", "123456789012344"},
        TextCase{123456789012345.5, "123456789012346", "123456789012346"},
        TextCase{999999999999999.5, "1E+15", "1E+15"},
        TextCase{8999999999999995.0, "9E+15", "9E+15"},
        TextCase{0.000123456789012345678, "0.000123456789012346", "0,000123456789012346"},
        TextCase{123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
        TextCase{1e-300, "1E-300", "1E-300"},
        TextCase{std::numeric_limits<double>::max(), "1.79769313486232E+308",
                 "1,79769313486232E+308"},
        TextCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324",
                 "4,94065645841247E-324"},
        TextCase{kInf, "inf", "inf"}, TextCase{-kInf, "-inf", "-inf"},
        TextCase{-std::nan(""), "nan", "nan"}));

// printf's %.15g in the C locale rounds the exact binary value too: the same digits for values
// spread over the whole range of doubles.
TEST(RealText, AgreesWithPrintfOverTheWholeRange) {
  std::mt19937_64 bits(20261223);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t pattern = bits();
    double value = 0;
    std::memcpy(&value, &pattern, sizeof value);  // the browser's C++ library has no bit_cast
    if (!std::isfinite(value)) continue;
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.15G", value == 0 ? 0.0 : value);
    ASSERT_EQ(NumberText::Real(value, DecimalSeparator(".")).View(), expected) << pattern;
  }
}

TEST(IntegerText, DigitsWithLeadingMinus) {
  EXPECT_EQ(NumberText::Integer(0).View(), "0");
  EXPECT_EQ(NumberText::Integer(9302).View(), "9302");
  EXPECT_EQ(NumberText::Integer(-2147483647 - 1).View(), "-2147483648");
}

TEST(DecimalSeparator, KeepsShortTextsOnly) {
  EXPECT_EQ(DecimalSeparator("\xd9\xab").View(), "\xd9\xab");  // Arabic decimal separator
  EXPECT_EQ(DecimalSeparator("").View(), ".");
  EXPECT_EQ(DecimalSeparator("toolong").View(), ".");
}

}  // namespace
}  // namespace caldovan
