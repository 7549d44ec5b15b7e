// The window on a real Wayland compositor (tests/wayland.py starts one): a maximise while the
// engine turns goes to the compositor, whose configured size the window must take exactly, or
// the compositor ends the connection and with it this process.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/screen_fit.h"

namespace caldovan {
namespace {

QAbstractButton& Button(MainWindow& window, const char* name) {
  return *window.findChild<QAbstractButton*>(name);
}

// Runs `step` every 20 ms until it returns true; a run's wait handles the ticks.
void Every20ms(QObject& owner, std::function<bool()> step) {
  auto* timer = new QTimer(&owner);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
    if (step()) timer->deleteLater();
  });
  timer->start(20);
}

TEST(Wayland, AMaximiseWhileTurningIsTakenAndUndoneAndXCloses) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
  MainWindow window;
  ScreenFit fit(window);
  QWidget& top = fit.Area() != nullptr ? static_cast<QWidget&>(*fit.Area()) : window;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  const QSize normal = top.size();
  const QRect go = Button(window, "BtGo").geometry();

  enum Phase { Maximising, Turning, Restoring, Done };
  Phase phase = Maximising;
  QSize maximised;
  double angle = 0;
  bool turnedWhileMaximised = false;
  bool controlsStayed = false;
  QColor beyond;
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(300, &top, [&] { top.setWindowState(Qt::WindowMaximized); });
  Every20ms(top, [&] {
    const Qt::WindowState state = top.windowHandle()->windowState();
    if (phase == Maximising && state == Qt::WindowMaximized && top.size() != normal) {
      maximised = top.size();
      angle = window.Core().s.a;
      controlsStayed = Button(window, "BtGo").geometry() == go &&
                       (&top == &window || window.pos() == QPoint(0, 0));
      beyond = top.grab().toImage().pixelColor(normal.width() + 5, normal.height() / 2);
      phase = Turning;
      clock.restart();
    } else if (phase == Turning && clock.elapsed() > 500) {
      turnedWhileMaximised = window.Core().s.a != angle;
      top.setWindowState(Qt::WindowNoState);
      phase = Restoring;
    } else if (phase == Restoring && state == Qt::WindowNoState && top.size() == normal) {
      phase = Done;
    }
    if (phase != Done && clock.elapsed() < 10000) return false;
    QTest::mouseClick(&Button(window, "BtStop"), Qt::LeftButton);
    return true;
  });
  QTest::mouseClick(&Button(window, "BtGo"), Qt::LeftButton);

  EXPECT_EQ(phase, Done);
  EXPECT_GT(maximised.width(), normal.width());
  EXPECT_GT(maximised.height(), normal.height());
  EXPECT_TRUE(turnedWhileMaximised);
  EXPECT_TRUE(controlsStayed);
  EXPECT_EQ(beyond, window.palette().color(QPalette::Window));
  EXPECT_EQ(top.size(), normal);

  QTest::mouseClick(&Button(window, "btexit"), Qt::LeftButton);
  EXPECT_TRUE(window.Core().Unloaded);
  EXPECT_FALSE(top.isVisible());
}

}  // namespace
}  // namespace caldovan
