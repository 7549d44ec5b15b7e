#include "ui/caption_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cstring>

namespace caldovan {
namespace {

// Its role and name as QLabel's; its description the latest caption, hidden or not.
class CaptionLabelAccessible final : public QAccessibleWidget {
 public:
  explicit CaptionLabelAccessible(CaptionLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const CaptionLabel*>(widget());
    if (t == QAccessible::Description && label->HasSetCaption()) return label->Caption();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* CaptionLabelFactory(const QString& key, QObject* object) {
  if (key != QLatin1String(CaptionLabel::staticMetaObject.className())) return nullptr;
  return new CaptionLabelAccessible(static_cast<CaptionLabel*>(object));
}

// The styles known to draw a label's text with QStyle's own drawItemText, which the cheap paint
// repeats; under any other the label paints as QLabel.
bool DrawsItemTextPlainly(const QStyle& style) {
  const char* name = style.metaObject()->className();
  return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

constexpr char16_t kFirstPrintable = 0x21;  // after the space
constexpr char16_t kPastPrintable = 0x7f;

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

void CaptionLabel::SetPaint(LabelPaint paint) {
  paint_ = paint;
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

void CaptionLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) advancesKnown_ = false;
  QLabel::changeEvent(event);
}

// The cheap paint repeats QLabel's for a plain, enabled, left-aligned, left-to-right line.
bool CaptionLabel::PaintsCheaply(const QString& text) const {
  return paint_ == LabelPaint::Cheap && isEnabled() && textFormat() == Qt::PlainText &&
         !wordWrap() && (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
         buddy() == nullptr && !text.isRightToLeft() && DrawsItemTextPlainly(*style());
}

qsizetype CaptionLabel::ShownLength(const QString& text, int width) {
  // Only for printable ASCII without spaces: another character might take a fallback font with
  // a taller line, which would move the whole line, and trailing spaces would change whether
  // the line is clipped.
  for (QChar c : text) {
    if (c.unicode() < kFirstPrintable || c.unicode() >= kPastPrintable) return text.size();
  }
  if (!advancesKnown_) {
    const QFontMetricsF metrics(font());
    for (char16_t c = kFirstPrintable; c < kPastPrintable; ++c)
      advances_[c - kFirstPrintable] = static_cast<float>(metrics.horizontalAdvance(QChar(c)));
    advancesKnown_ = true;
  }
  // An em of slack past the edge covers kerning and the ink of a glyph that starts beyond it.
  const qreal beyond = width + QFontMetricsF(font()).height();
  qreal x = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (x > beyond) return i;
    x += advances_[text[i].unicode() - kFirstPrintable];
  }
  return text.size();
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  const QString shown = text();
  if (!PaintsCheaply(shown)) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // A new caption repaints only the contents; the frame around them still stands.
  if (!contentsRect().contains(event->rect())) drawFrame(&painter);
  if (shown.isEmpty()) return;

  // Where QLabel lays out its text: the contents, less the margin, and less an indent on the
  // aligned sides when it has a frame and no indent of its own.
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int indent = this->indent();
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
  const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
  if (indent > 0) {
    room.setLeft(room.left() + indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
  painter.drawText(room, static_cast<int>(align) | Qt::TextForceLeftToRight,
                   QString::fromRawData(shown.constData(), ShownLength(shown, room.width())));
}

}  // namespace caldovan
