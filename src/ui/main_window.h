// The program's one window: its controls, its three drawing surfaces, its timer and the engine.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>

#include "engine/engine.h"
#include "ui/layout.h"
#include "ui/qt_surface.h"
#include "ui/savings.h"
#include "ui/text_announcer.h"

class QAbstractButton;

namespace caldovan {

// The application's display name, the window's title, which assistive tools call it by; before
// the application exists, so that they never see another.
void NameTheApplication();

class MainWindow final : public QWidget, public Controls, public EventPump {
 public:
  // The program's window is the default one; the plain one, which tests compare it with, is
  // MainWindow(kNoSavings).
  explicit MainWindow(Savings savings = {});

  Engine& Core() { return engine_; }
  QtDrawing& FrmSurface() { return frm_; }
  QtDrawing& PctSurface() { return pct_; }
  QtDrawing& PccSurface() { return pcc_; }
  TextAnnouncer& Announcer() { return announcer_; }
  const Layout& Built() const { return layout_; }

  void SetCaption(Ctl control, std::string_view text) override;
  void SetForeColour(Ctl control, Colour colour) override;
  void SetVisible(Ctl control, bool visible) override;
  bool IsVisible(Ctl control) const override;
  void SetLeft(Ctl control, float left) override;
  void SetTop(Ctl control, float top) override;
  void SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) override;
  void MarkOption(OptionGroup group, int index) override;
  void RequestUnload() override;

  // Shows what was drawn, then handles events, waiting for the first one.
  void ProcessEvents() override;
  // Hands what the surfaces drew since the last flush to their widgets for repainting.
  void FlushSurfaces();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a handler, then shows what it drew: drawing outside a run's wait is flushed here.
  void Run(auto handler);
  QWidget& Widget(Ctl control) const { return *controls_[static_cast<size_t>(control)]; }
  Marker* MarkerOf(Ctl control) const { return markers_[static_cast<size_t>(control)]; }

  // First: the layout names the window, which makes its face for assistive tools.
  struct Faces {
    Faces();
  } faces_;
  Layout layout_;  // the surfaces and the engine below live in its widgets
  QtDrawing frm_;
  QtDrawing& pct_;
  QtDrawing& pcc_;
  Engine engine_;
  // A shape's widget is its picture box, which takes a caption as a shape does: not at all.
  std::array<QWidget*, kCtlCount> controls_{};
  std::array<Marker*, kCtlCount> markers_{};  // the shapes'
  PerOptionButton<QAbstractButton*> options_;
  QTimer tim_;
  TextAnnouncer announcer_;
  bool activationPosted_ = false;
};

}  // namespace caldovan
