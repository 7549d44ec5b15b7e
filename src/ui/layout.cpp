#include "ui/layout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <ranges>

#include "ui/qt_surface.h"

namespace caldovan {
namespace {

constexpr Colour kGreen192 = Rgb(0, 192, 0);
constexpr Colour kDarkGreen = Rgb(0, 128, 0);

constexpr auto Std = kDefaultFore;
using enum Kind;
using enum FontId;
using enum Back;

// Listed as the window was laid out; where controls of one container overlap, the one listed
// first lies above (LabM(2) covers LabM(1), Frame1 the top edge of Pct).
constexpr ControlSpec kLayout[] = {
    // name, index, kind, container, left, top, width, height, caption, accessible name, shown,
    // font, back, fore
    {"Frame1", -1, Frame, "", 9600, -240, 2775, 615, "", "Tipo di trasmissione", true, Window, Face,
     Std},
    {"OptR", -1, Toggle, "Frame1", 0, 240, 1455, 375, "Rotativo", "", true, Window, Face, Std},
    {"OptL", -1, Toggle, "Frame1", 1560, 240, 1215, 375, "Lineare", "", true, Window, Face, Std},
    {"BtRel", -1, Button, "", 8400, 0, 975, 375, "Relazione", "", false, Window, Face, Std},
    {"PcC", -1, DrawingArea, "", 7800, 360, 255, 6855, "", "Indicatore della coppia", false, Window,
     System, Std},
    {"Sp1", -1, RectShape, "PcC", 0, 480, 255, 40, "", "Indice della coppia", true, Window, Face,
     kRed},
    {"BtStepb", -1, Button, "", 14520, 0, 615, 375, "<Step", "", false, Window, Face, Std},
    {"BtStep", -1, Button, "", 13800, 0, 615, 375, "Step>", "", false, Window, Face, Std},
    {"Pct", -1, DrawingArea, "", 8400, 360, 9735, 7335, "", "Grafico pressione-volume", true,
     Window, System, Std},
    {"BtPp", -1, PictureButton, "Pct", 1200, 0, 375, 375, ":/arrow_up.png",
     "Alza la linea della pressione atmosferica", true, Window, Face, Std},
    {"BtPm", -1, PictureButton, "Pct", 1200, 360, 375, 375, ":/arrow_down.png",
     "Abbassa la linea della pressione atmosferica", true, Window, Face, Std},
    {"Frm2", -1, Frame, "Pct", 5640, 120, 3855, 615, "Volume camera membrana", "", true, Window,
     System, Std},
    {"OpV", 3, Toggle, "Frm2", 2160, 240, 735, 375, "5 litri", "", true, Window, Face, Std},
    {"OpV", 2, Toggle, "Frm2", 1440, 240, 735, 375, "3 litri", "", true, Window, Face, Std},
    {"OpV", 1, Toggle, "Frm2", 720, 240, 735, 375, "2 litri", "", true, Window, Face, Std},
    {"OpV", 0, Toggle, "Frm2", 0, 240, 735, 375, "1 litro", "", true, Window, Face, Std},
    {"Lb1", -1, BorderedLabel, "Frm2", 3000, 240, 735, 375, "Label1",
     "Volume della camera membrana", true, B, Face, Std},
    {"Frm1", -1, Frame, "Pct", 2640, 120, 2895, 615, "Temperatura parete calda", "", true, Window,
     System, Std},
    {"OpT", 3, Toggle, "Frm1", 2160, 240, 735, 375, "200°", "", true, Window, Face, Std},
    {"OpT", 2, Toggle, "Frm1", 1440, 240, 735, 375, "150°", "", true, Window, Face, Std},
    {"OpT", 1, Toggle, "Frm1", 720, 240, 735, 375, "100°", "", true, Window, Face, Std},
    {"OpT", 0, Toggle, "Frm1", 0, 240, 735, 375, "50°", "", true, Window, Face, Std},
    {"BtClear", -1, Button, "Pct", 1800, 360, 615, 375, "Clear", "", true, Window, Face, Std},
    {"Label21", -1, Label, "Pct", 8280, 6480, 855, 375, "[dm3]", "", true, B, White, Std},
    {"Label20", -1, Label, "Pct", 480, 840, 855, 375, "[N/cm2]", "", true, B, White, Std},
    {"Label2", -1, Label, "Pct", 240, 120, 255, 375, "P", "Pressione", true, D, White, Std},
    {"Label4", 4, Label, "Pct", 8880, 3600, 615, 255, "200°C", "", true, B, White, kRed},
    {"Label4", 3, Label, "Pct", 8880, 3960, 615, 255, "150°C", "", true, B, White, kRed},
    {"Label1", -1, Label, "Pct", 840, 6600, 435, 255, "10 J", "", true, B, White, kGreen192},
    {"Label4", 2, Label, "Pct", 8880, 4320, 615, 255, "100°C", "", true, B, White, kRed},
    {"Label4", 1, Label, "Pct", 9000, 4680, 615, 255, "50°C", "", true, B, White, kBlue},
    {"Label4", 0, Label, "Pct", 9000, 4920, 615, 255, "25°C", "", true, B, White, kDarkGreen},
    {"Label3", -1, Label, "Pct", 9360, 6840, 375, 375, "V", "Volume", true, D, White, Std},
    {"Lb2", -1, Label, "Pct", 4680, 960, 735, 255, "Label1", "Etichetta di riserva", false, Window,
     Face, Std},
    {"Spy", -1, CircleShape, "Pct", 2880, 2760, 135, 75, "", "Cursore sull'asse delle pressioni",
     true, Window, Face, kRed},
    {"Spx", -1, CircleShape, "Pct", 2040, 1800, 135, 75, "", "Cursore sull'asse dei volumi", true,
     Window, Face, kRed},
    {"Sp0", -1, CircleShape, "Pct", 1920, 2640, 135, 70, "", "Cursore del punto di stato", true,
     Window, Face, kRed},
    {"btexit", -1, Button, "", 15960, 0, 615, 375, "X", "Chiudi", true, Window, Face, Std},
    {"BtStop", -1, Button, "", 15240, 0, 615, 375, "Stop", "", true, Window, Face, Std},
    {"BtGo", -1, Button, "", 13080, 0, 615, 375, "Go", "", true, Window, Face, Std},
    {"LabM", 0, BorderedLabel, "", 2760, 720, 4095, 255, "", "Fase del ciclo", true, B, System,
     Std},
    {"Label22", -1, Label, "", 0, 0, 2775, 375, "Caldovan Engine RM", "", true, C, Face, Std},
    {"LabVf", -1, BorderedLabel, "", 6360, 4800, 1095, 255, "", "Volume del lato freddo", false, B,
     System, Std},
    {"Label19", -1, Label, "", 4920, 5880, 1335, 255, "dE: [J]", "", false, B, Face, Std},
    {"LabS", -1, BorderedLabel, "", 6360, 6240, 1095, 255, "", "Spostamento della membrana", false,
     B, System, Std},
    {"Label18", -1, Label, "", 4920, 6240, 1335, 255, "ds: [cm]", "", false, B, Face, Std},
    {"Label17", -1, Label, "", 4920, 5520, 1335, 255, "E :  [J/giro]", "", false, B, Face, Std},
    {"Label16", -1, Label, "", 4920, 6600, 1335, 255, "f:    [N]", "", false, B, Face, Std},
    {"Label15", -1, Label, "", 4920, 6960, 1335, 255, "p:   [N / cm2]", "", false, B, Face, Std},
    {"LabF", -1, BorderedLabel, "", 6360, 6600, 1095, 255, "", "Forza sulla membrana", false, B,
     System, Std},
    {"LabP", -1, BorderedLabel, "", 6360, 6960, 1095, 255, "", "Pressione relativa", false, B,
     System, Std},
    {"LabEI", -1, BorderedLabel, "", 6360, 5880, 1095, 255, "", "Incremento di energia", false, B,
     System, Std},
    {"LabE", -1, BorderedLabel, "", 6360, 5520, 1095, 255, "", "Energia per giro", false, B, System,
     Std},
    {"Label14", -1, Label, "", 720, 7560, 4815, 255, "www.caldovan-forum.example", "", true, B,
     Face, Std},
    {"Image1", -1, Image, "", 120, 7440, 450, 450, ":/sun.png", "Sole", true, Window, Face, Std},
    {"Label13", -1, Label, "", 7560, 5115, 135, 255, "0", "Zero dell'indicatore della coppia",
     false, Window, Face, Std},
    {"Label6", -1, Label, "", 7080, 7440, 1335, 255, "Coppia [Nm]", "", false, B, Face, Std},
    {"Label5", -1, Label, "", 3240, 0, 1335, 375, "Ver. 1.1", "", true, C, Face, Std},
    {"LabM", 2, BorderedLabel, "", 2400, 1200, 4815, 255,
     "cambia temperatura a volume quasi costante", "", true, B, System, Std},
    {"LabM", 1, BorderedLabel, "", 2400, 1200, 4815, 255,
     "cambia volume a temperatura quasi costante", "", true, B, System, Std},
    {"Tx1", -1, TextBox, "", 240, 2400, 2055, 4695, ":/report.txt", "Relazione", false, A, Face,
     Std},
};

// Pixel sizes of the fonts by FontId: 8.25, 8.25, 9.75, 13.5 and 18 points at 96 dots per inch.
constexpr std::array<int, 5> kFontPixels = {11, 11, 13, 18, 24};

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

// A cursor or marker: a figure filled in one colour, no border, over its container's image.
class ShapeWidget final : public QWidget {
 public:
  ShapeWidget(QWidget* parent, bool round, Colour fill)
      : QWidget(parent), round_(round), fill_(ToQColor(fill)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!round_) {
      painter.fillRect(rect(), fill_);
      return;
    }
    int side = std::min(width(), height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
  }

 private:
  bool round_;
  QColor fill_;
};

void ApplyColours(QWidget& w, const ControlSpec& c) {
  const QPalette system = QApplication::palette();
  QPalette palette = w.palette();
  QColor back = system.color(QPalette::Window);
  QColor text = system.color(QPalette::WindowText);
  if (c.back == System) {
    back = system.color(QPalette::Base);
    text = system.color(QPalette::Text);
  } else if (c.back == White) {
    back = Qt::white;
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

QWidget* CreateWidget(const ControlSpec& c, QWidget* parent, const QRect& geometry) {
  const QString caption = FromView(c.caption);
  switch (c.kind) {
    case Frame: {
      auto* frame = new QGroupBox(caption, parent);
      ApplyColours(*frame, c);
      return frame;
    }
    case Toggle: {
      auto* toggle = new QPushButton(caption, parent);
      toggle->setCheckable(true);
      return toggle;
    }
    case Button:
      return new QPushButton(caption, parent);
    case PictureButton: {
      auto* button = new QPushButton(parent);
      button->setIcon(QIcon(caption));
      button->setIconSize(QImageReader(caption).size());
      return button;
    }
    case DrawingArea: {
      auto* area = new SurfaceView(c.name, parent, geometry, QPalette::Base);
      ApplyColours(*area, c);
      return area;
    }
    case TextBox: {
      auto* box = new QPlainTextEdit(parent);
      box->setReadOnly(true);
      box->setLineWrapMode(QPlainTextEdit::NoWrap);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setPlainText(ResourceText(caption));
      return box;
    }
    case Label:
    case BorderedLabel: {
      auto* label = new QLabel(caption, parent);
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
    case CircleShape:
    case RectShape:
      return new ShapeWidget(parent, c.kind == CircleShape, c.fore);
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

std::span<const ControlSpec> LayoutTable() {
  return kLayout;
}

QString ControlName(std::string_view name, int index) {
  QString text = FromView(name);
  if (index >= 0) text += QStringLiteral("(%1)").arg(index);
  return text;
}

QFont ControlFont(FontId font) {
  QFont f(FontFace());
  f.setPixelSize(kFontPixels[static_cast<size_t>(font)]);
  f.setBold(true);
  return f;
}

Layout::Layout(QWidget& window) {
  window.setFont(ControlFont(Window));
  window.setAccessibleName(FromView(kFrmAccessibleName));
  QHash<QString, QButtonGroup*> groups;  // one exclusive group per container of toggles
  for (const ControlSpec& c : kLayout) {
    const QString name = ControlName(c.name, c.index);
    QWidget* parent = c.container.empty() ? &window : widgets_.value(FromView(c.container));
    QRect geometry(TwipsToPixels(c.left), TwipsToPixels(c.top), TwipsToPixels(c.width),
                   TwipsToPixels(c.height));
    QWidget* w = CreateWidget(c, parent, geometry);
    w->setObjectName(name);
    w->setAccessibleName(AccessibleName(c));
    w->setGeometry(geometry);
    if (c.font != Window) w->setFont(ControlFont(c.font));
    if (c.kind == Toggle) {
      QButtonGroup*& group = groups[FromView(c.container)];
      if (group == nullptr) group = new QButtonGroup(parent);
      group->addButton(static_cast<QPushButton*>(w), c.index);
    }
    // Explicitly, so that a hidden control stays hidden when the window is shown.
    w->setVisible(c.shown);
    widgets_.insert(name, w);
  }
  for (const ControlSpec& c : std::views::reverse(kLayout))
    widgets_.value(ControlName(c.name, c.index))->raise();
}

}  // namespace caldovan
