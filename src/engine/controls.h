// The controls that the engine changes while the program runs, and what it asks of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>

#include "model/colour.h"
#include "model/engine_state.h"

namespace caldovan {

// Each control once: its enumerator, its name in the layout and its place in an indexed group
// (-1 for a control of its own).
#define CALDOVAN_CONTROLS(X)                \
  X(LabM0, "LabM", 0) /* phase caption */   \
  X(LabM1, "LabM", 1)                       \
  X(LabM2, "LabM", 2) /* lies over LabM1 */ \
  X(Lb1, "Lb1", -1)                         \
  X(LabVf, "LabVf", -1)                     \
  X(LabP, "LabP", -1)                       \
  X(LabF, "LabF", -1)                       \
  X(LabS, "LabS", -1)                       \
  X(LabEI, "LabEI", -1)                     \
  X(LabE, "LabE", -1)                       \
  X(btexit, "btexit", -1)                   \
  X(Tx1, "Tx1", -1)                         \
  X(Sp0, "Sp0", -1)                         \
  X(Spx, "Spx", -1)                         \
  X(Spy, "Spy", -1)                         \
  X(Sp1, "Sp1", -1)

// clang-format off
enum class Ctl : uint8_t {
#define CALDOVAN_CONTROL_ENUMERATOR(id, name, index) id,
  CALDOVAN_CONTROLS(CALDOVAN_CONTROL_ENUMERATOR)
#undef CALDOVAN_CONTROL_ENUMERATOR
  Count
};
// clang-format on

inline constexpr std::size_t kCtlCount = static_cast<std::size_t>(Ctl::Count);

struct ControlRef {
  std::string_view name;
  int8_t index;
};

// Indexed by Ctl.
inline constexpr std::array<ControlRef, kCtlCount> kCtlRefs = {{
#define CALDOVAN_CONTROL_REF(id, name, index) {name, index},
    CALDOVAN_CONTROLS(CALDOVAN_CONTROL_REF)
#undef CALDOVAN_CONTROL_REF
}};

// The exclusive groups of option buttons by layout name, each with its table of options: one
// button per row.
#define CALDOVAN_OPTION_GROUPS(X) X(OpT, kHotWallOptions) X(OpV, kMembraneOptions)

// clang-format off
enum class OptionGroup : uint8_t {
#define CALDOVAN_OPTION_GROUP_ENUMERATOR(id, options) id,
  CALDOVAN_OPTION_GROUPS(CALDOVAN_OPTION_GROUP_ENUMERATOR)
#undef CALDOVAN_OPTION_GROUP_ENUMERATOR
  Count
};
// clang-format on

inline constexpr std::size_t kOptionGroupCount = static_cast<std::size_t>(OptionGroup::Count);

// Indexed by OptionGroup.
inline constexpr std::array<std::string_view, kOptionGroupCount> kOptionGroupNames = {
#define CALDOVAN_OPTION_GROUP_NAME(id, options) #id,
    CALDOVAN_OPTION_GROUPS(CALDOVAN_OPTION_GROUP_NAME)
#undef CALDOVAN_OPTION_GROUP_NAME
};

// Buttons in each group, indexed by OptionGroup.
inline constexpr std::array<std::size_t, kOptionGroupCount> kOptionButtonCounts = {
#define CALDOVAN_OPTION_GROUP_COUNT(id, options) options.size(),
    CALDOVAN_OPTION_GROUPS(CALDOVAN_OPTION_GROUP_COUNT)
#undef CALDOVAN_OPTION_GROUP_COUNT
};

inline constexpr std::size_t kAllOptionButtons =
    std::accumulate(kOptionButtonCounts.begin(), kOptionButtonCounts.end(), std::size_t{0});

constexpr std::size_t OptionButtonCount(OptionGroup group) {
  return kOptionButtonCounts[static_cast<std::size_t>(group)];
}

constexpr bool IsOptionIndex(OptionGroup group, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < OptionButtonCount(group);
}

// One T per option button: each group's own run of them, as long as its table.
template <typename T>
class PerOptionButton {
 public:
  constexpr std::span<T> operator[](OptionGroup group) {
    std::size_t first = 0;
    for (std::size_t g = 0; g < static_cast<std::size_t>(group); ++g)
      first += kOptionButtonCounts[g];
    return std::span<T>(buttons_).subspan(first, OptionButtonCount(group));
  }

 private:
  std::array<T, kAllOptionButtons> buttons_{};
};

// Controls of the window, positions in twips relative to each control's container.
class Controls {
 public:
  virtual ~Controls() = default;
  virtual void SetCaption(Ctl control, std::string_view text) = 0;
  virtual void SetForeColour(Ctl control, Colour colour) = 0;
  virtual void SetVisible(Ctl control, bool visible) = 0;
  virtual bool IsVisible(Ctl control) const = 0;
  // Shapes are placed with single-precision numbers.
  virtual void SetLeft(Ctl control, float left) = 0;
  virtual void SetTop(Ctl control, float top) = 0;
  virtual void SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  // Marks an option as the chosen one of its group without running its click handler.
  virtual void MarkOption(OptionGroup group, int index) = 0;
  // Asks the window to close; the request comes back through Form_Unload.
  virtual void RequestUnload() = 0;
};

}  // namespace caldovan
