#include "ui/text_announcer.h"

#include <QAccessible>
#include <QWidget>

namespace caldovan {

TextAnnouncer::TextAnnouncer()
    : sink_([told = QHash<QWidget*, QString>()](QWidget& label) mutable {
        QAccessibleEvent description(&label, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        // The text as a whole replaces the one last told.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&label);
        QAccessibleTextInterface* text = face != nullptr ? face->textInterface() : nullptr;
        if (text == nullptr) return;
        QString& before = told[&label];
        const QString now = text->text(0, text->characterCount());
        QAccessibleTextUpdateEvent update(&label, 0, before, now);
        QAccessible::updateAccessibility(&update);
        before = now;
      }) {
  later_.setSingleShot(true);
  later_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&later_, &QTimer::timeout, [this] { SendDue(); });
}

qint64 TextAnnouncer::Remaining(const Label& label) {
  return label.last.isValid() ? kAnnounceInterval.count() - label.last.elapsed() : 0;
}

void TextAnnouncer::Send(QWidget& widget, Label& label) {
  label.last.start();
  label.pending = false;
  sink_(widget);
}

void TextAnnouncer::SendLater(qint64 ms) {
  if (!later_.isActive() || later_.remainingTime() > ms) later_.start(static_cast<int>(ms));
}

void TextAnnouncer::Changed(QWidget& widget) {
  if (widget.isHidden()) return;
  Label& label = labels_[&widget];
  const qint64 remaining = Remaining(label);
  if (remaining <= 0) {
    Send(widget, label);
    return;
  }
  label.pending = true;
  SendLater(remaining);
}

void TextAnnouncer::SendDue() {
  for (auto it = labels_.begin(); it != labels_.end(); ++it) {
    if (!it->pending) continue;
    const qint64 remaining = Remaining(*it);
    if (remaining <= 0) {
      Send(*it.key(), *it);
    } else {
      SendLater(remaining);
    }
  }
}

}  // namespace caldovan
