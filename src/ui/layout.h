// The widgets of the window, built from the layout table.
#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string_view>

#include "engine/layout.h"
#include "ui/markers.h"
#include "ui/savings.h"

class QButtonGroup;

namespace caldovan {

// The window's client area in logical pixels.
QSize ClientSize();

// The object name of a control: "BtGo", or "LabM(2)" within an indexed group.
QString ControlName(std::string_view name, int index = -1);

// The controls of the window, built from the table as children of `window`. The cursor shapes
// are markers that their picture box paints, or without that saving, the plain way, child widgets.
class Layout {
 public:
  explicit Layout(QWidget& window, Savings savings = {});

  // The control's widget; a name the table does not hold, or a widget of another type, ends the
  // program with a message naming it.
  template <class T = QWidget>
  T& Get(std::string_view name, int index = -1) const {
    QWidget* w = widgets_.value(ControlName(name, index));
    T* typed = qobject_cast<T*>(w);
    if (typed == nullptr) Missing(name, index, T::staticMetaObject.className(), w);
    return *typed;
  }
  // A shape of the table, or nullptr for any other name.
  Marker* FindMarker(std::string_view name, int index = -1) const {
    return markers_.value(ControlName(name, index));
  }

 private:
  // What the controls made so far share.
  struct Made {
    QHash<QString, QButtonGroup*> groups;  // one exclusive group per container of toggles
    QHash<QWidget*, Markers*> painted;     // by picture box
  };

  void AddControl(const ControlSpec& c, QWidget& window, Savings savings, Made& made);
  // Adds the shape to the markers its picture box paints, which it makes if there are none yet.
  Markers* AddPaintedMarker(const ControlSpec& c, QWidget& picture, const QRect& geometry,
                            Markers* markers);
  [[noreturn]] static void Missing(std::string_view name, int index, const char* type,
                                   const QWidget* found);

  QHash<QString, QWidget*> widgets_;  // every control but the shapes
  QHash<QString, Marker*> markers_;
};

}  // namespace caldovan
