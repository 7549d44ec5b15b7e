#include "web/web_page.h"

#include <string>
#include <string_view>

#include "engine/commands.h"
#include "render/difference_surface.h"
#include "render/pixels.h"
#include "web/page_calls.h"

namespace caldovan {
namespace {

// The desktop's light window face and its window background, as the page paints them.
constexpr Colour kFaceColour = Rgb(239, 239, 239);
constexpr Colour kSystemColour = kWhite;

int RowOf(std::string_view name, int index) {
  const auto table = LayoutTable();
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].name == name && table[row].index == index) return static_cast<int>(row);
  return -1;
}

Colour BackColour(Back back) {
  switch (back) {
    case Back::Face:
      return kFaceColour;
    case Back::System:
      return kSystemColour;
    case Back::White:
      return kLabelBackground;
  }
  return kFaceColour;
}

// The page's name for each kind of control.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Frame:
      return "frame";
    case Kind::Toggle:
      return "toggle";
    case Kind::Button:
      return "button";
    case Kind::PictureButton:
      return "picture";
    case Kind::DrawingArea:
      return "area";
    case Kind::TextBox:
      return "textbox";
    case Kind::Label:
      return "label";
    case Kind::BorderedLabel:
      return "bordered";
    case Kind::CircleShape:
      return "circle";
    case Kind::RectShape:
      return "rect";
    case Kind::Image:
      return "image";
  }
  return "label";
}

// The page serves the pictures and the report beside itself: ":/sun.png" is "sun.png".
std::string Resource(const ControlSpec& c) {
  const bool named =
      c.kind == Kind::PictureButton || c.kind == Kind::Image || c.kind == Kind::TextBox;
  std::string_view caption = c.caption;
  if (named && caption.starts_with(":/")) caption.remove_prefix(2);
  return std::string(caption);
}

std::size_t Index(SurfaceId id) {
  return static_cast<std::size_t>(id);
}

using Fronts = std::array<std::unique_ptr<PixelSurface>, kSurfaceIds.size()>;

// At ratio 1 until the page gives its own, before anything is drawn.
Fronts FrontsOf(std::array<CanvasSurface, kSurfaceIds.size()>& canvases) {
  const Surfaces surfaces = page_draws_plainly() != 0 ? Surfaces::Plain : Surfaces::Difference;
  Fronts fronts;
  for (SurfaceId id : kSurfaceIds)
    fronts[Index(id)] = MakePixelSurface(id, canvases[Index(id)], 1, surfaces);
  return fronts;
}

// Room for the calls since a clear (48 bytes each). The window's picture is one frame (at most
// about 70 calls), the gauge its ruler; the chart adds a segment of its trace every frame to its
// thousand calls, and keeps 20 minutes of turning (6 MB).
constexpr std::size_t kFrameCalls = 1024;
constexpr std::size_t kChartCalls = std::size_t{1} << 17;

}  // namespace

WebPage::WebPage()
    : canvases_{CanvasSurface(static_cast<int>(SurfaceId::Frm), 0, 0),
                CanvasSurface(static_cast<int>(SurfaceId::Pct), 0, 0),
                CanvasSurface(static_cast<int>(SurfaceId::PcC), 0, 0)},
      fronts_(FrontsOf(canvases_)),
      logs_{SurfaceLog(*fronts_[Index(SurfaceId::Frm)], kFrameCalls),
            SurfaceLog(*fronts_[Index(SurfaceId::Pct)], kChartCalls),
            SurfaceLog(*fronts_[Index(SurfaceId::PcC)], kFrameCalls)},
      engine_(logs_[Index(SurfaceId::Frm)], logs_[Index(SurfaceId::Pct)],
              logs_[Index(SurfaceId::PcC)], *this, *this) {
  for (std::size_t i = 0; i < kCtlCount; ++i) {
    rows_[i] = RowOf(kCtlRefs[i].name, kCtlRefs[i].index);
    visible_[i] = LayoutTable()[static_cast<std::size_t>(rows_[i])].shown;
  }
  for (std::size_t g = 0; g < kOptionGroupCount; ++g) {
    std::span<int> rows = optionRows_[static_cast<OptionGroup>(g)];
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i] = RowOf(kOptionGroupNames[g], static_cast<int>(i));
  }
  char separator[8] = {};
  page_decimal_separator(separator, sizeof separator);
  engine_.separator = DecimalSeparator(separator);
}

void WebPage::BuildControls() {
  const std::string title(kWindowTitle);
  const std::string name(kFrmAccessibleName);
  page_set_client(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight),
                  FontPixels(Font::Window), kFaceColour, title.c_str(), name.c_str());
  page_add_surface(static_cast<int>(SurfaceId::Frm), -1, TwipsToPixels(kClientWidth),
                   TwipsToPixels(kClientHeight), kFaceColour);
  const auto table = LayoutTable();
  for (const ControlSpec* control : ReadingOrder()) {
    const ControlSpec& c = *control;
    const std::string caption = Resource(c);
    const std::string name(c.accessibleName.empty() ? c.caption : c.accessibleName);
    const std::string tip(c.toolTip);
    const int font = c.font == Font::Window ? 0 : FontPixels(c.font);
    page_add_control(static_cast<int>(control - table.data()), KindName(c.kind),
                     RowOf(c.container, -1), TwipsToPixels(c.left), TwipsToPixels(c.top),
                     TwipsToPixels(c.width), TwipsToPixels(c.height), caption.c_str(), name.c_str(),
                     tip.c_str(), c.shown, font, BackColour(c.back), c.fore);
  }
  // The labels whose text the engine writes have names of their own, as their text cannot name
  // them.
  for (int row : rows_) {
    const ControlSpec& c = table[static_cast<std::size_t>(row)];
    const bool label = c.kind == Kind::Label || c.kind == Kind::BorderedLabel;
    if (label && !c.accessibleName.empty())
      page_add_live_region(row, static_cast<int>(kAnnounceInterval.count()));
  }
  for (SurfaceId id : {SurfaceId::Pct, SurfaceId::PcC}) {
    const int row = RowOf(NameOf(id), -1);
    const ControlSpec& c = table[static_cast<std::size_t>(row)];
    page_add_surface(static_cast<int>(id), row, TwipsToPixels(c.width), TwipsToPixels(c.height),
                     BackColour(c.back));
  }
  // The ratio to draw at, and the canvases at their shown sizes; nothing is drawn yet.
  Redraw();
}

void WebPage::Redraw() {
  const double ratio = page_take_ratio(kRatioEvent);
  for (SurfaceId id : kSurfaceIds) {
    const int canvas = static_cast<int>(id);
    canvases_[Index(id)].Resize(page_canvas_width(canvas), page_canvas_height(canvas));
    fronts_[Index(id)]->Restart(ratio);
    // Between two frames: the log holds what the canvas showed, and nothing of the engine
    // changes.
    logs_[Index(id)].Replay();
  }
}

void WebPage::Run() {
  BuildControls();
  page_set_running_flag(&engine_.s.Running);
  page_set_one_step_flag(&engine_.s.OneStep);
  page_set_waiting_flag(&engine_.s.Waiting);
  // The timer runs from the window's creation on: the activation's frames wait for its ticks.
  page_start(static_cast<int>(kTickInterval.count()), kTickEvent, kNoEvent);
  Form_Activate(engine_);
  while (!engine_.Unloaded) ProcessEvents();
}

void WebPage::ProcessEvents() {
  for (const std::unique_ptr<PixelSurface>& front : fronts_) front->Settle();
  if (page_pending() == 0) page_wait_for_event();
  for (int event = page_next_event(); event != kNoEvent; event = page_next_event()) Handle(event);
}

void WebPage::Handle(int event) {
  if (engine_.Unloaded) return;
  if (event == kTickEvent) {
    Tim_Timer(engine_);
    return;
  }
  if (event == kRatioEvent) {
    Redraw();
    return;
  }
  const auto table = LayoutTable();
  if (event < 0 || static_cast<std::size_t>(event) >= table.size()) return;
  const ControlSpec& c = table[static_cast<std::size_t>(event)];
  // A toggle is pressed before its handler runs, as a desktop option button is.
  if (c.kind == Kind::Toggle) page_mark_option(event);
  c.click.Run(engine_, c.index);
}

void WebPage::SetCaption(Ctl control, std::string_view text) {
  page_set_caption(Row(control), text.data(), static_cast<int>(text.size()));
}

void WebPage::SetForeColour(Ctl control, Colour colour) {
  page_set_fore(Row(control), colour);
}

void WebPage::SetVisible(Ctl control, bool visible) {
  visible_[static_cast<std::size_t>(control)] = visible;
  page_set_visible(Row(control), visible);
}

bool WebPage::IsVisible(Ctl control) const {
  return visible_[static_cast<std::size_t>(control)];
}

void WebPage::SetLeft(Ctl control, float left) {
  page_set_left(Row(control), TwipsToPixels(left));
}

void WebPage::SetTop(Ctl control, float top) {
  page_set_top(Row(control), TwipsToPixels(top));
}

void WebPage::SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) {
  page_set_bounds(Row(control), TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                  TwipsToPixels(height));
}

void WebPage::MarkOption(OptionGroup group, int index) {
  if (!IsOptionIndex(group, index)) return;
  page_mark_option(optionRows_[group][static_cast<std::size_t>(index)]);
}

void WebPage::RequestUnload() {
  if (Form_Unload(engine_)) page_end();
}

}  // namespace caldovan
