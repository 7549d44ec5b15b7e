// The fixed geometry of the PV chart `Pct`, in twips before the chart's origin is added: the
// abscissa is the total volume in cm3 / 2 (500 twips a litre), the ordinate a pressure (y down).
#pragma once

namespace caldovan {

inline constexpr double kVolumeAxisEnd = 9000;
inline constexpr double kPressureAxisEnd = -6500;
inline constexpr int kTickCount = 31;         // on each axis, from the origin on
inline constexpr double kLitreSpacing = 500;  // between volume ticks
inline constexpr double kLineEnd = 8500;  // right end of the atmospheric and grey pressure lines
inline constexpr double kChartCeiling = 6000;  // height of the grey volume lines; isotherm
                                               // segments ending this high or higher are left out

}  // namespace caldovan
