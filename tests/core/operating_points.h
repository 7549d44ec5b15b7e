// Operating points, one membrane option with one hot-wall option, as the tests sweep them: every
// row of both option tables, so that a new option is swept without touching a test.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/operating_point.h"
#include "model/engine_state.h"

namespace caldovan::testing {

struct OperatingPoint {
  int16_t membrane, hotWall;
  bool operator==(const OperatingPoint&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const OperatingPoint& p) {
    return os << "OpV" << p.membrane << "_OpT" << p.hotWall;
  }
};

// Membrane by membrane, each with every hot wall.
inline std::vector<OperatingPoint> EveryOperatingPoint() {
  std::vector<OperatingPoint> points;
  for (std::size_t m = 0; m < kMembraneOptions.size(); ++m)
    for (std::size_t h = 0; h < kHotWallOptions.size(); ++h)
      points.push_back({static_cast<int16_t>(m), static_cast<int16_t>(h)});
  return points;
}

// A test's name for a parameter that prints as its operating point: "OpV1_OpT2".
inline std::string PointName(const OperatingPoint& point) {
  std::ostringstream name;
  name << point;
  return name.str();
}

// The membrane first, as a user would choose: the hot wall's handler then calibrates with both.
inline void Choose(Engine& e, const OperatingPoint& point) {
  OpV_Click(e, point.membrane);
  OpT_Click(e, point.hotWall);
}

// The row of `rows` for `point`, a test's expected figures; none when the option tables have
// grown past the rows: the test then runs on and prints the row it would expect (MissingRow).
template <typename Row>
const Row* FindRow(std::span<const Row> rows, const OperatingPoint& point) {
  for (const Row& row : rows)
    if (row.point == point) return &row;
  return nullptr;
}

// What a test says of a point without its row in `table`: the row as the run computed it, for
// the maintainer to check and then to paste. The figures are what the program does now, right or
// wrong.
inline std::string MissingRow(const OperatingPoint& point, std::string_view table,
                              std::string_view row) {
  std::ostringstream text;
  text << "no expected figures for " << point << " in " << table
       << ". This run computed the row below; check its figures, then add it:\n"
       << row;
  return text.str();
}

}  // namespace caldovan::testing
