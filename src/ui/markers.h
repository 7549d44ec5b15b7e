// The cursors and markers over a picture box: figures filled in one colour, no border, over the
// box's image and under its controls. Two ways to show them: as child widgets that Qt moves (the
// plain way), or painted by the picture box itself, so that a move costs the repaint of two small
// rectangles and none of the region bookkeeping that moving a child widget takes.
#pragma once

#include <QAccessible>
#include <QColor>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QPainter;
struct QMetaObject;

namespace caldovan {

// What the window asks of a marker, in logical pixels of its picture box.
class Marker {
 public:
  // The picture box it stands in.
  virtual QWidget& Picture() const = 0;
  virtual QRect Geometry() const = 0;
  virtual void SetGeometry(const QRect& box) = 0;
  virtual bool IsHidden() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetFill(const QColor& fill) = 0;
  // Hands what changed since the last flush to the picture box for repainting.
  virtual void Flush() = 0;

 protected:
  ~Marker() = default;
};

// A round marker is the circle inscribed in its box, centred; any other fills its box.
class MarkerWidget final : public QWidget, public Marker {
 public:
  MarkerWidget(QWidget* picture, bool round, const QColor& fill);

  QWidget& Picture() const override { return *parentWidget(); }
  QRect Geometry() const override { return geometry(); }
  void SetGeometry(const QRect& box) override;
  bool IsHidden() const override { return isHidden(); }
  void SetVisible(bool visible) override { setVisible(visible); }
  void SetFill(const QColor& fill) override;
  void Flush() override {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool round_;
  QColor fill_;
};

// Shows what it was when last flushed, so that what the screen holds of it is always where the
// last repaint requests went.
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor): final; older versions miss that
class PaintedMarker final : public Marker {
 public:
  PaintedMarker(QWidget& picture, QString accessibleName, bool round, const QColor& fill,
                const QRect& box, bool shown);

  const QString& AccessibleName() const { return accessibleName_; }

  QWidget& Picture() const override { return picture_; }
  QRect Geometry() const override { return box_; }
  void SetGeometry(const QRect& box) override { box_ = box; }
  bool IsHidden() const override { return hidden_; }
  void SetVisible(bool visible) override { hidden_ = !visible; }
  void SetFill(const QColor& fill) override { fill_ = fill; }
  void Flush() override;

  // Paints it as last flushed where it meets `region`, in logical pixels of the picture box.
  void Paint(QPainter& painter, const QRegion& region) const;

 private:
  struct Look {
    QRect box;  // empty while hidden
    QColor fill;
    bool operator==(const Look&) const = default;
  };
  Look Now() const { return {hidden_ ? QRect() : box_, fill_}; }

  QWidget& picture_;
  QString accessibleName_;
  bool round_;
  QRect box_;
  QColor fill_;
  bool hidden_;
  Look shown_;
};

// The markers that one picture box paints, after its image and before its child controls. A child
// object of the box, so that it lives as long as the box that paints it. Assistive tools find them
// as the box's last children, after its controls.
class Markers final : public QObject {
 public:
  // Assistive tools see the markers only of boxes that they first ask about after
  // ShowMarkersToAssistiveTools.
  explicit Markers(QWidget& picture);
  ~Markers() override;

  // Each lies under the ones added before it, as the layout table stacks controls.
  PaintedMarker& Add(const QString& accessibleName, bool round, const QColor& fill,
                     const QRect& box, bool shown);
  // Leaves the painter's transform changed.
  void Paint(QPainter& painter, const QRegion& region) const;

  const std::vector<std::unique_ptr<PaintedMarker>>& Stack() const { return stack_; }

  // The marker at `index` of the stack as assistive tools see it; made when first asked for.
  QAccessibleInterface* Face(size_t index) const;
  // The place in the stack of a face that Face made, or -1.
  int IndexOfFace(const QAccessibleInterface* face) const;

 private:
  QWidget& picture_;
  std::vector<std::unique_ptr<PaintedMarker>> stack_;  // the top one first
  mutable std::vector<QAccessible::Id> faces_;         // by place in the stack; 0 until made
};

// Before the first picture box is made: Qt makes a widget's accessible interface, once for good,
// as soon as the widget changes in a way that assistive tools are told about (such as hiding).
// `pictureBox` is the class of the widgets that paint markers.
void ShowMarkersToAssistiveTools(const QMetaObject& pictureBox);

}  // namespace caldovan
