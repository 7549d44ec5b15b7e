// The window's life cycle with real clicks: activation on the first show, Go and Stop, closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "shown_window.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

class ShownWindow : public ShownWindowFixture {
 protected:
  QAbstractButton& Button(const char* name) { return *window.findChild<QAbstractButton*>(name); }
};

TEST_F(ShownWindow, ActivationChoosesTheStartOptionsAndStandsStill) {
  EXPECT_TRUE(Button("OpV(0)").isChecked());
  EXPECT_TRUE(Button("OpT(1)").isChecked());
  EXPECT_FALSE(Button("OptR").isChecked());
  EXPECT_FALSE(Button("OptL").isChecked());
  EXPECT_EQ(s.Tc, 373);
  EXPECT_FALSE(s.Running);
  EXPECT_TRUE(Button("btexit").isVisible());
  QWidget* report = window.findChild<QWidget*>("Tx1");
  EXPECT_EQ(report->geometry(), QRect(0, 0, 567, 480));
  EXPECT_TRUE(report->isHidden());
}

TEST_F(ShownWindow, GoTurnsUntilStopAndCloseIsRefusedMeanwhile) {
  double startAngle = s.a;
  bool turning = false;
  bool exitShown = true;
  bool closed = true;
  // Go returns only when its run ends, so Stop is armed first.
  QTimer::singleShot(200, Qt::PreciseTimer, &window, [&] {
    turning = s.Running;
    exitShown = Button("btexit").isVisible();
    closed = window.close();
    QTest::mouseClick(&Button("BtStop"), Qt::LeftButton);
  });
  QTest::mouseClick(&Button("BtGo"), Qt::LeftButton);

  EXPECT_TRUE(turning);
  EXPECT_FALSE(exitShown);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(s.Running);
  EXPECT_NE(s.a, startAngle);
  EXPECT_TRUE(Button("btexit").isVisible());
  EXPECT_TRUE(window.isVisible());

  EXPECT_TRUE(window.close());
  EXPECT_TRUE(window.Core().Unloaded);
}

// The real 10 ms timer paces the frames: Go runs its first frame at once and one more per tick,
// so half a second holds 51 frames at the most however fast the machine draws. A loaded machine
// may hand the Stop over late: the bound counts the ticks of the time that really passed.
TEST_F(ShownWindow, HalfASecondOfGoRunsAtMost51Frames) {
  const double startAngle = s.a;
  QElapsedTimer clock;
  qint64 elapsedMs = 0;
  QTimer::singleShot(500, Qt::PreciseTimer, &window, [&] {
    elapsedMs = clock.elapsed();
    QTest::mouseClick(&Button("BtStop"), Qt::LeftButton);
  });
  clock.start();
  QTest::mouseClick(&Button("BtGo"), Qt::LeftButton);
  // No wrap in so few frames: the angle counts them.
  const double frames = std::nearbyint((s.a - startAngle) / (kHalfTurn / 150));
  EXPECT_GE(elapsedMs, 500);
  EXPECT_LE(frames, static_cast<double>(elapsedMs / 10 + 1)) << elapsedMs << " ms";
  EXPECT_GE(frames, 2);
}

TEST_F(ShownWindow, TheWindowIconIsTheShippedOneInEverySize) {
  QList<QSize> sizes = window.windowIcon().availableSizes();
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  const QList<QSize> shipped = {{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                {48, 48}, {64, 64}, {128, 128}, {256, 256}};
  EXPECT_EQ(sizes, shipped);
  // The sun's yellow fills the centre of each.
  const QImage icon = window.windowIcon().pixmap(QSize(48, 48)).toImage();
  EXPECT_EQ(icon.pixelColor(24, 24), QColor(255, 230, 0));
}

TEST_F(ShownWindow, TabGoesThroughTheShownControlsInReadingOrderAndShowsWhere) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Button("OptR").setFocus(Qt::TabFocusReason);
  std::vector<std::string> visited;
  for (int i = 0; i < 12; ++i) {
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // An exclusive group is one stop, at its chosen option; the arrow keys move within it.
  const std::vector<std::string> expected = {"OptR",   "BtGo", "BtStop",  "btexit",
                                             "BtPp",   "BtPm", "BtClear", "OpT(1)",
                                             "OpV(0)", "OptR", "BtGo",    "BtStop"};
  EXPECT_EQ(visited, expected);

  // The focused button looks different from the same button without focus.
  ASSERT_TRUE(Button("btexit").hasFocus());
  const QImage focused = Button("btexit").grab().toImage();
  QTest::keyClick(&Button("btexit"), Qt::Key_Tab);
  const QImage unfocused = Button("btexit").grab().toImage();
  EXPECT_NE(focused, unfocused);
}

TEST_F(ShownWindow, ArrowKeysChooseWithinAGroupAndRunTheHandler) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Button("OpT(1)").setFocus(Qt::TabFocusReason);
  struct Step {
    Qt::Key key;
    const char* chosen;
    double tc;
  };
  // 50° … 200° lie left to right; Up and Down go back and on as Left and Right do; at either end
  // the group stays where it is.
  const std::vector<Step> steps = {
      {Qt::Key_Right, "OpT(2)", 423}, {Qt::Key_Right, "OpT(3)", 473},
      {Qt::Key_Right, "OpT(3)", 473}, {Qt::Key_Left, "OpT(2)", 423},
      {Qt::Key_Up, "OpT(1)", 373},    {Qt::Key_Left, "OpT(0)", 323},
      {Qt::Key_Left, "OpT(0)", 323},  {Qt::Key_Down, "OpT(1)", 373},
      {Qt::Key_Up, "OpT(0)", 323},
  };
  for (const Step& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key);
    SCOPED_TRACE(step.chosen);
    EXPECT_TRUE(Button(step.chosen).isChecked());
    EXPECT_TRUE(Button(step.chosen).hasFocus());
    EXPECT_EQ(s.Tc, step.tc);
  }
  // The group is still one Tab stop, now at the option chosen last.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "OpV(0)");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "OpT(0)");
}

// Space, Return and the keypad's Enter press the focused button, an option as a push button,
// and Go's run as well: Stop's key is armed first, for Go returns only when its run ends.
TEST_F(ShownWindow, SpaceReturnAndEnterPressTheFocusedButton) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* what;
  } keys[] = {
      {Qt::Key_Space, Qt::NoModifier, "Space"},
      {Qt::Key_Return, Qt::NoModifier, "Return"},
      {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
  };
  auto press = [](QAbstractButton& button, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, key, modifiers);
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.what);
    QTest::mouseClick(&Button("OpT(0)"), Qt::LeftButton);
    press(Button("OpT(3)"), k.key, k.modifiers);
    EXPECT_EQ(s.Tc, 473);
    EXPECT_TRUE(Button("OpT(3)").isChecked());

    QTest::mouseClick(&Button("OptR"), Qt::LeftButton);
    press(Button("OptL"), k.key, k.modifiers);
    EXPECT_FALSE(s.Rotary);

    const double patm = s.Patm;
    press(Button("BtPp"), k.key, k.modifiers);
    EXPECT_EQ(s.Patm, patm - 50);

    const double angle = s.a;
    bool turning = false;
    QTimer::singleShot(100, Qt::PreciseTimer, &window, [&] {
      turning = s.Running;
      press(Button("BtStop"), k.key, k.modifiers);
    });
    press(Button("BtGo"), k.key, k.modifiers);
    EXPECT_TRUE(turning);
    EXPECT_FALSE(s.Running);
    EXPECT_NE(s.a, angle);

    // Every other shown button but X, which would close the window, is clicked once.
    QStringList pressed;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      const QString name = button->objectName();
      if (!button->isVisible() || name == "BtGo" || name == "btexit") continue;
      QSignalSpy clicked(button, &QAbstractButton::clicked);
      press(*button, k.key, k.modifiers);
      EXPECT_EQ(clicked.count(), 1) << qPrintable(name);
      pressed << name;
    }
    pressed.sort();
    EXPECT_EQ(pressed.join(' ').toStdString(),
              "BtClear BtPm BtPp BtStop OpT(0) OpT(1) OpT(2) OpT(3) OpV(0) OpV(1) OpV(2) OpV(3) "
              "OptL OptR");
  }
  press(Button("btexit"), Qt::Key_Return, Qt::NoModifier);
  EXPECT_TRUE(window.Core().Unloaded);
}

TEST_F(ShownWindow, AnOptionClickRunsItsHandlerWithItsIndex) {
  QTest::mouseClick(&Button("OpT(3)"), Qt::LeftButton);
  EXPECT_EQ(s.Tc, 473);
  EXPECT_TRUE(Button("OpT(3)").isChecked());
  EXPECT_FALSE(Button("OpT(1)").isChecked());
}

}  // namespace
}  // namespace caldovan
