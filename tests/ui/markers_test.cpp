// Cursor shapes painted by their picture box show what child widgets in their place show, at every
// device pixel ratio the ctest entries run (1 to 2): over the box's image, under its controls,
// clipped by its edges; and a move repaints only where the marker was and where it is.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <vector>

#include "screens.h"
#include "ui/main_window.h"
#include "ui/markers.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

using testing::Difference;
using testing::Screen;

constexpr QRect kPicture(7, 5, 120, 80);  // in its window, which leaves room round it
constexpr QSize kRound(9, 5);             // the sizes of the chart's cursor and the gauge's index
constexpr QSize kSquare(17, 3);
constexpr QRect kLabel(50, 30, 30, 12);  // above the markers

// A window with a picture box: a drawing, a label, and under the label a red round marker over a
// blue square one, painted by the box or as its child widgets.
class Host {
 public:
  explicit Host(bool painted) {
    window.setFixedSize(kPicture.size() + QSize(20, 20));
    view = new SurfaceView(SurfaceId::Pct, &window, kPicture, QPalette::Base, {});
    Surface& surface = view->Drawing().Front();
    surface.Line(0, 0, 1800, 1200, kBlack, LineMode::Plain);
    surface.Line(300, 300, 900, 700, kSquareCaption, LineMode::FilledBox);
    surface.Circle(1000, 600, 400, kBlue);
    view->Drawing().Flush();
    auto* label = new QLabel(QStringLiteral("[dm3]"), view);
    label->setAutoFillBackground(true);
    label->setGeometry(kLabel);
    const QRect roundBox(QPoint(30, 20), kRound);
    const QRect squareBox(QPoint(26, 21), kSquare);
    if (painted) {
      auto* markers = new Markers(*view);
      view->SetMarkers(markers);
      round = &markers->Add("", true, Qt::red, roundBox, true);
      square = &markers->Add("", false, Qt::darkBlue, squareBox, true);
      return;
    }
    auto* roundWidget = new MarkerWidget(view, true, Qt::red);
    auto* squareWidget = new MarkerWidget(view, false, Qt::darkBlue);
    roundWidget->setGeometry(roundBox);
    squareWidget->setGeometry(squareBox);
    roundWidget->stackUnder(label);
    squareWidget->stackUnder(roundWidget);
    round = roundWidget;
    square = squareWidget;
  }

  void Show() {
    round->Flush();
    square->Flush();
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }

  QWidget window;
  SurfaceView* view = nullptr;
  Marker* round = nullptr;
  Marker* square = nullptr;
};

class MarkerPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Host* host : {&painted, &widgets}) {
      host->window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&host->window));
      host->Show();
    }
  }

  void ExpectSame() {
    EXPECT_EQ(Difference(painted.view->grab().toImage(), widgets.view->grab().toImage()), "")
        << "the picture box";
    EXPECT_EQ(Difference(Screen(painted.window), Screen(widgets.window)), "") << "the screen";
  }

  Host painted{true};
  Host widgets{false};
};

constexpr int kFarOff = 1 << 20;  // as far as the window sends a shape

// In order: each row moves the markers from where the one before left them.
struct Place {
  const char* where;
  QPoint round;
  QPoint square;
};
constexpr Place kPlaces[] = {
    {"inside, overlapping", {30, 20}, {26, 21}},
    {"a pixel on", {31, 21}, {27, 22}},
    {"at the top left corner", {0, 0}, {0, 0}},
    {"at the bottom right corner", {111, 75}, {103, 77}},
    {"over the left and top edges", {-4, -2}, {-8, -1}},
    {"over the right and bottom edges", {116, 78}, {110, 79}},
    {"just outside", {120, 80}, {-17, -3}},
    {"partly under the label", {46, 27}, {75, 40}},
    {"wholly under the label", {55, 33}, {52, 35}},
    {"far off", {kFarOff, kFarOff}, {-kFarOff, -kFarOff}},
    {"far off on one axis", {60, kFarOff}, {-kFarOff, 40}},
    {"back inside", {60, 60}, {60, 62}},
};

TEST_F(MarkerPixels, ShowWhatChildWidgetsShowWhereverTheyGo) {
  ExpectSame();
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.where);
    for (Host* host : {&painted, &widgets}) {
      host->round->SetGeometry(QRect(p.round, kRound));
      host->square->SetGeometry(QRect(p.square, kSquare));
      host->Show();
    }
    ExpectSame();
    // And what the partial repaints left, against the whole window painted anew.
    EXPECT_EQ(Difference(Screen(painted.window), painted.window.grab().toImage()), "");
  }
}

TEST_F(MarkerPixels, HiddenAndRecolouredShowWhatChildWidgetsShow) {
  for (Host* host : {&painted, &widgets}) {
    host->round->SetVisible(false);
    host->Show();
  }
  ExpectSame();
  EXPECT_TRUE(painted.round->IsHidden());
  for (Host* host : {&painted, &widgets}) {
    host->round->SetFill(Qt::green);
    host->square->SetFill(Qt::yellow);
    host->Show();
  }
  ExpectSame();
  for (Host* host : {&painted, &widgets}) {
    host->round->SetVisible(true);
    host->Show();
  }
  ExpectSame();
  EXPECT_FALSE(painted.round->IsHidden());
}

// Records the regions that the picture box repaints.
class PaintRegions : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }

  std::vector<QRegion> regions;
};

TEST_F(MarkerPixels, AMoveRepaintsWhereTheMarkerWasAndIsOnly) {
  PaintRegions paints;
  painted.view->installEventFilter(&paints);
  Marker& round = *painted.round;
  auto moveTo = [&](QPoint to) {
    paints.regions.clear();
    round.SetGeometry(QRect(to, kRound));
    painted.Show();
  };

  moveTo({30, 20});
  EXPECT_TRUE(paints.regions.empty()) << "not moved";
  moveTo({90, 60});
  ASSERT_EQ(paints.regions.size(), 1U);
  EXPECT_EQ(paints.regions[0], QRegion(30, 20, 9, 5) + QRegion(90, 60, 9, 5));
  moveTo({92, 61});
  ASSERT_EQ(paints.regions.size(), 1U);
  EXPECT_EQ(paints.regions[0], QRegion(90, 60, 11, 6)) << "overlapping: the box round both";
  moveTo({kFarOff, 61});
  ASSERT_EQ(paints.regions.size(), 1U);
  EXPECT_EQ(paints.regions[0], QRegion(92, 61, 9, 5));
  moveTo({-kFarOff, 61});
  EXPECT_TRUE(paints.regions.empty()) << "from far off to far off";

  // Moved and moved back between two flushes: nothing to show.
  paints.regions.clear();
  round.SetGeometry(QRect(QPoint(10, 10), kRound));
  round.SetGeometry(QRect(QPoint(-kFarOff, 61), kRound));
  painted.Show();
  EXPECT_TRUE(paints.regions.empty());
}

// Every text the window's widgets show or are named by, in the order of their creation.
std::vector<QString> EveryText(const QWidget& window) {
  std::vector<QString> texts{window.windowTitle()};
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    texts.push_back(w->objectName() + ": " + w->accessibleName() + " / " + w->windowTitle());
    if (auto* label = qobject_cast<const QLabel*>(w)) texts.push_back(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) texts.push_back(button->text());
    if (auto* frame = qobject_cast<const QGroupBox*>(w)) texts.push_back(frame->title());
    if (auto* box = qobject_cast<const QPlainTextEdit*>(w)) texts.push_back(box->toPlainText());
  }
  return texts;
}

// The window's calls reach the markers in whole logical pixels, rounded from twips, ties to even;
// a torque without bound sends the gauge's index far off, not past what int holds.
TEST(WindowMarkers, TheWindowPlacesShowsAndColoursItsShapes) {
  MainWindow window;
  const Marker& sp0 = *window.Built().FindMarker("Sp0");
  const Marker& sp1 = *window.Built().FindMarker("Sp1");
  window.SetLeft(Ctl::Sp0, 1927.5f);
  window.SetTop(Ctl::Sp0, 1942.5f);
  EXPECT_EQ(sp0.Geometry(), QRect(128, 130, 9, 5));
  window.SetTop(Ctl::Sp1, 1e30f);
  EXPECT_EQ(sp1.Geometry(), QRect(0, kFarOff, 17, 3));
  window.SetTop(Ctl::Sp1, -1e30f);
  EXPECT_EQ(sp1.Geometry(), QRect(0, -kFarOff, 17, 3));
  window.SetBounds(Ctl::Sp1, 15, 30, 300, 45);
  EXPECT_EQ(sp1.Geometry(), QRect(1, 2, 20, 3));
  EXPECT_TRUE(window.IsVisible(Ctl::Sp0));
  window.SetVisible(Ctl::Sp0, false);
  EXPECT_FALSE(window.IsVisible(Ctl::Sp0));
  EXPECT_TRUE(sp0.IsHidden());
  EXPECT_FALSE(window.findChild<QWidget*>("Pct")->isHidden()) << "its picture box stays";
  // A caption for a shape goes nowhere: no widget's text, title or name changes, nor the shape.
  const std::vector<QString> texts = EveryText(window);
  const QRect place = sp0.Geometry();
  window.SetCaption(Ctl::Sp0, "x");
  EXPECT_EQ(EveryText(window), texts);
  EXPECT_EQ(sp0.Geometry(), place);
  EXPECT_TRUE(sp0.IsHidden());
}

}  // namespace
}  // namespace caldovan
