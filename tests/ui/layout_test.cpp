// The window as built, read back from its widgets: place, caption, visibility and font of every
// control, and captions that fit.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <cmath>

#include "ui/main_window.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

struct Expected {
  const char* name;
  const char* container;    // empty: the window
  int x, y, width, height;  // logical pixels
  const char* caption;
  bool shown;
  int fontPixels;
};

// A few controls in logical pixels, twips / 15: the shapes, whose heights (40 and 70 twips) round
// to the nearest pixel, and one control of each kind of place (above its container's top, in a
// frame, in a picture box, on the window).
constexpr Expected kExpected[] = {
    {"Sp1", "PcC", 0, 32, 17, 3, "", true, 11},
    {"Sp0", "Pct", 128, 176, 9, 5, "", true, 11},
    {"Frame1", "", 640, -16, 185, 41, "", true, 11},
    {"OptR", "Frame1", 0, 16, 97, 25, "Rotativo", true, 11},
    {"Pct", "", 560, 24, 649, 489, "", true, 11},
    {"Label2", "Pct", 16, 8, 17, 25, "P", true, 24},
    {"LabM(0)", "", 184, 48, 273, 17, "", true, 13},
    {"Tx1", "", 16, 160, 137, 313, "", false, 11},
};

// The caption a widget shows: none where the table's caption names a resource.
QString ShownCaption(const ControlSpec& c) {
  switch (c.kind) {
    case Kind::Frame:
    case Kind::Toggle:
    case Kind::Button:
    case Kind::Label:
    case Kind::BorderedLabel:
      return QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
    default:
      return {};
  }
}

QString CaptionOf(const QWidget& w) {
  if (auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(&w)) return frame->title();
  return {};
}

class WindowLayout : public testing::Test {
 protected:
  // Where a control stands: a widget's, or a marker's that its picture box paints.
  struct Placed {
    QString container;  // empty: the window
    QRect geometry;
    bool hidden;
  };
  Placed PlaceOf(std::string_view name, int index = -1) {
    if (const Marker* marker = window.Built().FindMarker(name, index))
      return {marker->Picture().objectName(), marker->Geometry(), marker->IsHidden()};
    auto* w = window.findChild<QWidget*>(ControlName(name, index));
    if (w == nullptr) return {QStringLiteral("nowhere"), {}, true};
    QWidget* parent = w->parentWidget();
    return {parent == &window ? QString() : parent->objectName(), w->geometry(), w->isHidden()};
  }

  MainWindow window;
};

TEST_F(WindowLayout, WindowHasTitleFixedSizeAndNoTitleBarButtons) {
  EXPECT_EQ(window.windowTitle(),
            QString::fromUtf8("Solar Caldovan Engine a Repulsione Magnetica     by Quorvel"));
  EXPECT_EQ(window.minimumSize(), QSize(1219, 532));
  EXPECT_EQ(window.maximumSize(), QSize(1219, 532));
  Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                              Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
    EXPECT_FALSE(flags.testFlag(hint)) << hint;
  }
}

TEST_F(WindowLayout, TheseControlsStandInTheirPixels) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    const Placed placed = PlaceOf(e.name);
    EXPECT_EQ(placed.container, QString::fromUtf8(e.container));
    EXPECT_EQ(placed.geometry, QRect(e.x, e.y, e.width, e.height));
    EXPECT_EQ(placed.hidden, !e.shown);
    // A shape has neither caption nor font.
    auto* w = window.findChild<QWidget*>(QString::fromUtf8(e.name));
    if (w == nullptr) continue;
    EXPECT_EQ(CaptionOf(*w), QString::fromUtf8(e.caption));
    EXPECT_EQ(w->font().pixelSize(), e.fontPixels);
  }
}

// Painted by their picture box over its image: no widgets of their own.
TEST_F(WindowLayout, TheShapesAreMarkersOfTheirPictureBoxes) {
  for (const ControlSpec& c : LayoutTable()) {
    if (!IsShape(c.kind)) continue;
    SCOPED_TRACE(c.name);
    const Marker* marker = window.Built().FindMarker(c.name, c.index);
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(qobject_cast<const SurfaceView*>(&marker->Picture()), nullptr);
    EXPECT_EQ(window.findChild<QWidget*>(ControlName(c.name, c.index)), nullptr);
  }
  EXPECT_EQ(window.Built().FindMarker("Pct"), nullptr);
}

// Logical pixels as a screen of 96 dots per inch shows twips: a fifteenth, to the nearest, ties to
// even.
int Pixels(double twips) {
  return static_cast<int>(std::nearbyint(twips / 15));
}

TEST_F(WindowLayout, EveryControlIsBuiltAsTheTableSays) {
  for (const ControlSpec& c : LayoutTable()) {
    const QString name = ControlName(c.name, c.index);
    SCOPED_TRACE(name.toStdString());
    const Placed placed = PlaceOf(c.name, c.index);
    EXPECT_EQ(placed.container.toStdString(), c.container);
    EXPECT_EQ(placed.geometry,
              QRect(Pixels(c.left), Pixels(c.top), Pixels(c.width), Pixels(c.height)));
    EXPECT_EQ(placed.hidden, !c.shown);
    if (IsShape(c.kind)) continue;
    auto* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CaptionOf(*w), ShownCaption(c));
    EXPECT_EQ(w->font().pixelSize(), FontPixels(c.font));
    EXPECT_TRUE(w->font().bold());
  }
}

TEST_F(WindowLayout, TogglesStartUnpressedAndOverlapsStackAsListed) {
  for (const char* name : {"OptR", "OptL", "OpT(1)", "OpV(0)"}) {
    auto* toggle = window.findChild<QAbstractButton*>(name);
    ASSERT_NE(toggle, nullptr) << name;
    EXPECT_TRUE(toggle->isCheckable()) << name;
    EXPECT_FALSE(toggle->isChecked()) << name;
  }
  // Where two controls overlap, the one listed first in the layout lies above.
  struct Overlap {
    const char* upper;
    const char* lower;
  };
  for (auto [upperName, lowerName] :
       {Overlap{"LabM(2)", "LabM(1)"}, Overlap{"Frame1", "Pct"}, Overlap{"Pct", "BtGo"},
        Overlap{"Pct", "btexit"}, Overlap{"BtPp", "BtPm"}, Overlap{"OpV(1)", "OpV(0)"},
        Overlap{"OpT(3)", "OpT(2)"}}) {
    SCOPED_TRACE(upperName);
    auto* upper = window.findChild<QWidget*>(upperName);
    auto* lower = window.findChild<QWidget*>(lowerName);
    QRect overlap(upper->mapTo(&window, QPoint()), upper->size());
    overlap &= QRect(lower->mapTo(&window, QPoint()), lower->size());
    ASSERT_FALSE(overlap.isEmpty());
    QWidget* top = window.childAt(overlap.center());
    EXPECT_TRUE(top == upper || upper->isAncestorOf(top));
  }
  auto* upper = window.findChild<QWidget*>("LabM(2)");
  auto* lower = window.findChild<QWidget*>("LabM(1)");
  upper->hide();
  EXPECT_EQ(window.childAt(lower->geometry().center()), lower);
}

TEST_F(WindowLayout, PicturesAndReportComeFromTheResources) {
  for (const char* name : {"BtPp", "BtPm"}) {
    auto* button = window.findChild<QAbstractButton*>(name);
    EXPECT_FALSE(button->icon().isNull()) << name;
    EXPECT_EQ(button->iconSize(), QSize(19, 18)) << name;
  }
  auto* sun = window.findChild<QLabel*>("Image1");
  QPixmap picture = sun->pixmap();
  EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(30, 30));
  EXPECT_FALSE(sun->hasScaledContents());
  auto* report = window.findChild<QPlainTextEdit*>("Tx1");
  EXPECT_TRUE(report->isReadOnly());
  QString text = report->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Relazione sul programma Solar Caldovan 1.2\n\n")));
  EXPECT_FALSE(text.contains(QLatin1Char('\r')));
  EXPECT_EQ(report->font().pixelSize(), 11);
  EXPECT_EQ(report->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(report->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// The style's own content rectangles, so the check holds for whichever style draws them.
QRect TextRoom(const QWidget& w) {
  if (auto* label = qobject_cast<const QLabel*>(&w)) {
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                -label->margin());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
      indent = label->fontMetrics().horizontalAdvance('x') / 2;
    indent = std::max(indent, 0);
    Qt::Alignment align = label->alignment();
    return room.adjusted(align & Qt::AlignLeft ? indent : 0, align & Qt::AlignTop ? indent : 0,
                         align & Qt::AlignRight ? -indent : 0,
                         align & Qt::AlignBottom ? -indent : 0);
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  }
  return w.rect();
}

TEST_F(WindowLayout, EveryVisibleCaptionFits) {
  for (const ControlSpec& c : LayoutTable()) {
    if (IsShape(c.kind)) continue;
    const QString name = ControlName(c.name, c.index);
    auto* w = window.findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    QString caption = CaptionOf(*w);
    if (!c.shown || caption.isEmpty()) continue;
    SCOPED_TRACE(name.toStdString());
    QFontMetrics metrics(w->font());
    if (auto* frame = qobject_cast<QGroupBox*>(w)) {
      QStyleOptionGroupBox option;
      option.initFrom(frame);
      option.text = frame->title();
      option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                   QStyle::SC_GroupBoxLabel, frame);
      EXPECT_TRUE(frame->rect().contains(title)) << title.x() << "," << title.width();
      EXPECT_GE(title.width(), metrics.horizontalAdvance(caption));
      continue;
    }
    QRect room = TextRoom(*w);
    EXPECT_LE(metrics.horizontalAdvance(caption), room.width()) << caption.toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // The glyphs' ink must lie inside the room, where the label's alignment puts the line.
      int lineTop =
          label->alignment() & Qt::AlignVCenter ? (room.height() - metrics.height()) / 2 : 0;
      QRect ink = metrics.tightBoundingRect(caption).translated(0, lineTop + metrics.ascent());
      EXPECT_GE(ink.top(), 0) << caption.toStdString();
      EXPECT_LT(ink.bottom(), room.height()) << caption.toStdString();
    } else {
      EXPECT_LE(metrics.height(), room.height()) << caption.toStdString();
    }
  }
}

// A name the table does not hold, or a widget of another type, ends the program with a message
// that names the control, instead of handing out a null widget.
TEST(LayoutNames, AMisspeltNameEndsTheProgramNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QWidget host;
  Layout layout(host);
  EXPECT_EQ(layout.Get<QAbstractButton>("BtGo").objectName(), QStringLiteral("BtGo"));
  EXPECT_DEATH(layout.Get("BtGoo"), "no control named BtGoo");
  EXPECT_DEATH(layout.Get("OpT", 4), "no control named OpT\\(4\\)");
  EXPECT_DEATH(layout.Get<QLabel>("BtGo"), "BtGo is a QPushButton, not a QLabel");
}

}  // namespace
}  // namespace caldovan
