// The window shows, pixel for pixel, what the straightforward rendering gives: every call drawn
// with a painter of its own into an image that each clear erases whole, and the whole window
// painted afresh from it. Two engines run the same frames, one over the window's surfaces and
// controls, one over reference images.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QPainter>
#include <QPolygon>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "engine/operating_point.h"
#include "fakes.h"
#include "model/rounding.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

class ReferenceSurface final : public Surface {
 public:
  ReferenceSurface(std::string_view name, const QImage& like, QColor background)
      : name_(name), background_(background), image_(like.size(), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(like.devicePixelRatio());
    image_.fill(background_);
  }

  std::string_view Name() const override { return name_; }

  void Line(double x1, double y1, double x2, double y2, Colour colour, LineMode mode) override {
    QPoint p1 = Device(x1, y1);
    QPoint p2 = Device(x2, y2);
    QRect box(QPoint(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y())),
              QPoint(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y())));
    Painter painter(image_, colour);
    switch (mode) {
      case LineMode::Plain:
        painter->drawLine(p1, p2);
        break;
      case LineMode::Box:
        painter->drawPolygon(
            QPolygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}));
        break;
      case LineMode::FilledBox:
        painter->fillRect(box, ToQColor(colour));
        break;
    }
  }

  void Circle(double x, double y, double r, Colour colour) override {
    int radius = std::abs(Device(r));
    Painter(image_, colour)->drawEllipse(Device(x, y), radius, radius);
  }

  void Arc(double x, double y, double r, Colour colour, double start, double end) override {
    constexpr double kSixteenths = 180.0 * 16.0 / std::numbers::pi;
    QPoint c = Device(x, y);
    int radius = std::abs(Device(r));
    double sweep = std::fmod(end - start, 2 * std::numbers::pi);
    if (sweep < 0) sweep += 2 * std::numbers::pi;
    Painter(image_, colour)
        ->drawArc(QRect(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                  RoundToInt32(start * kSixteenths), RoundToInt32(sweep * kSixteenths));
  }

  void Clear() override { image_.fill(background_); }

  const QImage& Image() const { return image_; }

 private:
  // Device pixels, one pixel pen, no antialiasing.
  class Painter {
   public:
    Painter(QImage& image, Colour colour) : painter_(&image) {
      qreal ratio = image.devicePixelRatio();
      painter_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
      QPen pen(ToQColor(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
      pen.setCosmetic(true);
      painter_.setPen(pen);
    }
    QPainter* operator->() { return &painter_; }

   private:
    QPainter painter_;
  };

  int Device(double twips) const {
    return RoundToInt32(twips * image_.devicePixelRatio() / kTwipsPerPixel);
  }
  QPoint Device(double x, double y) const { return {Device(x), Device(y)}; }

  std::string_view name_;
  QColor background_;
  QImage image_;
};

// Ends every wait at once, after showing what was drawn when it serves the window, and stops a
// continuous run in the wait of its last frame.
class FramePump final : public EventPump {
 public:
  void ProcessEvents() override {
    if (window != nullptr) {
      window->FlushSurfaces();
      QCoreApplication::processEvents();
    }
    if (framesLeft > 0 && --framesLeft == 0) BtStop_Click(*engine);
    Tim_Timer(*engine);
  }
  MainWindow* window = nullptr;
  Engine* engine = nullptr;
  int framesLeft = 0;
};

QImage Rgb32(const QImage& image) {
  return image.convertToFormat(QImage::Format_RGB32);
}

// Empty when equal; otherwise where and how many pixels differ.
std::string Difference(const QImage& shown, const QImage& expected) {
  if (shown.size() != expected.size()) return "sizes differ";
  int count = 0;
  QPoint first;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == expected.pixel(x, y)) continue;
      if (count++ == 0) first = {x, y};
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at device pixel (" +
         std::to_string(first.x()) + ", " + std::to_string(first.y()) + ")";
}

class PixelIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.Core().Activated; }));
    shownPump.window = &window;
    shownPump.engine = &shown;
    referencePump.engine = &reference;
    Both(&Form_Activate);
  }

  // The same handler on both engines.
  void Both(const std::function<void(Engine&)>& handler) {
    handler(shown);
    handler(reference);
  }

  void Turn(int frames) {
    shownPump.framesLeft = frames;
    referencePump.framesLeft = frames;
    Both(&BtGo_Click);
  }

  // After a handler: what it drew outside a frame's wait is shown as the window's Run shows it.
  void ExpectIdentical(const char* when) {
    SCOPED_TRACE(when);
    window.FlushSurfaces();
    // A control shown by the last handler has its repaint posted by the first pass.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    EXPECT_EQ(Difference(window.FrmSurface().Image(), frm.Image()), "") << "Frm";
    EXPECT_EQ(Difference(window.PctSurface().Image(), pct.Image()), "") << "Pct";
    EXPECT_EQ(Difference(window.PccSurface().Image(), pcc.Image()), "") << "PcC";
    // What the repaints so far have left in the window's backing store, against the whole window
    // painted anew.
    QPaintDevice* device = window.backingStore()->paintDevice();
    ASSERT_EQ(device->devType(), QInternal::Image);
    QImage screen = Rgb32(*static_cast<QImage*>(device));
    QImage whole = Rgb32(window.grab().toImage());
    EXPECT_EQ(Difference(screen, whole), "") << "screen";
  }

  MainWindow window;
  ReferenceSurface frm{"Frm", window.FrmSurface().Image(),
                       window.palette().color(QPalette::Window)};
  ReferenceSurface pct{"Pct", window.PctSurface().Image(), window.palette().color(QPalette::Base)};
  ReferenceSurface pcc{"PcC", window.PccSurface().Image(), window.palette().color(QPalette::Base)};
  FramePump shownPump;
  FramePump referencePump;
  testing::RecordingControls controls;
  Engine shown{window.FrmSurface(), window.PctSurface(), window.PccSurface(), window, shownPump};
  Engine reference{frm, pct, pcc, controls, referencePump};
};

TEST_F(PixelIdentity, FramesClearAndOptionChangesShowWhatAFullRepaintShows) {
  ExpectIdentical("activation");
  Turn(40);
  ExpectIdentical("rotary");
  Both(&OptL_Click);
  Turn(37);
  ExpectIdentical("linear");
  Both(&BtClear_Click);
  ExpectIdentical("clear");
  Turn(25);
  ExpectIdentical("linear after clear");
  Both([](Engine& e) { OpT_Click(e, 3); });
  ExpectIdentical("hot wall 200");
  Both(&OptR_Click);
  Turn(30);
  ExpectIdentical("rotary at 200");
  Both([](Engine& e) { OpV_Click(e, 3); });
  Both(&BtPp_Click);
  Turn(160);
  ExpectIdentical("5 litres, line moved up, half a turn");
  Both(&BtStepb_Click);
  ExpectIdentical("a step back");
}

// Calls of every kind at random, partly or wholly off the surface, in batches between clears: the
// same batch again, the same with a few calls moved, and more calls than a clear keeps back.
TEST_F(PixelIdentity, RandomCallsAcrossClearsMatchTheStraightforwardDrawing) {
  std::mt19937 random(20240611);
  auto coordinate = [&](int limit) {
    return std::uniform_int_distribution<int>(-2000, limit + 2000)(random);
  };
  constexpr Colour kColours[] = {kBlack, kRed, kBlue, kYellow, kWhite, GreyLevel(150)};
  auto batch = [&](int count) {
    std::vector<std::function<void(Surface&)>> calls;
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
  auto draw = [&](const std::vector<std::function<void(Surface&)>>& calls) {
    for (const auto& call : calls) {
      call(window.FrmSurface());
      call(frm);
    }
  };
  auto clear = [&] {
    window.FrmSurface().Clear();
    frm.Clear();
  };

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
  clear();
  draw(batch(5000));
  ExpectIdentical("more calls than a clear keeps");
  clear();
  ExpectIdentical("a clear alone");
}

}  // namespace
}  // namespace caldovan
