#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <string>

#include <sys/resource.h>

#include "engine/commands.h"
#include "engine/run_loop.h"
#include "render/pixels.h"
#include "ui/caption_label.h"
#include "ui/qt_paint.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

// Stack that one more nested run takes, from the click's delivery to the next wait: measured at
// about 1.8 KB for a posted click, 2.5 KB with the sanitizers, 3.8 KB for a click from the X
// server; twice that leaves room for deeper toolkit paths.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kStackPerNestedRun = uint64_t{16} * 1024;
#else
constexpr uint64_t kStackPerNestedRun = uint64_t{8} * 1024;
#endif

// The main thread's stack limit in bytes; 0 when there is none.
uint64_t StackLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return limit.rlim_cur;
}

constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;  // no system menu, no buttons

// Every size of the application icon that is compiled in.
QIcon ShippedIcon() {
  QIcon icon;
  QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) icon.addFile(it.next());
  return icon;
}

// The top-level window, to assistive tools a frame with the window's title: this window, or the
// scroll area that holds it on a small screen. Held in an area, this window is the schematic
// that it draws, under its own name.
class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

  QAccessible::Role role() const override {
    return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
  }

  QString text(QAccessible::Text t) const override {
    const QWidget& w = *widget();
    if (!w.isWindow() || w.accessibleName().isEmpty()) return QAccessibleWidget::text(t);
    if (t == QAccessible::Name) return w.windowTitle();
    if (t == QAccessible::Description) return w.accessibleName();
    return QAccessibleWidget::text(t);
  }
};

// Qt's application names itself by the program's file name.
class ApplicationAccessible final : public QAccessibleApplication {
 public:
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QGuiApplication::applicationDisplayName();
    return QAccessibleApplication::text(t);
  }
};

QAccessibleInterface* ApplicationFactory(const QString&, QObject* object) {
  if (object == nullptr || object != QCoreApplication::instance()) return nullptr;
  return new ApplicationAccessible;
}

QAccessibleInterface* WindowFactory(const QString&, QObject* object) {
  if (dynamic_cast<MainWindow*>(object) != nullptr)
    return new WindowAccessible(static_cast<QWidget*>(object));
  // The scroll area that holds the window: a class of its own, whose name is asked for before
  // Qt's own factories are asked for a scroll area's.
  auto* area = qobject_cast<QScrollArea*>(object);
  if (area != nullptr && dynamic_cast<MainWindow*>(area->widget()) != nullptr)
    return new WindowAccessible(area);
  return nullptr;
}

}  // namespace

void NameTheApplication() {
  // Being the window's title, Qt does not add it to the title.
  QGuiApplication::setApplicationDisplayName(
      QString::fromUtf8(kWindowTitle.data(), static_cast<qsizetype>(kWindowTitle.size())));
  QAccessible::installFactory(&ApplicationFactory);
}

// Once the application exists: the factory that it installs for Qt's widgets, asked after the
// factories installed later, would make this window a plain widget's face.
MainWindow::Faces::Faces() {
  NameTheApplication();
  QAccessible::installFactory(&WindowFactory);
}

void MainWindow::Run(auto handler) {
  if (engine_.Unloaded) return;
  handler(engine_);
  FlushSurfaces();
}

MainWindow::MainWindow(Savings savings)
    : QWidget(nullptr, kWindowFlags),
      layout_(*this, savings),
      frm_(SurfaceId::Frm, *this, QPalette::Window, ClientSize(), savings),
      pct_(layout_.Get<SurfaceView>(NameOf(SurfaceId::Pct)).Drawing()),
      pcc_(layout_.Get<SurfaceView>(NameOf(SurfaceId::PcC)).Drawing()),
      engine_(frm_.Front(), pct_.Front(), pcc_.Front(), *this, *this) {
  setWindowTitle(QString::fromUtf8(kWindowTitle.data(), kWindowTitle.size()));
  setWindowIcon(ShippedIcon());
  setFixedSize(ClientSize());
  // The Frm image covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  engine_.separator = DecimalSeparator(QLocale::system().decimalPoint().toStdString());
  engine_.MaxRunDepth = RunDepthForStack(StackLimit(), kStackPerNestedRun);

  for (size_t i = 0; i < kCtlCount; ++i) {
    const ControlRef& ref = kCtlRefs[i];
    markers_[i] = layout_.FindMarker(ref.name, ref.index);
    controls_[i] =
        markers_[i] != nullptr ? &markers_[i]->Picture() : &layout_.Get(ref.name, ref.index);
  }
  for (size_t g = 0; g < kOptionGroupCount; ++g) {
    std::span<QAbstractButton*> buttons = options_[static_cast<OptionGroup>(g)];
    for (size_t i = 0; i < buttons.size(); ++i) {
      buttons[i] = &layout_.Get<QAbstractButton>(kOptionGroupNames[g], static_cast<int>(i));
    }
  }

  for (const ControlSpec& c : LayoutTable()) {
    if (!c.click.IsSet()) continue;
    QAbstractButton& button = layout_.Get<QAbstractButton>(c.name, c.index);
    button.installEventFilter(this);
    connect(&button, &QAbstractButton::clicked, this,
            [this, click = c.click, index = int16_t{c.index}] {
              Run([click, index](Engine& e) { click.Run(e, index); });
            });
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
  for (Marker* marker : markers_)
    if (marker != nullptr) marker->Flush();
}

void MainWindow::ProcessEvents() {
  FlushSurfaces();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MainWindow::SetCaption(Ctl control, std::string_view text) {
  QWidget& w = Widget(control);
  // The label has a name of its own; what it shows is read as its description.
  if (auto* label = qobject_cast<CaptionLabel*>(&w)) {
    if (label->SetCaption(text)) announcer_.Changed(*label);
    return;
  }
  QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
    button->setText(caption);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(&w)) {
    box->setPlainText(caption);
  }
}

void MainWindow::SetForeColour(Ctl control, Colour colour) {
  if (Marker* marker = MarkerOf(control)) {
    marker->SetFill(ToQColor(colour));
    return;
  }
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
  if (Marker* marker = MarkerOf(control)) {
    marker->SetVisible(visible);
    return;
  }
  Widget(control).setVisible(visible);
}

// The control's own setting, whether or not the window is on screen yet.
bool MainWindow::IsVisible(Ctl control) const {
  if (const Marker* marker = MarkerOf(control)) return !marker->IsHidden();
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
  if (Marker* marker = MarkerOf(control)) {
    QRect box = marker->Geometry();
    box.moveLeft(ShapePixels(left));
    marker->SetGeometry(box);
    return;
  }
  QWidget& w = Widget(control);
  QPoint to(ShapePixels(left), w.y());
  if (to != w.pos()) w.move(to);
}

void MainWindow::SetTop(Ctl control, float top) {
  if (Marker* marker = MarkerOf(control)) {
    QRect box = marker->Geometry();
    box.moveTop(ShapePixels(top));
    marker->SetGeometry(box);
    return;
  }
  QWidget& w = Widget(control);
  QPoint to(w.x(), ShapePixels(top));
  if (to != w.pos()) w.move(to);
}

void MainWindow::SetBounds(Ctl control, int32_t left, int32_t top, int32_t width, int32_t height) {
  const QRect box(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                  TwipsToPixels(height));
  if (Marker* marker = MarkerOf(control)) {
    marker->SetGeometry(box);
    return;
  }
  Widget(control).setGeometry(box);
}

void MainWindow::MarkOption(OptionGroup group, int index) {
  if (!IsOptionIndex(group, index)) return;
  const std::span<QAbstractButton*> buttons = options_[group];
  QAbstractButton* chosen = buttons[static_cast<size_t>(index)];
  // setChecked does not emit clicked, so the option's handler does not run.
  chosen->setChecked(true);
  // Tab stops once in an exclusive group, the arrow keys move within it; Qt makes the button
  // that last had focus the stop, and before any had, the chosen one should be.
  for (QAbstractButton* b : buttons)
    b->setFocusPolicy(b == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Return and Enter press a button as Space does, down while held and clicked on release: Qt
  // gives them to default buttons of dialogs only.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier,
                    QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &space);
    return true;
  }
  // Qt moves between buttons by where they lie, so in a row of options only Left and Right
  // would: Up and Down choose the previous and next one too, as in any group of radio buttons.
  if (event->type() == QEvent::KeyPress && static_cast<QAbstractButton*>(watched)->isCheckable()) {
    const int along = key->key() == Qt::Key_Up     ? Qt::Key_Left
                      : key->key() == Qt::Key_Down ? Qt::Key_Right
                                                   : 0;
    if (along != 0) {
      QKeyEvent moved(QEvent::KeyPress, along, key->modifiers());
      QCoreApplication::sendEvent(watched, &moved);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The top-level window: the scroll area that holds this one on a small screen, or this one.
void MainWindow::RequestUnload() {
  window()->close();
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Maximised, the window is larger than its picture, which stays at the top left.
  if (size() != ClientSize()) {
    const QRegion beyond = event->region() - QRect(QPoint(0, 0), ClientSize());
    for (const QRect& r : beyond) painter.fillRect(r, palette().color(QPalette::Window));
  }
  frm_.Paint(painter, event->region());
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activationPosted_) return;
  activationPosted_ = true;
  // Queued: the activation runs frames that pump events, which must not happen inside a show.
  auto activate = [this] { Run(&Form_Activate); };
  QMetaObject::invokeMethod(this, activate, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (Form_Unload(engine_)) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace caldovan
