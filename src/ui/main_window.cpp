#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <string>

#include <sys/resource.h>

#include "model/calibration.h"
#include "model/run_loop.h"
#include "render/pv_chart.h"
#include "ui/commands.h"

namespace caldovan {
namespace {

// The controls behind Ctl, in its order.
constexpr std::array<std::string_view, kCtlCount> kCtlNames = {
    "LabM(0)", "LabM(1)", "LabM(2)", "Lb1", "LabVf", "LabP", "LabF", "LabS",
    "LabEI",   "LabE",    "btexit",  "Tx1", "Sp0",   "Spx",  "Spy",  "Sp1",
};

struct Click {
  std::string_view control;
  void (*handler)(Engine&);
};

constexpr Click kClicks[] = {
    {"BtGo", &BtGo_Click},     {"BtStop", &BtStop_Click},   {"btexit", &btexit_Click},
    {"BtStep", &BtStep_Click}, {"BtStepb", &BtStepb_Click}, {"BtRel", &BtRel_Click},
    {"OptL", &OptL_Click},     {"OptR", &OptR_Click},       {"BtPp", &BtPp_Click},
    {"BtPm", &BtPm_Click},     {"BtClear", &BtClear_Click},
};

struct OptionClick {
  std::string_view group;  // in OptionGroup's order
  void (*handler)(Engine&, int16_t);
};

constexpr OptionClick kOptionClicks[] = {{"OpT", &OpT_Click}, {"OpV", &OpV_Click}};

// Stack that one more nested run takes, from the click's delivery to the next wait: measured at
// about 1.8 KB for a posted click, 2.5 KB with the sanitizers, 3.8 KB for a click from the X
// server; twice that leaves room for deeper toolkit paths.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kStackPerNestedRun = 16 * 1024;
#else
constexpr uint64_t kStackPerNestedRun = 8 * 1024;
#endif

// The main thread's stack limit in bytes; 0 when there is none.
uint64_t StackLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return limit.rlim_cur;
}

constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;  // no system menu, no buttons

}  // namespace

void MainWindow::Run(auto handler) {
  if (engine_.Unloaded) return;
  handler(engine_);
  FlushSurfaces();
}

MainWindow::MainWindow()
    : QWidget(nullptr, kWindowFlags),
      layout_(*this),
      frm_("Frm", *this, QPalette::Window, ClientSize()),
      pct_(layout_.Get<SurfaceView>("Pct").Surface()),
      pcc_(layout_.Get<SurfaceView>("PcC").Surface()),
      engine_(frm_, pct_, pcc_, *this, *this) {
  setWindowTitle(QString::fromUtf8(kWindowTitle.data(), kWindowTitle.size()));
  setFixedSize(ClientSize());
  // The Frm image covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  engine_.separator = DecimalSeparator(QLocale::system().decimalPoint().toStdString());
  engine_.MaxRunDepth = RunDepthForStack(StackLimit(), kStackPerNestedRun);

  for (size_t i = 0; i < kCtlNames.size(); ++i) controls_[i] = &layout_.Get(kCtlNames[i]);

  for (const Click& click : kClicks) {
    connect(&layout_.Get<QAbstractButton>(click.control), &QAbstractButton::clicked, this,
            [this, handler = click.handler] { Run(handler); });
  }
  for (size_t g = 0; g < std::size(kOptionClicks); ++g) {
    for (int i = 0; i < kOptionsPerGroup; ++i) {
      QAbstractButton& option = layout_.Get<QAbstractButton>(kOptionClicks[g].group, i);
      options_[g][static_cast<size_t>(i)] = &option;
      connect(&option, &QAbstractButton::clicked, this,
              [this, handler = kOptionClicks[g].handler, index = static_cast<int16_t>(i)] {
                Run([handler, index](Engine& e) { handler(e, index); });
              });
    }
  }

  tim_.setTimerType(Qt::PreciseTimer);
  tim_.setInterval(kTickInterval);
  // Only ends a frame's wait: a timer does not fire again while its own slot runs.
  connect(&tim_, &QTimer::timeout, this, [this] { Tim_Timer(engine_); });
  tim_.start();
}

void MainWindow::FlushSurfaces() {
  if (engine_.Unloaded) return;
  frm_.Flush();
  pct_.Flush();
  pcc_.Flush();
}

void MainWindow::ProcessEvents() {
  FlushSurfaces();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MainWindow::SetCaption(Ctl control, std::string_view text) {
  QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QWidget& w = Widget(control);
  if (auto* label = qobject_cast<QLabel*>(&w)) {
    label->setText(caption);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
    button->setText(caption);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(&w)) {
    box->setPlainText(caption);
  }
}

void MainWindow::SetForeColour(Ctl control, Colour colour) {
  QWidget& w = Widget(control);
  QPalette::ColorRole role = QPalette::WindowText;
  if (qobject_cast<QAbstractButton*>(&w) != nullptr) role = QPalette::ButtonText;
  if (qobject_cast<QPlainTextEdit*>(&w) != nullptr) role = QPalette::Text;
  QColor c = ToQColor(colour);
  QPalette palette = w.palette();
  if (palette.color(role) == c) return;
  palette.setColor(role, c);
  w.setPalette(palette);
}

void MainWindow::SetVisible(Ctl control, bool visible) {
  Widget(control).setVisible(visible);
}

// The control's own setting, whether or not the window is on screen yet.
bool MainWindow::IsVisible(Ctl control) const {
  return !Widget(control).isHidden();
}

namespace {

// Shapes may be sent far off their picture (the torque has no bound); Qt's geometry arithmetic
// must stay inside int, and anything this far out is clipped all the same.
int32_t ShapePixels(float twips) {
  constexpr int32_t kFarOff = 1 << 20;
  return std::clamp(TwipsToPixels(twips), -kFarOff, kFarOff);
}

}  // namespace

void MainWindow::SetLeft(Ctl control, float left) {
  QWidget& w = Widget(control);
  QPoint to(ShapePixels(left), w.y());
  if (to != w.pos()) w.move(to);
}

void MainWindow::SetTop(Ctl control, float top) {
  QWidget& w = Widget(control);
  QPoint to(w.x(), ShapePixels(top));
  if (to != w.pos()) w.move(to);
}

void MainWindow::SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) {
  Widget(control).setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                              TwipsToPixels(height));
}

void MainWindow::MarkOption(OptionGroup group, int index) {
  if (index < 0 || index >= kOptionsPerGroup) return;
  // setChecked does not emit clicked, so the option's handler does not run.
  options_[static_cast<size_t>(group)][static_cast<size_t>(index)]->setChecked(true);
}

void MainWindow::RequestUnload() {
  close();
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  frm_.Paint(painter, event->region());
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activationPosted_) return;
  activationPosted_ = true;
  // Queued: the activation runs frames that pump events, which must not happen inside a show.
  QMetaObject::invokeMethod(
      this, [this] { Run(&Form_Activate); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (Form_Unload(engine_)) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace caldovan
