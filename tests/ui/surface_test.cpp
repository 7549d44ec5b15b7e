// The primitives in pixels on the Qt surfaces, at whatever device pixel ratio the run has.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>

#include "model/rounding.h"
#include "render/pixels.h"
#include "render/surface.h"
#include "ui/main_window.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

// Device pixel of a point in twips on a surface's image.
QPoint DevicePixel(const QImage& image, double x, double y) {
  double scale = image.devicePixelRatio() / kTwipsPerPixel;
  return {RoundToInt32(x * scale), RoundToInt32(y * scale)};
}

Colour ColourAt(const QImage& image, QPoint p) {
  QColor c = image.pixelColor(p);
  return Rgb(c.red(), c.green(), c.blue());
}

class SurfacePixels : public testing::Test {
 protected:
  SurfacePixels() {
    EngineState& s = window.Core().s;
    s.FrmX0 = 0;
    s.FrmY0 = 800;
    s.PctX0 = 300;
    s.PctY0 = 7000;
  }

  QtDrawing& Named(const char* name) { return window.findChild<SurfaceView*>(name)->Drawing(); }
  // The colour at a point in twips, moved by whole device pixels.
  Colour At(QtDrawing& surface, double x, double y, int dx = 0, int dy = 0) {
    return ColourAt(surface.Image(), DevicePixel(surface.Image(), x, y) + QPoint(dx, dy));
  }
  Colour Face() { return Background(QPalette::Window); }
  Colour Base() { return Background(QPalette::Base); }
  Colour Background(QPalette::ColorRole role) {
    QColor c = window.palette().color(role);
    return Rgb(c.red(), c.green(), c.blue());
  }

  MainWindow window;
  const EngineState& s = window.Core().s;
  QtDrawing& frm = window.FrmSurface();
  QtDrawing& pct = Named("Pct");
  QtDrawing& pcc = Named("PcC");
};

TEST_F(SurfacePixels, LinesLandAtTheirSurfacesOriginOneDevicePixelWide) {
  DrawLine(s, frm.Front(), 1090, 0, 1800, 0, kBlack);
  EXPECT_EQ(At(frm, 1400, 800), kBlack);
  EXPECT_EQ(At(frm, 1400, 800, 0, -1), Face());
  EXPECT_EQ(At(frm, 1400, 800, 0, 1), Face());
  EXPECT_EQ(At(frm, 1090, 800), kBlack);
  EXPECT_EQ(At(frm, 1090, 800, -1, 0), Face());

  DrawLine(s, pct.Front(), 0, 0, 9000, 0, kBlack);
  EXPECT_EQ(At(pct, 4800, 7000), kBlack);
  EXPECT_EQ(At(pct, 4800, 7000, 0, -1), Base());
  DrawLine(s, pct.Front(), 0, 0, 0, -6500, kBlack);
  EXPECT_EQ(At(pct, 300, 3000), kBlack);
  EXPECT_EQ(At(pct, 300, 3000, 1, 0), Base());
  EXPECT_EQ(At(pct, 300, 500), kBlack);

  DrawLine(s, pcc.Front(), 0, 4700, 300, 4700, kBlack);
  EXPECT_EQ(At(pcc, 150, 4700), kBlack);
  EXPECT_EQ(At(pcc, 150, 4700, 0, 1), Base());
}

TEST_F(SurfacePixels, CircleKeepsItsRadiusAndArcGoesTheLongWayRound) {
  const QImage& image = frm.Image();
  DrawCircle(s, frm.Front(), 5300, 3000, 1000, kBlack);
  QPoint c = DevicePixel(image, 5300, 3800);
  int r = DevicePixel(image, 1000, 0).x();
  EXPECT_EQ(ColourAt(image, c + QPoint(r, 0)), kBlack);
  EXPECT_EQ(ColourAt(image, c + QPoint(0, -r)), kBlack);
  EXPECT_EQ(ColourAt(image, c + QPoint(r + 1, 0)), Face());
  EXPECT_EQ(ColourAt(image, c + QPoint(r - 1, 0)), Face());
  EXPECT_EQ(ColourAt(image, c), Face());

  // End below start: from lower left over the bottom, the right and the top to upper left.
  frm.Front().Arc(2000, 2000, 900, kBlue, 3.864045, 2.45037);
  c = DevicePixel(image, 2000, 2000);
  r = DevicePixel(image, 900, 0).x();
  EXPECT_EQ(ColourAt(image, c + QPoint(r, 0)), kBlue);
  EXPECT_EQ(ColourAt(image, c + QPoint(0, r)), kBlue);
  EXPECT_EQ(ColourAt(image, c + QPoint(0, -r)), kBlue);
  EXPECT_EQ(ColourAt(image, c + QPoint(-r, 0)), Face());  // in the gap on the left
}

TEST_F(SurfacePixels, FilledBoxSpansTheSamePixelsWhicheverCornerComesFirst) {
  DrawFilledBox(s, frm.Front(), 1200, 3280, 2230, 3230, kRed);
  QImage first = frm.Image().copy();
  frm.Front().Clear();
  DrawFilledBox(s, frm.Front(), 2230, 3230, 1200, 3280, kRed);
  EXPECT_EQ(frm.Image(), first);
  EXPECT_EQ(At(frm, 1200, 4080), kRed);  // corners are filled: the edge is in the fill colour
  EXPECT_EQ(At(frm, 2230, 4030), kRed);
  EXPECT_EQ(At(frm, 1200, 4080, -1, 0), Face());
  frm.Front().Clear();
  EXPECT_EQ(At(frm, 1700, 4050), Face());
}

TEST_F(SurfacePixels, BlockIsYellowInsideAOnePixelBlackBorder) {
  DrawBlock(s, frm.Front(), 3000, 1000, 4500, 2000, kYellow);
  EXPECT_EQ(At(frm, 3750, 2300), kYellow);
  EXPECT_EQ(At(frm, 3000, 1800), kBlack);
  EXPECT_EQ(At(frm, 3000, 1800, -1, 0), Face());
  EXPECT_EQ(At(frm, 3000, 1800, 1, 1), kYellow);
  EXPECT_EQ(At(frm, 4500, 2800), kBlack);
  EXPECT_EQ(At(frm, 4500, 2800, -1, -1), kYellow);
  EXPECT_EQ(At(frm, 4500, 2800, 1, 1), Face());
}

TEST_F(SurfacePixels, TheWindowPaintsTheImagePixelForPixel) {
  // An area of the schematic with no control over it.
  DrawLine(s, frm.Front(), 300, 3000, 1500, 3000, kBlack);
  QImage shown = window.grab().toImage();
  // At a fractional ratio the image has a column or row more than the grab, never shown.
  ASSERT_EQ(shown.devicePixelRatio(), frm.Image().devicePixelRatio());
  QPoint p = DevicePixel(shown, 900, 3800);
  EXPECT_EQ(ColourAt(shown, p), kBlack);
  EXPECT_EQ(ColourAt(shown, p + QPoint(0, -1)), Face());
  EXPECT_EQ(ColourAt(shown, p + QPoint(0, 1)), Face());
}

// Records the areas it is asked to repaint.
class Host final : public QWidget {
 public:
  Host() { setGeometry(0, 0, 400, 300); }
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};

TEST_F(SurfacePixels, RepaintsOnlyWhenFlushedAndOnlyWhatChangedWhenItCan) {
  struct Row {
    Surfaces surfaces;
    QRect line;  // the host's logical pixels that the line covers, or the whole host
  };
  // The line's pixels, and at most the room of its pen round them.
  auto expectLine = [](const QRegion& painted, const QRect& line) {
    EXPECT_TRUE(painted.boundingRect().contains(line)) << "a line's pixel is not repainted";
    EXPECT_TRUE(line.adjusted(-2, -2, 2, 2).contains(painted.boundingRect()))
        << "more than the line is repainted";
  };
  for (const Row& row : {Row{Surfaces::Difference, QRect(100, 100, 21, 9)},
                         Row{Surfaces::Plain, QRect(0, 0, 400, 300)}}) {
    SCOPED_TRACE(row.surfaces == Surfaces::Plain ? "plain" : "difference");
    Host host;
    host.show();
    QtDrawing drawing(SurfaceId::Frm, host, QPalette::Window, host.size(),
                      {.surfaces = row.surfaces});
    Surface& surface = drawing.Front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    host.painted = QRegion();

    // 20 x 8 logical pixels, ending on whole device pixels at 1.25 and 1.75 too.
    surface.Line(1500, 1500, 1800, 1620, kBlack, LineMode::Plain);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.painted.isEmpty());

    drawing.Flush();
    QCoreApplication::processEvents();
    expectLine(host.painted, row.line);

    // A clear takes back what was drawn since the last one.
    host.painted = QRegion();
    surface.Clear();
    drawing.Flush();
    QCoreApplication::processEvents();
    expectLine(host.painted, row.line);

    // Nothing drawn, nothing repainted.
    host.painted = QRegion();
    drawing.Flush();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.painted.isEmpty());

    // The same again after a clear: nothing that shows changes.
    surface.Line(1500, 1500, 1800, 1620, kBlack, LineMode::Plain);
    drawing.Flush();
    QCoreApplication::processEvents();
    host.painted = QRegion();
    surface.Clear();
    surface.Line(1500, 1500, 1800, 1620, kBlack, LineMode::Plain);
    drawing.Flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.painted.boundingRect(), row.surfaces == Surfaces::Plain ? row.line : QRect());
  }
}

}  // namespace
}  // namespace caldovan
