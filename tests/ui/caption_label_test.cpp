// The labels whose captions the engine sets: a hidden one is handed its caption when it is shown,
// and assistive tools read the caption the engine set as the label's description.
#include <gtest/gtest.h>

#include <QAccessible>

#include "shown_window.h"
#include "ui/caption_label.h"
#include "ui/main_window.h"

namespace caldovan {
namespace {

class ShownWindow : public ShownWindowFixture {
 protected:
  CaptionLabel& Label(const char* name) { return *window.findChild<CaptionLabel*>(name); }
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

}  // namespace
}  // namespace caldovan
