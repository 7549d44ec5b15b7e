// Driving the real window as a user does: clicks are posted to the event queue and handled by
// whichever event processing comes next, the waits of the window's own frames included; the
// application's event loop runs until the window closes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/commands.h"
#include "ui/main_window.h"

namespace caldovan::testing {

// A shown button gets a press and a release at its centre. A hidden one cannot be reached with
// the mouse, so its click() is queued instead, to be handled in the same place.
inline void PostClick(QAbstractButton& button) {
  if (button.isHidden()) {
    QMetaObject::invokeMethod(&button, &QAbstractButton::click, Qt::QueuedConnection);
    return;
  }
  const QPointF centre = QRectF(button.rect()).center();
  const QPointF global = button.mapToGlobal(centre);
  QCoreApplication::postEvent(
      &button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      &button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
}

// The event that a posted click delivers first, for watching it arrive.
inline bool IsPostedClick(const QEvent& event) {
  return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MetaCall;
}

// A tick of the window's timer `Tim`: the program's one timer of that interval, which ends every
// frame's wait.
inline bool IsWindowTick(const QObject& receiver, const QEvent& event) {
  if (event.type() != QEvent::Timer) return false;
  auto* timer = qobject_cast<const QTimer*>(&receiver);
  return timer != nullptr && timer->intervalAsDuration() == kTickInterval;
}

// Ends the process should it still be running `limit` from now: a run that never returns keeps
// the event loop from handling anything, a timer included.
class HangGuard {
 public:
  explicit HangGuard(std::chrono::milliseconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
          std::fprintf(stderr, "still running after %lld ms: a run never returned\n",
                       static_cast<long long>(limit.count()));
          std::abort();
        }) {}
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

// Runs the application's event loop as the program's main does, until the last window closes,
// and returns its exit code. Should the window stay open past `limit`, the engine is stopped and
// the window closed so that the test ends.
inline int ExecUntilWindowCloses(MainWindow& window, std::chrono::milliseconds limit) {
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, &window, [&window] {
    ADD_FAILURE() << "the window was still open when the time ran out";
    BtStop_Click(window.Core());
    window.close();
    QCoreApplication::exit(1);
  });
  watchdog.start(limit);
  HangGuard guard(2 * limit);
  const bool quitOnClose = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(true);
  int code = QApplication::exec();
  QApplication::setQuitOnLastWindowClosed(quitOnClose);
  return code;
}

}  // namespace caldovan::testing
