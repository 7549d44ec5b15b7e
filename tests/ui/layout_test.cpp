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

#include "ui/main_window.h"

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

// Twips divided by 15, to the nearest pixel.
constexpr Expected kExpected[] = {
    {"Frame1", "", 640, -16, 185, 41, "", true, 11},
    {"BtRel", "", 560, 0, 65, 25, "Relazione", false, 11},
    {"Tx1", "", 16, 160, 137, 313, "", false, 11},
    {"PcC", "", 520, 24, 17, 457, "", false, 11},
    {"BtStepb", "", 968, 0, 41, 25, "<Step", false, 11},
    {"BtStep", "", 920, 0, 41, 25, "Step>", false, 11},
    {"Pct", "", 560, 24, 649, 489, "", true, 11},
    {"btexit", "", 1064, 0, 41, 25, "X", true, 11},
    {"BtStop", "", 1016, 0, 41, 25, "Stop", true, 11},
    {"BtGo", "", 872, 0, 41, 25, "Go", true, 11},
    {"LabM(0)", "", 184, 48, 273, 17, "", true, 13},
    {"Label22", "", 0, 0, 185, 25, "Caldovan Engine RM", true, 18},
    {"LabVf", "", 424, 320, 73, 17, "", false, 13},
    {"Label19", "", 328, 392, 89, 17, "dE: [J]", false, 13},
    {"LabS", "", 424, 416, 73, 17, "", false, 13},
    {"Label18", "", 328, 416, 89, 17, "ds: [cm]", false, 13},
    {"Label17", "", 328, 368, 89, 17, "E :  [J/giro]", false, 13},
    {"Label16", "", 328, 440, 89, 17, "f:    [N]", false, 13},
    {"Label15", "", 328, 464, 89, 17, "p:   [N / cm2]", false, 13},
    {"LabF", "", 424, 440, 73, 17, "", false, 13},
    {"LabP", "", 424, 464, 73, 17, "", false, 13},
    {"LabEI", "", 424, 392, 73, 17, "", false, 13},
    {"LabE", "", 424, 368, 73, 17, "", false, 13},
    {"Label14", "", 48, 504, 321, 17, "www.caldovan-forum.example", true, 13},
    {"Image1", "", 8, 496, 30, 30, "", true, 11},
    {"Label13", "", 504, 341, 9, 17, "0", false, 11},
    {"Label6", "", 472, 496, 89, 17, "Coppia [Nm]", false, 13},
    {"Label5", "", 216, 0, 89, 25, "Ver. 1.1", true, 18},
    {"LabM(2)", "", 160, 80, 321, 17, "cambia temperatura a volume quasi costante", true, 13},
    {"LabM(1)", "", 160, 80, 321, 17, "cambia volume a temperatura quasi costante", true, 13},
    {"OptL", "Frame1", 104, 16, 81, 25, "Lineare", true, 11},
    {"OptR", "Frame1", 0, 16, 97, 25, "Rotativo", true, 11},
    {"BtPp", "Pct", 80, 0, 25, 25, "", true, 11},
    {"BtPm", "Pct", 80, 24, 25, 25, "", true, 11},
    {"Frm2", "Pct", 376, 8, 257, 41, "Volume camera membrana", true, 11},
    {"Frm1", "Pct", 176, 8, 193, 41, "Temperatura parete calda", true, 11},
    {"BtClear", "Pct", 120, 24, 41, 25, "Clear", true, 11},
    {"Label21", "Pct", 552, 432, 57, 25, "[dm3]", true, 13},
    {"Label20", "Pct", 32, 56, 57, 25, "[N/cm2]", true, 13},
    {"Label2", "Pct", 16, 8, 17, 25, "P", true, 24},
    {"Label4(4)", "Pct", 592, 240, 41, 17, "200°C", true, 13},
    {"Label4(3)", "Pct", 592, 264, 41, 17, "150°C", true, 13},
    {"Label1", "Pct", 56, 440, 29, 17, "10 J", true, 13},
    {"Spy", "Pct", 192, 184, 9, 5, "", true, 11},
    {"Spx", "Pct", 136, 120, 9, 5, "", true, 11},
    {"Sp0", "Pct", 128, 176, 9, 5, "", true, 11},
    {"Label4(2)", "Pct", 592, 288, 41, 17, "100°C", true, 13},
    {"Label4(1)", "Pct", 600, 312, 41, 17, "50°C", true, 13},
    {"Label4(0)", "Pct", 600, 328, 41, 17, "25°C", true, 13},
    {"Label3", "Pct", 624, 456, 25, 25, "V", true, 24},
    {"Lb2", "Pct", 312, 64, 49, 17, "Label1", false, 11},
    {"OpV(3)", "Frm2", 144, 16, 49, 25, "5 litri", true, 11},
    {"OpV(2)", "Frm2", 96, 16, 49, 25, "3 litri", true, 11},
    {"OpV(1)", "Frm2", 48, 16, 49, 25, "2 litri", true, 11},
    {"OpV(0)", "Frm2", 0, 16, 49, 25, "1 litro", true, 11},
    {"Lb1", "Frm2", 200, 16, 49, 25, "Label1", true, 13},
    {"OpT(3)", "Frm1", 144, 16, 49, 25, "200°", true, 11},
    {"OpT(2)", "Frm1", 96, 16, 49, 25, "150°", true, 11},
    {"OpT(1)", "Frm1", 48, 16, 49, 25, "100°", true, 11},
    {"OpT(0)", "Frm1", 0, 16, 49, 25, "50°", true, 11},
    {"Sp1", "PcC", 0, 32, 17, 3, "", true, 11},
};

QString CaptionOf(const QWidget& w) {
  if (auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
  if (auto* frame = qobject_cast<const QGroupBox*>(&w)) return frame->title();
  return {};
}

class WindowLayout : public testing::Test {
 protected:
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

TEST_F(WindowLayout, EveryControlStandsAsListed) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    auto* w = window.findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(w, nullptr);
    QString container = w->parentWidget() == &window ? QString() : w->parentWidget()->objectName();
    EXPECT_EQ(container, QString::fromUtf8(e.container));
    EXPECT_EQ(w->geometry(), QRect(e.x, e.y, e.width, e.height));
    EXPECT_EQ(CaptionOf(*w), QString::fromUtf8(e.caption));
    EXPECT_EQ(w->isHidden(), !e.shown);
    EXPECT_EQ(w->font().pixelSize(), e.fontPixels);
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
  for (const Expected& e : kExpected) {
    auto* w = window.findChild<QWidget*>(QString::fromUtf8(e.name));
    ASSERT_NE(w, nullptr) << e.name;
    QString caption = CaptionOf(*w);
    if (!e.shown || caption.isEmpty()) continue;
    SCOPED_TRACE(e.name);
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

}  // namespace
}  // namespace caldovan
