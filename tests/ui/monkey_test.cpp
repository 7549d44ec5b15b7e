// Thousands of random clicks on every control of the real window, handled where a user's are:
// between frames, inside the waits of runs nested in one another. After every frame the record
// and the captions must still hold together; at the end Stop and X close the window, every run
// returns and the application's event loop ends.
//
// The seed is fixed, so that a failing run replays as it ran; each run prints it. Another seed:
// CALDOVAN_MONKEY_SEED=<seed> ui_monkey_test; a fresh one each run, for soaking locally:
// CALDOVAN_MONKEY_SEED=random.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "captions.h"
#include "driving.h"
#include "engine/controls.h"
#include "fakes.h"
#include "frame_checks.h"
#include "ui/caption_label.h"
#include "ui/layout.h"

namespace caldovan {
namespace {

using namespace std::chrono_literals;

constexpr int kMaxClicks = 3000;
constexpr std::chrono::milliseconds kMaxTime = 60s;
// Clicks posted at one tick: mostly one, at times none, at times two, which then reach the same
// wait (a Go inside a Clear's frame, a Stop that the Clear around it undoes).
constexpr double kClicksPerTickWeights[] = {0.25, 0.6, 0.15};
// The clicking ends by kMaxTime; closing then takes a few frames at most.
constexpr std::chrono::milliseconds kCloseLimit = kMaxTime + 60s;

struct Target {
  QString name;
  int weight;
};

// Every control with a handler but X, which would end the run: it is pressed once, at the end.
// The step buttons and the report button are hidden, as they stay for a user. Every option
// button of both groups, however many their tables hold.
std::vector<Target> Targets() {
  std::vector<Target> targets{{"BtGo", 4}, {"BtStop", 3}, {"BtClear", 2}, {"BtPp", 2},
                              {"BtPm", 2}, {"OptR", 1},   {"OptL", 1}};
  for (std::size_t g = 0; g < kOptionGroupCount; ++g)
    for (std::size_t i = 0; i < kOptionButtonCounts[g]; ++i)
      targets.push_back({ControlName(kOptionGroupNames[g], static_cast<int>(i)), 1});
  for (const char* name : {"BtStep", "BtStepb", "BtRel"}) targets.push_back({name, 1});
  return targets;
}

constexpr uint64_t kSeed = 20261225;

// None when CALDOVAN_MONKEY_SEED is neither a number nor "random".
std::optional<uint64_t> Seed() {
  const char* text = std::getenv("CALDOVAN_MONKEY_SEED");
  if (text == nullptr || *text == '\0') return kSeed;
  if (std::string_view(text) == "random") return std::random_device{}();
  char* end = nullptr;
  errno = 0;
  const uint64_t seed = std::strtoull(text, &end, 0);
  if (*end != '\0' || errno != 0 || *text == '-') return std::nullopt;
  return seed;
}

// Posts the clicks from the window's timer ticks and checks the state at every tick and before
// every click: that is after every frame, since a frame is followed in its wait by one or the
// other before anything can run a frame again.
class Monkey final : public QObject {
 public:
  Monkey(MainWindow& window, uint64_t seed)
      : window_(window), rng_(seed), separator_(QLocale::system().decimalPoint().toStdString()) {
    std::vector<int> weights;
    for (const Target& t : Targets()) {
      auto* button = window.findChild<QAbstractButton*>(t.name);
      buttons_.push_back(button);
      watched_.insert(button);
      weights.push_back(t.weight);
      connect(button, &QAbstractButton::clicked, this, [this] { ++delivered_; });
    }
    pick_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    stop_ = window.findChild<QAbstractButton*>("BtStop");
    exit_ = window.findChild<QAbstractButton*>("btexit");
    connect(exit_, &QAbstractButton::clicked, this, [this] { ++delivered_; });
    watched_.insert(exit_);
    clock_.start();
  }

  const std::string& Failure() const { return failure_; }
  int Posted() const { return posted_; }
  int Delivered() const { return delivered_; }
  int ClicksInWaits() const { return clicksInWaits_; }
  int ClicksWhileStill() const { return clicksWhileStill_; }
  int MostNested() const { return mostNested_; }
  int Frames() const { return frames_; }
  double AngleAtClose() const { return angleAtClose_; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (receiver == &window_ && event->type() == QEvent::Hide) angleAtClose_ = e().s.a;
    if (testing::IsWindowTick(*receiver, *event)) {
      Check("at a tick");
      Tick();
    } else if (testing::IsPostedClick(*event) && watched_.contains(receiver)) {
      Check(("before a click on " + receiver->objectName()).toStdString());
      ++(e().RunDepth > 0 ? clicksInWaits_ : clicksWhileStill_);
    }
    return false;
  }

 private:
  Engine& e() { return window_.Core(); }

  // The first rule that the state breaks, or "".
  std::string Broken() {
    const EngineState& s = e().s;
    auto caption = [this](Ctl c) {
      const ControlRef& ref = kCtlRefs[static_cast<std::size_t>(c)];
      return window_.findChild<CaptionLabel*>(ControlName(ref.name, ref.index))
          ->Caption()
          .toStdString();
    };
    if (std::string broken = testing::BrokenFrame(s, caption, separator_); !broken.empty())
      return broken;
    if (e().RunDepth > e().MaxRunDepth) return "nested " + std::to_string(e().RunDepth) + " deep";
    if (e().Unloaded && s.a != angleAtClose_) return "a frame ran after the window closed";
    return "";
  }

  void Check(const std::string& where) {
    const EngineState& s = e().s;
    if (s.a != lastAngle_) ++frames_;
    lastAngle_ = s.a;
    mostNested_ = std::max(mostNested_, e().RunDepth);
    if (!failure_.empty()) return;
    if (std::string broken = Broken(); !broken.empty())
      failure_ = broken + " " + where + " after " + std::to_string(posted_) + " clicks";
  }

  void Tick() {
    if (closing_) return;
    if (!failure_.empty() || posted_ >= kMaxClicks ||
        std::chrono::milliseconds(clock_.elapsed()) >= kMaxTime) {
      closing_ = true;
      Post(*stop_);
      Post(*exit_);
      return;
    }
    const std::size_t clicks = clicksPerTick_(rng_);
    for (std::size_t i = 0; i < clicks && posted_ < kMaxClicks; ++i) Post(*buttons_[pick_(rng_)]);
  }

  void Post(QAbstractButton& button) {
    testing::PostClick(button);
    ++posted_;
  }

  MainWindow& window_;
  std::mt19937_64 rng_;
  std::string separator_;
  std::vector<QAbstractButton*> buttons_;
  std::discrete_distribution<std::size_t> pick_;
  std::discrete_distribution<std::size_t> clicksPerTick_{std::begin(kClicksPerTickWeights),
                                                         std::end(kClicksPerTickWeights)};
  QSet<QObject*> watched_;
  QAbstractButton* stop_ = nullptr;
  QAbstractButton* exit_ = nullptr;
  QElapsedTimer clock_;
  bool closing_ = false;
  std::string failure_;
  int posted_ = 0;
  int delivered_ = 0;
  int clicksInWaits_ = 0;
  int clicksWhileStill_ = 0;
  int mostNested_ = 0;
  int frames_ = 0;
  double lastAngle_ = 0;
  double angleAtClose_ = 0;
};

TEST(Monkey, RandomClicksOnEveryControlKeepEveryFrameSound) {
  const std::optional<uint64_t> chosen = Seed();
  ASSERT_TRUE(chosen.has_value()) << "CALDOVAN_MONKEY_SEED is neither a number nor \"random\"";
  const uint64_t seed = *chosen;
  std::printf("monkey seed %llu (replay with CALDOVAN_MONKEY_SEED=%llu)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));

  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  Monkey monkey(window, seed);
  qApp->installEventFilter(&monkey);
  const int code = testing::ExecUntilWindowCloses(window, kCloseLimit);
  // More event processing after the close: still no frame may run.
  QTest::qWait(100);
  qApp->removeEventFilter(&monkey);

  std::printf(
      "%d clicks (%d inside frames' waits, %d while still), about %d frames, runs nested "
      "%d deep\n",
      monkey.Posted(), monkey.ClicksInWaits(), monkey.ClicksWhileStill(), monkey.Frames(),
      monkey.MostNested());
  EXPECT_EQ(monkey.Failure(), "") << "seed " << seed;
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(window.Core().Unloaded);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Core().RunDepth, 0);
  EXPECT_EQ(window.Core().s.a, monkey.AngleAtClose());
  // Every posted click reached its handler, and every handler returned.
  EXPECT_EQ(monkey.Delivered(), monkey.Posted());
  // The run did what it is for: clicks while turning and while still, and nested runs.
  EXPECT_GT(monkey.ClicksInWaits(), 0);
  EXPECT_GT(monkey.ClicksWhileStill(), 0);
  EXPECT_GT(monkey.MostNested(), 1);
}

}  // namespace
}  // namespace caldovan
