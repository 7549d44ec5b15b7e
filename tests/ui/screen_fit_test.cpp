// A screen too small for the window: the window scrolls inside a top-level area that closes with
// it. Qt's offscreen screen is 800 x 600 pixels, smaller than the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/screen_fit.h"

namespace caldovan {
namespace {

TEST(ScreenFit, ScrollsOnlyWhenTheScreenIsSmallerThanTheWindow) {
  struct Case {
    QSize available;
    bool scrolls;
  };
  const Case cases[] = {
      {{1219, 532}, false}, {{1920, 1080}, false}, {{1218, 1000}, true},
      {{1280, 531}, true},  {{1024, 600}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeedsScrolling({1219, 532}, c.available), c.scrolls) << c.available.width();
}

TEST(ScreenFit, TheWindowScrollsOnASmallScreenAndClosesWithX) {
  MainWindow window;
  const QSize available = window.screen()->availableGeometry().size();
  if (!NeedsScrolling(window.size(), available)) GTEST_SKIP() << "the screen holds the window";
  ScreenFit fit(window);
  QScrollArea* area = fit.Area();
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));

  EXPECT_TRUE(area->isWindow());
  EXPECT_FALSE(window.isWindow());
  EXPECT_LE(area->width(), available.width());
  EXPECT_LE(area->height(), available.height());
  EXPECT_EQ(area->windowTitle(), window.windowTitle());
  EXPECT_EQ(area->windowFlags(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);

  // Tab scrolls to the control it reaches: X stands far to the right.
  auto& exit = *window.findChild<QAbstractButton*>("btexit");
  auto& stop = *window.findChild<QAbstractButton*>("BtStop");
  area->activateWindow();
  area->horizontalScrollBar()->setValue(0);
  for (int i = 0; i < 40 && !exit.hasFocus(); ++i)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : area, Qt::Key_Tab);
  ASSERT_TRUE(exit.hasFocus());
  const QRect shown(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
  EXPECT_TRUE(shown.contains(QRect(exit.mapToGlobal(QPoint(0, 0)), exit.size())));
  EXPECT_GT(area->horizontalScrollBar()->value(), 0);

  // A close request while the engine turns is refused, as for the window alone.
  bool closedWhileTurning = true;
  QTimer::singleShot(200, Qt::PreciseTimer, &window, [&] {
    closedWhileTurning = area->close();
    QTest::mouseClick(&stop, Qt::LeftButton);
  });
  QTest::mouseClick(window.findChild<QAbstractButton*>("BtGo"), Qt::LeftButton);
  EXPECT_FALSE(closedWhileTurning);
  EXPECT_TRUE(area->isVisible());

  QTest::mouseClick(&exit, Qt::LeftButton);
  EXPECT_TRUE(window.Core().Unloaded);
  EXPECT_FALSE(area->isVisible());
}

}  // namespace
}  // namespace caldovan
