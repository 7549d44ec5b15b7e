// The window on displays with more device pixels than logical ones (the ctest entries run this at
// QT_SCALE_FACTOR 1, 1.5 and 2): the drawing surfaces keep their images at the device pixel
// ratio, and the lines that the program draws show one device pixel wide on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cmath>
#include <string_view>
#include <vector>

#include "model/rounding.h"
#include "render/pixels.h"
#include "ui/main_window.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

struct Shown {
  const char* name;
  QWidget* widget;
  QtDrawing* surface;
};

std::vector<Shown> Surfaces(MainWindow& window) {
  std::vector<Shown> shown{{"Frm", &window, &window.FrmSurface()}};
  for (const char* name : {"Pct", "PcC"}) {
    auto* view = window.findChild<SurfaceView*>(name);
    shown.push_back({name, view, &view->Drawing()});
  }
  return shown;
}

// Each image covers every device pixel of its widget, one image pixel to one device pixel: the
// window is 1219 x 532 logical pixels, Pct 649 x 489 and PcC 17 x 457, and a part of a device
// pixel counts as a whole one.
struct ImageSizes {
  double ratio;
  QSize Frm, Pct, PcC;
};
constexpr ImageSizes kImageSizes[] = {
    {1, {1219, 532}, {649, 489}, {17, 457}},   {1.25, {1524, 665}, {812, 612}, {22, 572}},
    {1.5, {1829, 798}, {974, 734}, {26, 686}}, {1.75, {2134, 931}, {1136, 856}, {30, 800}},
    {2, {2438, 1064}, {1298, 978}, {34, 914}},
};

TEST(HighDpi, SurfaceImagesAreAtTheDevicePixelRatio) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qreal ratio = window.devicePixelRatioF();
  const ImageSizes* sizes = nullptr;
  for (const ImageSizes& row : kImageSizes)
    if (row.ratio == ratio) sizes = &row;
  ASSERT_NE(sizes, nullptr) << "no image sizes listed for the ratio " << ratio;
  for (const Shown& s : Surfaces(window)) {
    SCOPED_TRACE(s.name);
    const QImage& image = s.surface->Image();
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    const std::string_view name = s.name;
    EXPECT_EQ(image.size(), name == "Frm" ? sizes->Frm : name == "Pct" ? sizes->Pct : sizes->PcC);
  }
}

bool IsBlack(const QImage& image, int x, int y) {
  return image.pixelColor(x, y) == QColor(Qt::black);
}

// The rows (or columns) within `reach` of `at` where a line across `along` shows black.
std::vector<int> InkAcross(const QImage& image, int along, int at, int reach, bool rows) {
  std::vector<int> ink;
  for (int i = at - reach; i <= at + reach; ++i)
    if (rows ? IsBlack(image, along, i) : IsBlack(image, i, along)) ink.push_back(i);
  return ink;
}

// The PV chart's axes, drawn by the program at activation, grabbed from the window as a screen
// would show them: each exactly one device pixel wide, where the chart's scale puts it.
TEST(HighDpi, TheChartsAxesShowOneDevicePixelWide) {
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  const EngineState& s = window.Core().s;
  QWidget* pct = window.findChild<QWidget*>("Pct");
  const QImage shown = window.grab().toImage();
  const qreal ratio = shown.devicePixelRatio();
  ASSERT_EQ(ratio, window.devicePixelRatioF());
  // Device pixel on the grab of a point in twips on the chart's picture.
  auto device = [&](double twips, int pctOffset) {
    return RoundToInt32(twips * ratio / kTwipsPerPixel) + RoundToInt32(pctOffset * ratio);
  };
  const int reach = RoundToInt32(4 * ratio);

  // The volume axis, between two ticks and away from every curve, label and cursor.
  const int axisRow = device(s.PctY0, pct->y());
  const int column = device(s.PctX0 + 7250, pct->x());
  EXPECT_EQ(InkAcross(shown, column, axisRow, reach, true), std::vector<int>{axisRow});

  // The pressure axis, halfway between two ticks above the calibration square.
  const double step = -s.Patm / 10;
  const int row = device(s.PctY0 - 5.5 * step, pct->y());
  const int axisColumn = device(s.PctX0, pct->x());
  EXPECT_EQ(InkAcross(shown, row, axisColumn, reach, false), std::vector<int>{axisColumn});
}

}  // namespace
}  // namespace caldovan
