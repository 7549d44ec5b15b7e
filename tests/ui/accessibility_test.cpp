// Every control of the window carries an Italian name for assistive tools: its caption where the
// caption names it, a describing name where the caption is empty, a number, a placeholder or a
// picture.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "ui/layout.h"
#include "ui/main_window.h"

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

}  // namespace
}  // namespace caldovan
