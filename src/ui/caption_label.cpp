#include "ui/caption_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <cstring>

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

// The styles known to draw a label's text with QStyle's own drawItemText, which the cheap paint
// repeats; under any other the label paints as QLabel.
bool DrawsItemTextPlainly(const QStyle& style) {
  const char* name = style.metaObject()->className();
  return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

// A position as Qt's text layout keeps it, in 1/64 pixel, cut toward zero as its fixed-point
// conversion cuts: the glyphs land on the same device pixels only if this matches.
qreal AsLayoutFixed(qreal v) {
  return std::trunc(v * 64) / 64;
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
  if (event->type() == QEvent::FontChange) glyphs_.reset();
  QLabel::changeEvent(event);
}

// The cheap paint repeats QLabel's for a plain, enabled, left-aligned, left-to-right line.
bool CaptionLabel::PaintsCheaply(const QString& text) const {
  return paint_ == LabelPaint::Cheap && isEnabled() && textFormat() == Qt::PlainText &&
         !wordWrap() && (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
         buddy() == nullptr && !text.isRightToLeft() && DrawsItemTextPlainly(*style());
}

bool CaptionLabel::DrawGlyphs(QPainter& painter, const QString& text, const QRect& room) {
  // Only the captions that the engine sets change, and they are numbers or words.
  if (!glyphs_ || (HasSetCaption() && !glyphs_->KnowsNumbers())) {
    glyphs_ = std::make_unique<LabelGlyphs>(font(), this, HasSetCaption());
    run_.setRawFont(glyphs_->RawFont());
  }
  if (!glyphs_->Usable()) return false;
  const qreal height = glyphs_->Ascent() + glyphs_->Descent();
  // A glyph that starts an em beyond the edge leaves no ink inside the clip.
  const qreal reach = room.width() + height;
  qreal width = 0;
  const qsizetype n =
      glyphs_->Place(text, reach, glyphIndexes_.data(), glyphX_.data(), kGlyphRoom, width);
  if (n < 0) return false;
  const QRectF r(room);
  qreal top = 0;
  if (alignment() & Qt::AlignVCenter) top = (r.height() - height) / 2;
  if (alignment() & Qt::AlignBottom) top = r.height() - height;
  const qreal baseline = AsLayoutFixed(r.y() + top) + glyphs_->Ascent();
  for (qsizetype i = 0; i < n; ++i) glyphPositions_[i] = QPointF(r.x() + glyphX_[i], baseline);
  run_.setRawData(glyphIndexes_.data(), glyphPositions_.data(), static_cast<int>(n));
  if (width > r.width() || height > r.height()) painter.setClipRect(r, Qt::IntersectClip);
  painter.drawGlyphRun(QPointF(), run_);
  return true;
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
  const QString shown = text();
  if (!PaintsCheaply(shown)) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // Also when only the contents are repainted: at a fractional ratio Qt repaints whole device
  // pixels, and the frame's may be among them.
  drawFrame(&painter);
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
  if (DrawGlyphs(painter, shown, room)) return;
  painter.drawText(room, static_cast<int>(align) | Qt::TextForceLeftToRight, shown);
}

}  // namespace caldovan
