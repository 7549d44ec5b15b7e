// The program's one window as a web page: the controls of the layout table, the three canvases,
// the page's event queue as the event pump, and the engine.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/layout.h"
#include "render/pixel_surface.h"
#include "web/canvas_surface.h"
#include "web/surface_log.h"

namespace caldovan {

class WebPage final : public Controls, public EventPump {
 public:
  WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Builds the page, activates the engine and handles the user's clicks until the window closes.
  void Run();

  void SetCaption(Ctl control, std::string_view text) override;
  void SetForeColour(Ctl control, Colour colour) override;
  void SetVisible(Ctl control, bool visible) override;
  bool IsVisible(Ctl control) const override;
  void SetLeft(Ctl control, float left) override;
  void SetTop(Ctl control, float top) override;
  void SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) override;
  void MarkOption(OptionGroup group, int index) override;
  void RequestUnload() override;

  // Shows what was drawn, waits until the page has queued an event, then handles every queued
  // one.
  void ProcessEvents() override;

 private:
  void BuildControls();
  void Handle(int event);
  // Takes the canvases' sizes and pixel ratio and draws every picture again at them.
  void Redraw();
  int Row(Ctl control) const { return rows_[static_cast<std::size_t>(control)]; }

  // By surface id, the canvases, the surfaces in front of them, and in front of these the logs
  // that the engine draws on, so that each picture can be drawn again at a new ratio.
  std::array<CanvasSurface, kSurfaceIds.size()> canvases_;
  std::array<std::unique_ptr<PixelSurface>, kSurfaceIds.size()> fronts_;
  std::array<SurfaceLog, kSurfaceIds.size()> logs_;
  Engine engine_;
  std::array<int, kCtlCount> rows_{};
  std::array<bool, kCtlCount> visible_{};
  PerOptionButton<int> optionRows_;
};

}  // namespace caldovan
