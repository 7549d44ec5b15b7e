// The labels whose captions the engine sets: a hidden one is handed its caption when it is shown,
// and their own paint shows what QLabel's paint shows, pixel for pixel (the ctest entries run
// the LabelPixels cases at several device pixel ratios).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "screens.h"
#include "shown_window.h"
#include "ui/caption_label.h"
#include "ui/layout.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

using testing::Difference;
using testing::Screen;

class ShownWindow : public ShownWindowFixture {
 protected:
  CaptionLabel& Label(const char* name) { return *window.findChild<CaptionLabel*>(name); }

  // Lets the posted repaints happen.
  static void Repaint() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }
};

using CaptionLabels = ShownWindow;

TEST_F(CaptionLabels, AHiddenLabelShowsItsLatestCaptionWhenShown) {
  CaptionLabel& label = Label("LabS");
  ASSERT_TRUE(label.isHidden());
  QAccessibleInterface& face = *QAccessible::queryAccessibleInterface(&label);
  window.SetCaption(Ctl::LabS, "1,25");
  window.SetCaption(Ctl::LabS, "-0,5");
  EXPECT_EQ(label.Caption().toStdString(), "-0,5");
  EXPECT_EQ(face.text(QAccessible::Description).toStdString(), "-0,5");
  // Qt still has the table's empty caption: nothing was handed over while hidden.
  EXPECT_EQ(label.text().toStdString(), "");

  window.SetVisible(Ctl::LabS, true);
  EXPECT_EQ(label.text().toStdString(), "-0,5");
  window.SetCaption(Ctl::LabS, "7");
  EXPECT_EQ(label.text().toStdString(), "7");
  EXPECT_EQ(face.text(QAccessible::Description).toStdString(), "7");
  EXPECT_EQ(face.role(), QAccessible::StaticText);
  EXPECT_EQ(face.text(QAccessible::Name).toStdString(), "Spostamento della membrana");

  window.SetVisible(Ctl::LabS, false);
  window.SetCaption(Ctl::LabS, "8");
  EXPECT_EQ(label.text().toStdString(), "7");
  window.SetVisible(Ctl::LabS, true);
  EXPECT_EQ(label.text().toStdString(), "8");
}

TEST_F(CaptionLabels, OnlyACaptionTheEngineSetIsADescription) {
  // A fixed caption is the label's name already.
  QAccessibleInterface& unit = *QAccessible::queryAccessibleInterface(&Label("Label21"));
  EXPECT_EQ(unit.text(QAccessible::Name).toStdString(), "[dm3]");
  EXPECT_EQ(unit.text(QAccessible::Description).toStdString(), "");
  // The same caption again is no change, and is not announced again.
  EXPECT_TRUE(Label("Lb1").SetCaption("12,5"));
  EXPECT_FALSE(Label("Lb1").SetCaption("12,5"));
}

// Numbers that fit and numbers that run far past the edge, negative, in exponent form; the
// phase and waiting captions; words whose letters kern; none.
const char* const kCaptions[] = {
    "",
    "0",
    "7",
    "-3",
    "12",
    "-0,5",
    "3,14159",
    "123,456",
    "1234,56789012345",
    "-1234,56789012345",
    "111111111111111",
    "-0,000123456789012",
    "7E-05",
    "1E+15",
    "-inf",
    "nan",
    "1.5",
    "calcolo...",
    "compressione  (pseudo isoterma)",
    "sposta per scaldare  (pseudo isocora)",
    "espansione   (pseudo isoterma)",
    "sposta per raffreddare  (pseudo isocora)",
    "200°C",
    "AVAVAVAVAVAVAVAVAVAVAV",
    "T.T.T.T.T.T.T.T.T.T.T.T",
    "WWWWWWWWWWWWWWWWWWWWW",
};

using LabelPixels = ShownWindow;

// Every label of the window, bordered or not, in each of its fonts and colours.
TEST_F(LabelPixels, CaptionLabelsPaintAsQLabelPaints) {
  const auto labels = window.findChildren<CaptionLabel*>();
  ASSERT_GE(labels.size(), 30);
  for (CaptionLabel* label : labels) {
    label->show();
    for (const char* caption : kCaptions) {
      SCOPED_TRACE(label->objectName().toStdString() + " \"" + caption + "\"");
      label->SetCaption(caption);
      label->SetPaint(LabelPaint::Cheap);
      const QImage cheap = label->grab().toImage();
      label->SetPaint(LabelPaint::Plain);
      const QImage plain = label->grab().toImage();
      EXPECT_EQ(Difference(cheap, plain), "");
    }
    label->SetPaint(LabelPaint::Cheap);
  }
}

// As the screen shows them: a new caption repaints only the label's contents.
TEST_F(LabelPixels, NewCaptionsShowOnTheScreenAsQLabelShowsThem) {
  // Asked for each time: the backing store may make its image anew.
  auto screen = [this] { return Screen(window); };
  const qreal ratio = window.devicePixelRatioF();
  for (const ControlRef& ref : kCtlRefs) {
    auto* label = window.findChild<CaptionLabel*>(ControlName(ref.name, ref.index));
    if (label == nullptr) continue;
    label->show();
    label->raise();
    const QRectF logical(label->mapTo(&window, QPoint()), label->size());
    const QRect device = QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect();
    Repaint();
    for (const char* caption : kCaptions) {
      SCOPED_TRACE(label->objectName().toStdString() + " \"" + caption + "\"");
      label->SetCaption(caption);
      Repaint();
      const QImage cheap = screen().copy(device);
      label->SetPaint(LabelPaint::Plain);
      label->repaint();
      const QImage plain = screen().copy(device);
      label->SetPaint(LabelPaint::Cheap);
      EXPECT_EQ(Difference(cheap, plain), "");
    }
  }
}

}  // namespace
}  // namespace caldovan
