// Telling assistive tools that a label's text changed.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

#include "engine/layout.h"

class QWidget;

namespace caldovan {

// Sends an accessibility update when a shown label's text changes, at most once an interval for
// each label; a change inside the interval goes out when it ends, so the last value always does.
class TextAnnouncer {
 public:
  using Sink = std::function<void(QWidget& label)>;

  TextAnnouncer();
  // Where the updates go instead of to Qt's accessibility: for watching them without a tool.
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  void Changed(QWidget& widget);

 private:
  struct Label {
    QElapsedTimer last;  // since its last update went out
    bool pending = false;
  };
  // Milliseconds until the label may be announced again.
  static qint64 Remaining(const Label& label);
  void Send(QWidget& widget, Label& label);
  void SendLater(qint64 ms);
  void SendDue();

  QHash<QWidget*, Label> labels_;
  QTimer later_;
  Sink sink_;
};

}  // namespace caldovan
