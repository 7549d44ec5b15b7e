// The window shows, pixel for pixel, what a plain window shows: one whose surfaces erase their
// whole image at every clear and repaint their whole widget after every change, whose cursor
// shapes are child widgets that Qt moves and whose labels QLabel paints. Two windows run the same
// frames and the same clicks, each with an engine of its own over its surfaces and controls, and
// their screens are compared after every frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands.h"
#include "engine/operating_point.h"
#include "screens.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

using Handler = std::function<void(Engine&)>;
using testing::Difference;
using testing::Screen;

// A click handled inside a continuous run, in the wait numbered `frame` (waits of the frames that
// clicks run included).
struct Click {
  int frame;
  const char* what;
  Handler handler;
};

size_t Digest(const QImage& image) {
  const auto* bytes = reinterpret_cast<const char*>(image.constBits());
  return std::hash<std::string_view>{}(
      std::string_view(bytes, static_cast<size_t>(image.sizeInBytes())));
}

// One window with an engine of its own over its surfaces and controls. Every wait shows what
// was drawn, takes the screen's digest, handles the clicks due, and ends at once.
class Side final : public EventPump {
 public:
  explicit Side(Savings savings) : window(savings) {}

  void ProcessEvents() override {
    Show();
    digests.push_back(Digest(Screen(window)));
    // Counted first: the frames that a click runs wait here too.
    const int now = frame++;
    for (const Click& click : *clicks) {
      if (click.frame != now) continue;
      click.handler(engine);
      Show();
    }
    // A nested frame gives Running back when it ends: the outer wait stops the run.
    if (frame >= stopAt) BtStop_Click(engine);
    Tim_Timer(engine);
  }

  // What the window's Run does after a handler: flush, and let the repaints happen.
  void Show() {
    window.FlushSurfaces();
    // A control shown by a handler has its repaint posted by the first pass.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }

  MainWindow window;
  Engine engine{window.FrmSurface().Front(), window.PctSurface().Front(),
                window.PccSurface().Front(), window, *this};
  const std::vector<Click>* clicks = nullptr;
  int frame = 0;
  int stopAt = 0;
  std::vector<size_t> digests;
};

class PixelIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Side* side : {&shown, &plain}) {
      side->window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&side->window));
      ASSERT_TRUE(QTest::qWaitFor([side] { return side->window.Core().Activated; }));
      side->clicks = &noClicks;
    }
    Both(&Form_Activate);
  }

  // The same handler on both windows, each then showing what it drew.
  void Both(const Handler& handler) {
    for (Side* side : {&shown, &plain}) {
      handler(side->engine);
      side->Show();
    }
  }

  // A continuous run of `frames` frames with `clicks` handled inside its waits; the screens must
  // agree after every frame.
  void Turn(int frames, const std::vector<Click>& clicks = {}) {
    for (Side* side : {&shown, &plain}) {
      side->clicks = &clicks;
      side->frame = 0;
      side->stopAt = frames;
      side->digests.clear();
      BtGo_Click(side->engine);
      side->Show();
      side->clicks = &noClicks;
    }
    ASSERT_EQ(shown.digests.size(), plain.digests.size());
    for (size_t i = 0; i < shown.digests.size(); ++i) {
      if (shown.digests[i] == plain.digests[i]) continue;
      std::string after = "the start";
      for (const Click& click : clicks) {
        if (click.frame < static_cast<int>(i)) after = click.what;
      }
      ADD_FAILURE() << "the screens differ first at the wait of frame " << i << ", after " << after;
      break;
    }
    ExpectIdentical("the end of the run");
  }

  void ExpectIdentical(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Difference(shown.window.FrmSurface().Image(), plain.window.FrmSurface().Image()), "")
        << "Frm";
    EXPECT_EQ(Difference(shown.window.PctSurface().Image(), plain.window.PctSurface().Image()), "")
        << "Pct";
    EXPECT_EQ(Difference(shown.window.PccSurface().Image(), plain.window.PccSurface().Image()), "")
        << "PcC";
    EXPECT_EQ(Difference(Screen(shown.window), Screen(plain.window)), "") << "screen";
    // And what the partial repaints have left, against the whole window painted anew.
    EXPECT_EQ(Difference(Screen(shown.window), shown.window.grab().toImage()), "")
        << "screen against a whole repaint";
  }

  const std::vector<Click> noClicks;
  Side shown{Savings{}};
  Side plain{kNoSavings};
};

// A revolution is 300 frames. Clicks land inside the run's waits as a user's do.
TEST_F(PixelIdentity, FramesWithClicksInBetweenShowWhatAPlainWindowShows) {
  ExpectIdentical("activation");
  const std::vector<Click> rotary = {
      {40, "Clear", &BtClear_Click},
      {75, "\"150°\"", [](Engine& e) { OpT_Click(e, 2); }},
      {110, "the upper arrow", &BtPp_Click},
      {111, "the upper arrow again", &BtPp_Click},
      {150, "the lower arrow", &BtPm_Click},
      {200, "\"3 litri\"", [](Engine& e) { OpV_Click(e, 2); }},
      {260, "Clear", &BtClear_Click},
  };
  Turn(320, rotary);
  Both(&OptL_Click);
  const std::vector<Click> linear = {
      {30, "\"200°\"", [](Engine& e) { OpT_Click(e, 3); }},
      {90, "\"5 litri\"", [](Engine& e) { OpV_Click(e, 3); }},
      {150, "Clear", &BtClear_Click},
      {180, "the lower arrow", &BtPm_Click},
      {240, "rotary", &OptR_Click},
      {250, "linear", &OptL_Click},
  };
  Turn(320, linear);
  Both(&BtClear_Click);
  ExpectIdentical("Clear while stopped");
  Both([](Engine& e) { OpT_Click(e, 0); });
  ExpectIdentical("\"50°\" while stopped");
  Both(&BtStepb_Click);
  Both(&BtStepb_Click);
  ExpectIdentical("two steps back");
  Both(&OptR_Click);
  Both(&BtStep_Click);
  ExpectIdentical("rotary, a step");
}

// Calls of every kind at random, partly or wholly off the surface, in batches between clears: the
// same batch again, the same with a few calls moved, the same after one never shown, many calls,
// a clear alone.
TEST_F(PixelIdentity, RandomCallsAcrossClearsShowWhatAPlainWindowShows) {
  std::mt19937 random(20240611);
  auto coordinate = [&](int limit) {
    return std::uniform_int_distribution<int>(-2000, limit + 2000)(random);
  };
  constexpr Colour kColours[] = {kBlack, kRed, kBlue, kYellow, kWhite, GreyLevel(150)};
  using Call = std::function<void(Surface&)>;
  auto batch = [&](int count) {
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i) {
      double x1 = coordinate(18285);
      double y1 = coordinate(7980);
      double x2 = coordinate(18285);
      double y2 = coordinate(7980);
      double r = std::uniform_int_distribution<int>(0, 3000)(random);
      double start = std::uniform_real_distribution<double>(-7, 7)(random);
      Colour c =
          kColours[std::uniform_int_distribution<size_t>(0, std::size(kColours) - 1)(random)];
      switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
          calls.push_back([=](Surface& s) { s.Line(x1, y1, x2, y2, c, LineMode::Plain); });
          break;
        case 1:
          calls.push_back([=](Surface& s) { s.Line(x1, y1, x2, y2, c, LineMode::Box); });
          break;
        case 2:
          calls.push_back([=](Surface& s) { s.Line(x1, y1, x2, y2, c, LineMode::FilledBox); });
          break;
        case 3:
          calls.push_back([=](Surface& s) { s.Circle(x1, y1, r, c); });
          break;
        case 4:
          calls.push_back([=](Surface& s) { s.Arc(x1, y1, r, c, start, start + y2 / 1000); });
          break;
        default:
          // Small ones, as the schematic's pins and the spring's coils.
          calls.push_back([=](Surface& s) { s.Circle(x1, y1, r / 100, c); });
          break;
      }
    }
    return calls;
  };
  auto draw = [&](const std::vector<Call>& calls) {
    Both([&](Engine& e) {
      for (const Call& call : calls) call(e.Frm);
    });
  };
  auto clear = [&] { Both([](Engine& e) { e.Frm.Clear(); }); };

  auto first = batch(300);
  draw(first);
  ExpectIdentical("a batch");
  clear();
  draw(first);
  ExpectIdentical("the same batch after a clear");
  auto moved = first;
  for (size_t i = 0; i < moved.size(); i += 37) moved[i] = batch(1).front();
  clear();
  draw(moved);
  ExpectIdentical("the batch with some calls moved");
  // Two clears between two repaints: the batch and more drawn and cleared again unseen.
  auto more = batch(40);
  Both([&](Engine& e) {
    e.Frm.Clear();
    for (const Call& call : first) call(e.Frm);
    for (const Call& call : more) call(e.Frm);
    e.Frm.Clear();
    for (const Call& call : first) call(e.Frm);
  });
  ExpectIdentical("the batch again after a batch never shown");
  clear();
  draw(batch(3000));
  ExpectIdentical("many calls");
  clear();
  ExpectIdentical("a clear alone");
}

}  // namespace
}  // namespace caldovan
