// Every control of the window in one toolkit-free table: what each front end builds its widgets
// from, and what a click on each control runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/colour.h"

namespace caldovan {

struct Engine;

inline constexpr std::string_view kWindowTitle =
    "Solar Caldovan Engine a Repulsione Magnetica     by Quorvel";
// The window is the engine's drawing area; assistive tools name it so.
inline constexpr std::string_view kFrmAccessibleName = "Schema del motore";
// A label whose text the engine changes is told to assistive tools at most this often: the
// chamber volume changes every frame while the engine turns, and a screen reader cannot speak a
// hundred values a second.
inline constexpr std::chrono::milliseconds kAnnounceInterval{500};
inline constexpr int32_t kClientWidth = 18285;  // twips
inline constexpr int32_t kClientHeight = 7980;

enum class Kind : uint8_t {
  Frame,   // group box; its toggle options form one exclusive group
  Toggle,  // option drawn as a push button that stays pressed while chosen
  Button,
  PictureButton,  // caption: the resource of its picture
  DrawingArea,    // picture box with a persistent image
  TextBox,        // read-only, both scroll bars; caption: the resource of its text
  Label,
  BorderedLabel,  // one-line label in a thin frame
  CircleShape,    // filled circle as wide as the box's smaller side, centred
  RectShape,      // filled rectangle
  Image,          // caption: the resource of its picture, shown at its own size
};

constexpr bool IsShape(Kind kind) {
  return kind == Kind::CircleShape || kind == Kind::RectShape;
}

// Fonts by role; all of them bold.
enum class Font : uint8_t {
  Window,   // the window's own: controls without a font of their own inherit it
  Report,   // the report text
  Caption,  // labels, readings and the phase texts
  Heading,  // the program's name and version
  Axis,     // the chart's axis letters
};

// At a fixed pixel size, so that the desktop's dots per inch cannot move the layout.
// clang-format off
constexpr int FontPixels(Font font) {
  switch (font) {
    // NOLINTNEXTLINE(bugprone-branch-clone): one row per font, two fonts of one size
    case Font::Window:  return 11;  // 8.25 points at 96 dots per inch
    case Font::Report:  return 11;  // 8.25
    case Font::Caption: return 13;  // 9.75
    case Font::Heading: return 18;  // 13.5
    case Font::Axis:    return 24;  // 18
  }
  return 11;
}
// clang-format on

enum class Back : uint8_t {
  Face,    // the system's window face colour and text
  System,  // the system's window-background colour and window-text colour
  White,
};

inline constexpr Colour kDefaultFore = -1;  // the text colour that goes with the background

// What a click on a control runs: nothing, a handler, or an option's handler with its index.
class Click {
 public:
  constexpr Click() = default;
  constexpr Click(void (*handler)(Engine&)) : plain_(handler), form_(Plain) {}
  constexpr Click(void (*handler)(Engine&, int16_t)) : option_(handler), form_(Option) {}

  // Told apart by a tag: a handler's address is not a constant in every build (sanitizers).
  constexpr bool IsSet() const { return form_ != None; }
  constexpr bool TakesIndex() const { return form_ == Option; }
  void Run(Engine& e, int16_t index) const {
    if (form_ == Plain) plain_(e);
    if (form_ == Option) option_(e, index);
  }

 private:
  enum Form : uint8_t { None, Plain, Option };
  void (*plain_)(Engine&) = nullptr;
  void (*option_)(Engine&, int16_t) = nullptr;
  Form form_ = None;
};

struct ControlSpec {
  std::string_view name;
  int8_t index;  // place in its indexed group, -1 for a control of its own
  Kind kind;
  std::string_view container;        // empty: the window's client area
  int32_t left, top, width, height;  // twips, relative to the container
  bool shown;
  Font font;
  Back back;
  Colour fore;  // text colour, or a shape's fill
  Click click;
  std::string_view caption;
  std::string_view accessibleName;  // empty: the caption names the control
  // NOLINTNEXTLINE(readability-redundant-member-init): rows leave it out, and -Wextra asks this
  std::string_view toolTip = {};  // shown when the pointer rests on it; empty: none
};

// In stacking order: where controls of one container overlap, the one listed first lies above.
std::span<const ControlSpec> LayoutTable();

// The controls that take the keyboard's focus, in reading order: by their top edge in the
// window's client area, and from left to right where the tops are the same.
std::vector<const ControlSpec*> FocusOrder();

// Every control in the order one reads the window, each container followed by what it holds:
// siblings by their top edge and then their left edge, a container at the place of the first
// control in it that takes the focus, so that those controls come in FocusOrder().
std::vector<const ControlSpec*> ReadingOrder();

}  // namespace caldovan
