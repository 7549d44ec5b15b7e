// Stop and X handled inside the wait of a frame that a Clear, an option or an arrow runs nested in
// the wait of a turning engine: the window closes, no frame follows, every run returns and the
// application's event loop ends with 0.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <chrono>
#include <string>

#include "driving.h"

namespace caldovan {
namespace {

using namespace std::chrono_literals;

// Frames the engine turns before the nested one is started.
constexpr int kTurningTicks = 5;

// Goes through the sequence from the window's own events: Go, a few frames, the trigger, and
// Stop and X queued behind the trigger so that they reach the frame it runs.
class Script final : public QObject {
 public:
  Script(MainWindow& window, const char* trigger) : window_(window) {
    trigger_ = Button(trigger);
    connect(Button("BtGo"), &QAbstractButton::clicked, this, [this] { ++goReturned; });
  }

  int goReturned = 0;
  int depthAtStop = -1;
  bool singleFrameAtStop = false;
  bool closed = false;
  double angleAtClose = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const Engine& e = window_.Core();
    if (testing::IsWindowTick(*receiver, *event) && e.s.Running && !triggered_ &&
        ++turningTicks_ > kTurningTicks) {
      triggered_ = true;
      testing::PostClick(*trigger_);
    } else if (receiver == trigger_ && testing::IsPostedClick(*event) && !stopPosted_) {
      stopPosted_ = true;
      testing::PostClick(*Button("BtStop"));
      testing::PostClick(*Button("btexit"));
    } else if (receiver == Button("BtStop") && testing::IsPostedClick(*event)) {
      depthAtStop = e.RunDepth;
      singleFrameAtStop = e.s.OneStep;
    } else if (receiver == &window_ && event->type() == QEvent::Hide) {
      closed = true;
      angleAtClose = e.s.a;
    }
    return false;
  }

 private:
  QAbstractButton* Button(const char* name) const {
    return window_.findChild<QAbstractButton*>(name);
  }

  MainWindow& window_;
  QAbstractButton* trigger_ = nullptr;
  int turningTicks_ = 0;
  bool triggered_ = false;
  bool stopPosted_ = false;
};

class CloseInsideNestedFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(CloseInsideNestedFrame, WindowClosesAndEveryRunReturns) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  const Engine& e = window.Core();
  Script script(window, GetParam());
  qApp->installEventFilter(&script);
  testing::PostClick(*window.findChild<QAbstractButton*>("BtGo"));
  const int code = testing::ExecUntilWindowCloses(window, 20s);
  const double angle = e.s.a;
  QTest::qWait(100);
  qApp->removeEventFilter(&script);

  EXPECT_EQ(code, 0);
  // Stop came inside the nested single frame, one level below Go's run.
  EXPECT_EQ(script.depthAtStop, 2);
  EXPECT_TRUE(script.singleFrameAtStop);
  EXPECT_TRUE(script.closed);
  EXPECT_TRUE(e.Unloaded);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(e.RunDepth, 0);
  EXPECT_EQ(script.goReturned, 1);
  EXPECT_FALSE(e.s.Running);
  // No frame after the close, neither while the runs unwound nor later.
  EXPECT_EQ(angle, script.angleAtClose);
  EXPECT_EQ(e.s.a, script.angleAtClose);
}

INSTANTIATE_TEST_SUITE_P(Triggers, CloseInsideNestedFrame,
                         ::testing::Values("BtClear", "OpT(2)", "OpV(3)", "BtPp"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '(');
                           std::erase(name, ')');
                           return name;
                         });

}  // namespace
}  // namespace caldovan
