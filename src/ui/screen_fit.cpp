#include "ui/screen_fit.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "ui/main_window.h"

namespace caldovan {

// Closes as the window inside does: a close request goes to the window's own handler, which
// refuses it while the engine turns. A class of its own to assistive tools, which see it as the
// window's frame.
class ScrollFrame final : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollFrame(MainWindow& window) : QScrollArea(nullptr), window_(window) {
    setWindowFlags(window.windowFlags());
    setWindowTitle(window.windowTitle());
    setWindowIcon(window.windowIcon());
    setFrameShape(QFrame::NoFrame);
    setWidget(&window);  // a child from now on: its window flags go
    // Qt may have made it a plain scroll area's face while that part of it was being built.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(this);
    if (face != nullptr && face->role() != QAccessible::Window)
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
  }
  ~ScrollFrame() override { takeWidget(); }  // the window is not ours to delete

 protected:
  // With room enough for the height, the usual wheel scrolls sideways instead of doing nothing.
  void wheelEvent(QWheelEvent* event) override {
    if (verticalScrollBar()->maximum() == 0 && event->angleDelta().x() == 0) {
      QCoreApplication::sendEvent(horizontalScrollBar(), event);
      return;
    }
    QScrollArea::wheelEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    if (window_.close()) {
      event->accept();
    } else {
      event->ignore();
    }
  }

 private:
  MainWindow& window_;
};

bool NeedsScrolling(QSize client, QSize available) {
  return client.width() > available.width() || client.height() > available.height();
}

namespace {

// The size the window keeps offers no maximise, but a compositor may configure one all the same
// (Qt's own title bar on Wayland has the button), and a maximised Wayland window must take the
// configured size exactly or the compositor ends the program. So a maximised or full-screen
// window takes any size, its content where it was, and keeps its own again once it is back.
class KeepsItsSize final : public QObject {
 public:
  explicit KeepsItsSize(QWidget& top) : QObject(&top), top_(top), normal_(top.maximumSize()) {
    top.installEventFilter(this);
  }

  // Once the window exists: a request to maximise is sent to the compositor before the state
  // changes, and its configured size comes back later.
  void Watch() {
    if (QWindow* handle = top_.windowHandle())
      connect(handle, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (Configured(state)) top_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      });
  }

 protected:
  // Not at the request to restore, which would shrink the window while the compositor still
  // holds it maximised, but when its configure has brought the window back within its size.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &top_ && event->type() == QEvent::Resize && top_.maximumSize() != normal_ &&
        top_.windowHandle() != nullptr && !Configured(top_.windowHandle()->windowState()) &&
        top_.width() <= normal_.width() && top_.height() <= normal_.height())
      top_.setMaximumSize(normal_);
    return false;
  }

 private:
  static bool Configured(Qt::WindowState state) {
    return state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
  }

  QWidget& top_;
  const QSize normal_;
};

void ShowKeepingItsSize(QWidget& top) {
  auto* keeps = new KeepsItsSize(top);
  top.show();
  keeps->Watch();
}

}  // namespace

ScreenFit::ScreenFit(MainWindow& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize();
  if (available.isEmpty() || !NeedsScrolling(window.size(), available)) {
    ShowKeepingItsSize(window);
    return;
  }
  area_ = std::make_unique<ScrollFrame>(window);
  // Room for the scroll bars that the smaller side needs, and no more than the window needs.
  const int bar = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize whole = window.size();
  if (window.width() > available.width()) whole.rheight() += bar;
  if (whole.height() > available.height()) whole.rwidth() += bar;
  area_->setMaximumSize(whole);
  area_->resize(whole.boundedTo(available));
  ShowKeepingItsSize(*area_);
}

ScreenFit::~ScreenFit() = default;

}  // namespace caldovan

#include "screen_fit.moc"
