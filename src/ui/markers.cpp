#include "ui/markers.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace caldovan {
namespace {

// A marker as assistive tools see it: a named picture in its box, with nothing to act on.
class MarkerFace final : public QAccessibleInterface {
 public:
  MarkerFace(const Markers& markers, const PaintedMarker& marker)
      : markers_(&markers), marker_(marker) {}

  bool isValid() const override { return !markers_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QAccessibleInterface* box = parent();
    return box != nullptr ? box->window() : nullptr;
  }
  QAccessibleInterface* parent() const override {
    return isValid() ? QAccessible::queryAccessibleInterface(&marker_.Picture()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? marker_.AccessibleName() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect box = marker_.Geometry();
    return {marker_.Picture().mapToGlobal(box.topLeft()), box.size()};
  }
  QAccessible::Role role() const override { return QAccessible::Graphic; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QWidget& picture = marker_.Picture();
    state.invisible = marker_.IsHidden() || !picture.isVisible();
    state.offscreen = !picture.rect().intersects(marker_.Geometry());
    return state;
  }

 private:
  QPointer<const Markers> markers_;
  const PaintedMarker& marker_;
};

// A picture box with markers: its controls, then its markers.
class PictureFace final : public QAccessibleWidget {
 public:
  explicit PictureFace(QWidget* picture) : QAccessibleWidget(picture) {}

  int childCount() const override {
    const Markers* markers = Find();
    return QAccessibleWidget::childCount() +
           (markers != nullptr ? static_cast<int>(markers->Stack().size()) : 0);
  }
  QAccessibleInterface* child(int index) const override {
    const int controls = QAccessibleWidget::childCount();
    if (index < controls) return QAccessibleWidget::child(index);
    const Markers* markers = Find();
    const auto place = static_cast<size_t>(index - controls);
    if (markers == nullptr || place >= markers->Stack().size()) return nullptr;
    return markers->Face(place);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const Markers* markers = Find();
    const int place = markers != nullptr ? markers->IndexOfFace(child) : -1;
    if (place < 0) return QAccessibleWidget::indexOfChild(child);
    return QAccessibleWidget::childCount() + place;
  }

 private:
  // Looked up each time: the box may be asked about before its markers are made.
  const Markers* Find() const {
    for (const QObject* child : widget()->children())
      if (const auto* markers = dynamic_cast<const Markers*>(child)) return markers;
    return nullptr;
  }
};

// The class whose widgets paint markers; set once, before any is made.
const QMetaObject* pictureBoxClass = nullptr;

QAccessibleInterface* MakeFace(const QString& className, QObject* object) {
  if (pictureBoxClass == nullptr || className != QLatin1String(pictureBoxClass->className()) ||
      !object->isWidgetType())
    return nullptr;
  return new PictureFace(static_cast<QWidget*>(object));
}

// A round marker is the circle inscribed in its box, centred; any other fills its box. From the
// box's own corner, as a child widget draws itself.
void PaintFigure(QPainter& painter, const QSize& box, bool round, const QColor& fill) {
  if (!round) {
    painter.fillRect(QRect(QPoint(), box), fill);
    return;
  }
  const int side = std::min(box.width(), box.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(QRectF((box.width() - side) / 2.0, (box.height() - side) / 2.0, side, side));
}

}  // namespace

MarkerWidget::MarkerWidget(QWidget* picture, bool round, const QColor& fill)
    : QWidget(picture), round_(round), fill_(fill) {}

void MarkerWidget::SetGeometry(const QRect& box) {
  if (box != geometry()) setGeometry(box);
}

void MarkerWidget::SetFill(const QColor& fill) {
  if (fill == fill_) return;
  fill_ = fill;
  update();
}

void MarkerWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintFigure(painter, size(), round_, fill_);
}

PaintedMarker::PaintedMarker(QWidget& picture, QString accessibleName, bool round,
                             const QColor& fill, const QRect& box, bool shown)
    : picture_(picture),
      accessibleName_(std::move(accessibleName)),
      round_(round),
      box_(box),
      fill_(fill),
      hidden_(!shown),
      shown_(Now()) {}

void PaintedMarker::Flush() {
  const Look now = Now();
  if (now == shown_) return;
  const QRect before = shown_.box;
  shown_ = now;
  // One request where the two overlap, as they do for a marker that moves a little each frame:
  // two would make the box's dirty region a complex one.
  if (before.intersects(now.box)) {
    picture_.update(before.united(now.box));
    return;
  }
  if (!before.isEmpty()) picture_.update(before);
  if (!now.box.isEmpty()) picture_.update(now.box);
}

void PaintedMarker::Paint(QPainter& painter, const QRegion& region) const {
  const QRect& box = shown_.box;
  if (box.isEmpty() || !region.intersects(box)) return;
  painter.setWorldTransform(QTransform::fromTranslate(box.x(), box.y()));
  PaintFigure(painter, box.size(), round_, shown_.fill);
}

void ShowMarkersToAssistiveTools(const QMetaObject& pictureBox) {
  pictureBoxClass = &pictureBox;
  static const bool installed = [] {
    QAccessible::installFactory(&MakeFace);
    return true;
  }();
  (void)installed;
}

Markers::Markers(QWidget& picture) : QObject(&picture), picture_(picture) {}

Markers::~Markers() {
  for (QAccessible::Id id : faces_)
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
}

PaintedMarker& Markers::Add(const QString& accessibleName, bool round, const QColor& fill,
                            const QRect& box, bool shown) {
  return *stack_.emplace_back(
      std::make_unique<PaintedMarker>(picture_, accessibleName, round, fill, box, shown));
}

void Markers::Paint(QPainter& painter, const QRegion& region) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) (*it)->Paint(painter, region);
}

QAccessibleInterface* Markers::Face(size_t index) const {
  faces_.resize(stack_.size());
  QAccessible::Id& id = faces_[index];
  if (id == 0) id = QAccessible::registerAccessibleInterface(new MarkerFace(*this, *stack_[index]));
  return QAccessible::accessibleInterface(id);
}

int Markers::IndexOfFace(const QAccessibleInterface* face) const {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i] != 0 && QAccessible::accessibleInterface(faces_[i]) == face)
      return static_cast<int>(i);
  return -1;
}

}  // namespace caldovan
