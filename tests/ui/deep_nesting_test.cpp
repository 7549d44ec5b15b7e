// Go clicked hundreds of times in a row, each click reaching the wait of the run that the one
// before it started: the runs nest only as deep as the stack holds, and one Stop ends them all.
// CTest also runs this with a small stack (ulimit -s 512).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "driving.h"

namespace caldovan {
namespace {

using namespace std::chrono_literals;

constexpr int kGoClicks = 300;

// Posts one Go click at each tick of the window's timer, then Stop and X, and notes how deep the
// runs are, and where the stack stands, each time a Go click arrives.
class GoClicker final : public QObject {
 public:
  explicit GoClicker(MainWindow& window) : window_(window), e_(window.Core()) {
    go_ = window.findChild<QAbstractButton*>("BtGo");
  }
  int deepest = 0;
  std::uintptr_t stackAtDepth1 = 0;
  std::uintptr_t stackAtDeepest = 0;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (testing::IsWindowTick(*receiver, *event) && posted_ <= kGoClicks) {
      if (posted_++ < kGoClicks) {
        testing::PostClick(*go_);
      } else {
        testing::PostClick(*window_.findChild<QAbstractButton*>("BtStop"));
        testing::PostClick(*window_.findChild<QAbstractButton*>("btexit"));
      }
    }
    if (receiver == go_ && event->type() == QEvent::MouseButtonPress && e_.RunDepth >= deepest) {
      deepest = e_.RunDepth;
      auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
      if (deepest == 1) stackAtDepth1 = here;
      stackAtDeepest = here;
    }
    return false;
  }

 private:
  MainWindow& window_;
  const Engine& e_;
  QAbstractButton* go_ = nullptr;
  int posted_ = 0;
};

TEST(DeepNesting, HundredsOfGoClicksNestWithinTheStackAndOneStopEndsThem) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  const Engine& e = window.Core();
  GoClicker watch(window);
  qApp->installEventFilter(&watch);
  const int code = testing::ExecUntilWindowCloses(window, 60s);
  qApp->removeEventFilter(&watch);

  if (watch.deepest > 1) {
    std::printf("runs nested %d deep (allowed %d), %ju bytes of stack a level\n", watch.deepest,
                e.MaxRunDepth,
                static_cast<uintmax_t>((watch.stackAtDepth1 - watch.stackAtDeepest) /
                                       static_cast<std::uintptr_t>(watch.deepest - 1)));
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(e.Unloaded);
  EXPECT_EQ(e.RunDepth, 0);
  EXPECT_EQ(watch.deepest, e.MaxRunDepth);
}

}  // namespace
}  // namespace caldovan
