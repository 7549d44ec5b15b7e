// Every control of the window carries an Italian name for assistive tools: its caption where the
// caption names it, a describing name where the caption is empty, a number, a placeholder or a
// picture; the labels whose text changes tell those tools what they show, when it changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/screen_fit.h"

namespace caldovan {
namespace {

// Words or a quantity with its unit ("50°", "10 J"); not empty, not a bare number, not a
// placeholder caption, not a resource path.
bool IsDescribingName(const QString& name) {
  static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{S}]"));
  static const QRegularExpression placeholder(QStringLiteral("^Label\\d+$"));
  return word.match(name).hasMatch() && !placeholder.match(name).hasMatch() &&
         !name.startsWith(QStringLiteral(":/"));
}

// A widget is a control when the table names it. Any other widget must be Qt's own part of a
// control (the text box's viewport and scroll bars): it may not stand in the window or in a frame
// or picture box, where only controls go.
TEST(Accessibility, EveryControlHasADescribingName) {
  MainWindow window;
  QSet<QString> controls;
  QSet<QString> containers;
  for (const ControlSpec& c : LayoutTable()) {
    controls.insert(ControlName(c.name, c.index));
    if (c.kind == Kind::Frame || c.kind == Kind::DrawingArea)
      containers.insert(ControlName(c.name, c.index));
  }
  QSet<QString> named;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (!controls.contains(name)) {
      QWidget* parent = w->parentWidget();
      EXPECT_FALSE(parent == &window || containers.contains(parent->objectName()))
          << w->metaObject()->className() << " in " << parent->objectName().toStdString()
          << " is not in the control table";
      continue;
    }
    EXPECT_TRUE(IsDescribingName(w->accessibleName()))
        << name.toStdString() << ": \"" << w->accessibleName().toStdString() << "\"";
    named.insert(name);
  }
  // The shapes, which their picture boxes paint, are the boxes' last accessible children.
  for (const ControlSpec& c : LayoutTable()) {
    if (!IsShape(c.kind)) continue;
    QAccessibleInterface* box =
        QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(ControlName(c.container)));
    for (int i = 0; i < box->childCount(); ++i) {
      const QString name = box->child(i)->text(QAccessible::Name);
      if (box->child(i)->object() != nullptr || name.toStdString() != c.accessibleName) continue;
      EXPECT_TRUE(IsDescribingName(name)) << c.name;
      named.insert(ControlName(c.name, c.index));
    }
  }
  EXPECT_EQ(named, controls);
  EXPECT_EQ(window.accessibleName().toStdString(), "Schema del motore");
}

TEST(Accessibility, PicturesDrawingsAndUncaptionedLabelsAreNamed) {
  struct Case {
    const char* control;
    const char* name;
  };
  const Case cases[] = {
      {"BtPp", "Alza la linea della pressione atmosferica"},
      {"BtPm", "Abbassa la linea della pressione atmosferica"},
      {"Image1", "Sole"},
      {"Pct", "Grafico pressione-volume"},
      {"PcC", "Indicatore della coppia"},
      {"Tx1", "Relazione"},
      {"LabM(0)", "Fase del ciclo"},
      {"Lb1", "Volume della camera membrana"},
  };
  MainWindow window;
  for (const Case& c : cases) {
    auto* w = window.findChild<QWidget*>(QString::fromUtf8(c.control));
    ASSERT_NE(w, nullptr) << c.control;
    EXPECT_EQ(w->accessibleName().toStdString(), c.name) << c.control;
  }
  // A caption that names its control is its name.
  EXPECT_EQ(window.findChild<QWidget*>("BtClear")->accessibleName().toStdString(), "Clear");
}

// Decorative, but reachable: each cursor is a picture in its box, where the box shows it.
TEST(Accessibility, TheCursorsArePicturesInTheirBoxes) {
  struct Case {
    const char* picture;
    const char* name;
    const char* control;
  };
  const Case cases[] = {
      {"Pct", "Cursore sull'asse delle pressioni", "Spy"},
      {"Pct", "Cursore sull'asse dei volumi", "Spx"},
      {"Pct", "Cursore del punto di stato", "Sp0"},
      {"PcC", "Indice della coppia", "Sp1"},
  };
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* picture = window.findChild<QWidget*>(c.picture);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(picture);
    QAccessibleInterface* cursor = nullptr;
    for (int i = 0; i < box->childCount(); ++i) {
      if (box->child(i)->text(QAccessible::Name) == QString::fromUtf8(c.name))
        cursor = box->child(i);
    }
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->role(), QAccessible::Graphic);
    EXPECT_EQ(cursor->parent(), box);
    EXPECT_EQ(box->child(box->indexOfChild(cursor)), cursor);
    const Marker& marker = *window.Built().FindMarker(c.control);
    EXPECT_EQ(cursor->rect(),
              QRect(picture->mapToGlobal(marker.Geometry().topLeft()), marker.Geometry().size()));
    // PcC, the gauge, is not shown.
    EXPECT_EQ(cursor->state().invisible, !picture->isVisible());
  }
  // The box's controls come first, as Qt lists them.
  QAccessibleInterface* pct =
      QAccessible::queryAccessibleInterface(window.findChild<QWidget*>("Pct"));
  EXPECT_EQ(pct->child(0)->object()->parent(), window.findChild<QWidget*>("Pct"));
}

// Drawn as toggle buttons, the exclusive options are radio buttons to assistive tools, in the
// frame that groups them, checked while chosen.
TEST(Accessibility, ExclusiveOptionsAreCheckedRadioButtonsInTheirFrames) {
  struct Case {
    const char* frame;
    qsizetype options;
  };
  const Case cases[] = {{"Frm1", 4}, {"Frm2", 4}, {"Frame1", 2}};
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
  QTest::mouseClick(window.findChild<QAbstractButton*>("OpT(2)"), Qt::LeftButton);
  std::vector<std::string> checked;
  for (const Case& c : cases) {
    auto* frame = window.findChild<QWidget*>(c.frame);
    ASSERT_NE(frame, nullptr) << c.frame;
    for (auto* button : frame->findChildren<QAbstractButton*>()) {
      SCOPED_TRACE(button->objectName().toStdString());
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
      EXPECT_EQ(face->role(), QAccessible::RadioButton);
      EXPECT_EQ(face->text(QAccessible::Name), button->text());
      EXPECT_TRUE(face->state().checkable);
      EXPECT_EQ(face->state().checked, button->isChecked());
      EXPECT_EQ(face->parent()->object(), frame);
      if (button->isChecked()) checked.push_back(button->objectName().toStdString());
    }
    EXPECT_EQ(frame->findChildren<QAbstractButton*>().size(), c.options) << c.frame;
  }
  // "150°" pressed, "1 litro" chosen at activation, no drive.
  EXPECT_EQ(checked, (std::vector<std::string>{"OpT(2)", "OpV(0)"}));
}

// The top-level window is a frame with the title; held in a scroll area on a small screen (as
// Qt's offscreen screen is), the area is, and the window inside is the schematic it draws.
TEST(Accessibility, TheTopLevelWindowIsAFrameWithTheTitle) {
  MainWindow window;
  const QString title = window.windowTitle();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&window);
  EXPECT_EQ(face->role(), QAccessible::Window);
  EXPECT_EQ(face->text(QAccessible::Name), title);
  EXPECT_EQ(face->text(QAccessible::Description).toStdString(), "Schema del motore");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(qApp)->text(QAccessible::Name), title);

  ScreenFit fit(window);
  ASSERT_NE(fit.Area(), nullptr) << "the offscreen screen holds the window";
  QAccessibleInterface* area = QAccessible::queryAccessibleInterface(fit.Area());
  EXPECT_EQ(area->role(), QAccessible::Window);
  EXPECT_EQ(area->text(QAccessible::Name), title);
  EXPECT_EQ(face->role(), QAccessible::Client);
  EXPECT_EQ(face->text(QAccessible::Name).toStdString(), "Schema del motore");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Core().Activated; }));
}

// The picture buttons and the one English caption say in Italian what they do; nothing else has
// a tool tip.
TEST(Accessibility, ThePictureButtonsAndClearHaveItalianToolTips) {
  const std::map<std::string, std::string> tips = {
      {"BtPp", "Alza la linea della pressione"},
      {"BtPm", "Abbassa la linea della pressione"},
      {"BtClear", "Cancella il grafico"},
  };
  MainWindow window;
  std::map<std::string, std::string> found;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->toolTip().isEmpty()) found[w->objectName().toStdString()] = w->toolTip().toStdString();
  }
  EXPECT_EQ(found, tips);
}

// Counts the updates that would reach assistive tools, by control.
class LiveLabels : public testing::Test {
 protected:
  void SetUp() override {
    clock.start();
    window.Announcer().SetSink(
        [this](QWidget& w) { updates[w.objectName().toStdString()].push_back(clock.elapsed()); });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.Core().Activated; }));
  }

  // Turns the engine for `ms`, then waits until the last updates are out.
  void Turn(int ms) {
    QTimer::singleShot(ms, Qt::PreciseTimer, &window,
                       [this] { QTest::mouseClick(&Button("BtStop"), Qt::LeftButton); });
    QTest::mouseClick(&Button("BtGo"), Qt::LeftButton);
    QTest::qWait(2 * static_cast<int>(kAnnounceInterval.count()));
  }

  QAccessibleInterface& Face(const char* control) {
    return *QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(control));
  }
  QString Text(const char* control) { return window.findChild<QLabel*>(control)->text(); }
  QAbstractButton& Button(const char* name) { return *window.findChild<QAbstractButton*>(name); }

  // The shortest time between two updates of one label, in milliseconds.
  qint64 ShortestGap(const std::string& control) {
    const std::vector<qint64>& times = updates[control];
    qint64 gap = std::numeric_limits<qint64>::max();
    for (size_t i = 1; i < times.size(); ++i) gap = std::min(gap, times[i] - times[i - 1]);
    return gap;
  }

  MainWindow window;
  QElapsedTimer clock;
  std::map<std::string, std::vector<qint64>> updates;  // when each update went out
};

// Named as before, a live label carries what it shows as its text and its description.
TEST_F(LiveLabels, ThePhaseAndTheChamberVolumeAreTheirLabelsTexts) {
  Turn(1000);
  ASSERT_FALSE(Text("LabM(0)").isEmpty());
  EXPECT_EQ(Face("LabM(0)").text(QAccessible::Name).toStdString(), "Fase del ciclo");
  EXPECT_EQ(Face("Lb1").text(QAccessible::Name).toStdString(), "Volume della camera membrana");
  for (const char* label : {"LabM(0)", "Lb1"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(Face(label).text(QAccessible::Description), Text(label));
    QAccessibleTextInterface* text = Face(label).textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), Text(label));
  }
}

TEST_F(LiveLabels, UpdatesGoOutWhenTheTextChangesAtMostTwiceASecond) {
  QTest::qWait(2 * static_cast<int>(kAnnounceInterval.count()));  // what activation left
  updates.clear();
  // Standing still nothing changes, and nothing goes out.
  QTest::qWait(300);
  EXPECT_TRUE(updates.empty());

  // Two seconds of turning are 200 frames, each with a new chamber volume, and 2 or 3 phases.
  Turn(2000);
  EXPECT_GE(updates["Lb1"].size(), 2u);
  EXPECT_GE(updates["LabM(0)"].size(), 1u);
  EXPECT_GE(ShortestGap("Lb1"), kAnnounceInterval.count());
  EXPECT_GE(ShortestGap("LabM(0)"), kAnnounceInterval.count());
  // The hidden indicators change every frame too, but they cannot be seen.
  EXPECT_EQ(updates.count("LabS"), 0u);
  EXPECT_EQ(updates.count("LabP"), 0u);
}

}  // namespace
}  // namespace caldovan
