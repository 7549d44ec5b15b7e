#include "ui/layout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <ranges>
#include <span>

#include "render/pixels.h"
#include "ui/caption_label.h"
#include "ui/option_button.h"
#include "ui/qt_paint.h"
#include "ui/surface_view.h"

namespace caldovan {
namespace {

using enum Kind;
using enum Back;

// A real bold with Arial's metrics stands in for the classic bitmap sans serif. Wine's scalable
// Tahoma fits a little more text but its bold is hardly heavier than its regular face.
constexpr const char* kFace = "Liberation Sans";

QString FontFace() {
  return QString::fromLatin1(kFace);
}

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Controls whose caption is empty, a number, a placeholder or a resource have a name of their own.
QString AccessibleName(const ControlSpec& c) {
  return FromView(c.accessibleName.empty() ? c.caption : c.accessibleName);
}

void ApplyColours(QWidget& w, const ControlSpec& c) {
  const QPalette system = QApplication::palette();
  QPalette palette = w.palette();
  QColor back = system.color(QPalette::Window);
  QColor text = system.color(QPalette::WindowText);
  if (c.back == System) {
    back = system.color(QPalette::Base);
    text = system.color(QPalette::Text);
  } else if (c.back == White) {
    back = ToQColor(kLabelBackground);
  }
  if (c.fore != kDefaultFore) text = ToQColor(c.fore);
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::WindowText, text);
  w.setPalette(palette);
  w.setAutoFillBackground(true);
}

QString ResourceText(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Read-only, with both scroll bars; `resource` holds its text.
QWidget* CreateTextBox(const QString& resource, QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setPlainText(ResourceText(resource));
  return box;
}

QWidget* CreateLabel(const ControlSpec& c, const QString& caption, QWidget* parent,
                     const QRect& geometry) {
  auto* label = new CaptionLabel(caption, parent);
  // A new caption then asks no layout of the container.
  label->setFixedSize(geometry.size());
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (c.kind == BorderedLabel) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    // A framed label indents its text on its aligned sides; these are one line high, so
    // centre the line instead of pushing it down.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  ApplyColours(*label, c);
  return label;
}

QWidget* CreateWidget(const ControlSpec& c, QWidget* parent, const QRect& geometry,
                      Savings savings) {
  const QString caption = FromView(c.caption);
  switch (c.kind) {
    case Frame: {
      auto* frame = new QGroupBox(caption, parent);
      ApplyColours(*frame, c);
      return frame;
    }
    case Toggle:
      return new OptionButton(caption, parent);
    case Button:
      return new QPushButton(caption, parent);
    case PictureButton: {
      auto* button = new QPushButton(parent);
      button->setIcon(QIcon(caption));
      button->setIconSize(QImageReader(caption).size());
      return button;
    }
    case DrawingArea: {
      const auto id = std::ranges::find(kSurfaceIds, c.name, NameOf);
      if (id == kSurfaceIds.end()) {
        const QByteArray name(c.name.data(), static_cast<qsizetype>(c.name.size()));
        qFatal("No drawing surface is named %s", name.constData());
      }
      auto* area = new SurfaceView(*id, parent, geometry, QPalette::Base, savings);
      ApplyColours(*area, c);
      return area;
    }
    case TextBox:
      return CreateTextBox(caption, parent);
    case Label:
    case BorderedLabel:
      return CreateLabel(c, caption, parent, geometry);
    case CircleShape:
    case RectShape:
      return new MarkerWidget(parent, c.kind == CircleShape, ToQColor(c.fore));
    case Image: {
      auto* image = new QLabel(parent);
      image->setAlignment(Qt::AlignCenter);
      image->setPixmap(
          QIcon(caption).pixmap(QImageReader(caption).size(), parent->devicePixelRatioF()));
      return image;
    }
  }
  return nullptr;
}

}  // namespace

QSize ClientSize() {
  return {TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight)};
}

QString ControlName(std::string_view name, int index) {
  QString text = FromView(name);
  if (index >= 0) text += QStringLiteral("(%1)").arg(index);
  return text;
}

namespace {

// Bold, at a fixed pixel size so that the desktop's dots per inch cannot move the layout.
QFont ControlFont(Font font) {
  QFont f(FontFace());
  f.setPixelSize(FontPixels(font));
  f.setBold(true);
  return f;
}

}  // namespace

Layout::Layout(QWidget& window, Savings savings) {
  ShowMarkersToAssistiveTools(SurfaceView::staticMetaObject);
  window.setFont(ControlFont(Font::Window));
  window.setAccessibleName(FromView(kFrmAccessibleName));
  Made made;
  for (const ControlSpec& c : LayoutTable()) AddControl(c, window, savings, made);
  // Backwards, so that the first row ends on top. Not std::views::reverse, which clang's tools
  // cannot read in GCC 12's library.
  const std::span<const ControlSpec> table = LayoutTable();
  for (auto c = table.rbegin(); c != table.rend(); ++c) {
    if (QWidget* w = widgets_.value(ControlName(c->name, c->index))) w->raise();
  }
  // Tab follows reading order, not the order the controls were made in.
  QWidget* previous = nullptr;
  for (const ControlSpec* c : FocusOrder()) {
    QWidget* w = widgets_.value(ControlName(c->name, c->index));
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void Layout::AddControl(const ControlSpec& c, QWidget& window, Savings savings, Made& made) {
  const QString name = ControlName(c.name, c.index);
  QWidget* parent = c.container.empty() ? &window : widgets_.value(FromView(c.container));
  QRect geometry(TwipsToPixels(c.left), TwipsToPixels(c.top), TwipsToPixels(c.width),
                 TwipsToPixels(c.height));
  if (IsShape(c.kind) && savings.paintedMarkers) {
    Markers*& markers = made.painted[parent];
    markers = AddPaintedMarker(c, *parent, geometry, markers);
    return;
  }
  QWidget* w = CreateWidget(c, parent, geometry, savings);
  w->setObjectName(name);
  w->setAccessibleName(AccessibleName(c));
  if (!c.toolTip.empty()) w->setToolTip(FromView(c.toolTip));
  w->setGeometry(geometry);
  if (c.font != Font::Window) w->setFont(ControlFont(c.font));
  if (c.kind == Kind::Toggle) {
    QButtonGroup*& group = made.groups[FromView(c.container)];
    if (group == nullptr) group = new QButtonGroup(parent);
    group->addButton(static_cast<QPushButton*>(w), c.index);
  }
  // Explicitly, so that a hidden control stays hidden when the window is shown.
  w->setVisible(c.shown);
  widgets_.insert(name, w);
  if (auto* marker = dynamic_cast<MarkerWidget*>(w)) markers_.insert(name, marker);
}

Markers* Layout::AddPaintedMarker(const ControlSpec& c, QWidget& picture, const QRect& geometry,
                                  Markers* markers) {
  const QString name = ControlName(c.name, c.index);
  if (markers == nullptr) {
    auto* view = qobject_cast<SurfaceView*>(&picture);
    if (view == nullptr) qFatal("The shape %s is not in a picture box", name.toUtf8().constData());
    markers = new Markers(*view);
    view->SetMarkers(markers);
  }
  markers_.insert(name, &markers->Add(AccessibleName(c), c.kind == CircleShape, ToQColor(c.fore),
                                      geometry, c.shown));
  return markers;
}

void Layout::Missing(std::string_view name, int index, const char* type, const QWidget* found) {
  const QByteArray control = ControlName(name, index).toUtf8();
  if (found == nullptr) qFatal("The layout has no control named %s", control.constData());
  qFatal("The control %s is a %s, not a %s", control.constData(), found->metaObject()->className(),
         type);
}

}  // namespace caldovan
