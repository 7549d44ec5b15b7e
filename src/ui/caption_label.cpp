#include "ui/caption_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace caldovan {
namespace {

// Its role and name as QLabel's; what it shows, the latest caption, hidden or not, is its text,
// and once the engine has set one, also its description, which screen readers read with the name.
class CaptionLabelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CaptionLabelAccessible(CaptionLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description && Label().HasSetCaption()) return Label().Caption();
    return QAccessibleWidget::text(t);
  }

  // Read-only text without a cursor or a selection.
  QString text(int start, int end) const override {
    return Label().Caption().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Label().Caption().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  const CaptionLabel& Label() const { return *static_cast<const CaptionLabel*>(widget()); }
};

QAccessibleInterface* CaptionLabelFactory(const QString& key, QObject* object) {
  if (key != QLatin1String(CaptionLabel::staticMetaObject.className())) return nullptr;
  return new CaptionLabelAccessible(static_cast<CaptionLabel*>(object));
}

}  // namespace

CaptionLabel::CaptionLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  static const bool installed = (QAccessible::installFactory(&CaptionLabelFactory), true);
  (void)installed;
  // Room for any number the engine shows, so that keeping one allocates nothing.
  constexpr size_t kNumberRoom = 48;
  caption_.reserve(kNumberRoom);
  caption_ = caption.toStdString();
  for (QString& b : buffers_) b.reserve(static_cast<qsizetype>(kNumberRoom));
}

bool CaptionLabel::SetCaption(std::string_view text) {
  if (text == caption_) return false;
  set_ = true;
  caption_.assign(text);
  handed_ = false;
  if (!isHidden()) HandToQt();
  return true;
}

QString CaptionLabel::Caption() const {
  return QString::fromUtf8(caption_.data(), static_cast<qsizetype>(caption_.size()));
}

void CaptionLabel::setVisible(bool visible) {
  if (visible) HandToQt();
  QLabel::setVisible(visible);
}

void CaptionLabel::HandToQt() {
  if (handed_) return;
  handed_ = true;
  QString& buffer = buffers_[next_];
  next_ ^= 1;
  // UTF-8 never takes fewer bytes than UTF-16 takes code units.
  buffer.resize(static_cast<qsizetype>(caption_.size()));
  const QChar* end = decoder_.appendToBuffer(buffer.data(), caption_);
  buffer.truncate(end - buffer.constData());
  setText(buffer);
}

}  // namespace caldovan
