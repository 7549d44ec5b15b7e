#include "ui/screen_fit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

#include "ui/main_window.h"

namespace caldovan {
namespace {

// Closes as the window inside does: a close request goes to the window's own handler, which
// refuses it while the engine turns.
class ScrollFrame final : public QScrollArea {
 public:
  explicit ScrollFrame(MainWindow& window) : QScrollArea(nullptr), window_(window) {
    setWindowFlags(window.windowFlags());
    setWindowTitle(window.windowTitle());
    setWindowIcon(window.windowIcon());
    setFrameShape(QFrame::NoFrame);
    setWidget(&window);  // a child from now on: its window flags go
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

}  // namespace

bool NeedsScrolling(QSize client, QSize available) {
  return client.width() > available.width() || client.height() > available.height();
}

ScreenFit::ScreenFit(MainWindow& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize();
  if (available.isEmpty() || !NeedsScrolling(window.size(), available)) {
    window.show();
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
  area_->show();
}

ScreenFit::~ScreenFit() = default;

}  // namespace caldovan
