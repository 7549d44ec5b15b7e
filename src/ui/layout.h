// Every control of the window in one table, and the loop that builds it into widgets.
#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <span>
#include <string_view>

#include "render/surface.h"

namespace caldovan {

inline constexpr std::string_view kWindowTitle =
    "Solar Caldovan Engine a Repulsione Magnetica     by Quorvel";
// The window is the engine's drawing area; assistive tools name it so.
inline constexpr std::string_view kFrmAccessibleName = "Schema del motore";
inline constexpr int32_t kClientWidth = 18285;  // twips
inline constexpr int32_t kClientHeight = 7980;

// The window's client area in logical pixels.
QSize ClientSize();

enum class Kind : uint8_t {
  Frame,   // group box; its toggle options form one exclusive group
  Toggle,  // option drawn as a push button that stays pressed while chosen
  Button,
  PictureButton,  // caption: the resource of its picture
  DrawingArea,    // picture box with a persistent image
  TextBox,        // read-only, both scroll bars; caption: the resource of its text
  Label,
  BorderedLabel,
  CircleShape,  // filled circle as wide as the box's smaller side, centred
  RectShape,    // filled rectangle
  Image,        // caption: the resource of its picture, shown at its own size
};

// `Window` is the window's own font, which controls without a font of their own inherit.
enum class FontId : uint8_t { Window, A, B, C, D };

enum class Back : uint8_t {
  Face,    // the system's window face colour and text
  System,  // the system's window-background colour and window-text colour
  White,
};

inline constexpr Colour kDefaultFore = -1;  // the text colour that goes with the background

struct ControlSpec {
  std::string_view name;
  int8_t index;  // place in its indexed group, -1 for a control of its own
  Kind kind;
  std::string_view container;        // empty: the window's client area
  int32_t left, top, width, height;  // twips, relative to the container
  std::string_view caption;
  std::string_view accessibleName;  // empty: the caption names the control
  bool shown;
  FontId font;
  Back back;
  Colour fore;  // text colour, or a shape's fill
};

std::span<const ControlSpec> LayoutTable();

// The object name of a control: "BtGo", or "LabM(2)" within an indexed group.
QString ControlName(std::string_view name, int index = -1);

// Bold, at a fixed pixel size so that the desktop's dots per inch cannot move the layout.
QFont ControlFont(FontId font);

// The controls of the window, built from the table as children of `window`.
class Layout {
 public:
  explicit Layout(QWidget& window);

  template <class T = QWidget>
  T& Get(std::string_view name, int index = -1) const {
    return *qobject_cast<T*>(widgets_.value(ControlName(name, index)));
  }

 private:
  QHash<QString, QWidget*> widgets_;
};

}  // namespace caldovan
