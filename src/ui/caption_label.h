// A label whose caption the engine may set every frame.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <string>
#include <string_view>

namespace caldovan {

// How a caption label paints: its own cheap way, or QLabel's, which the cheap one must match
// pixel for pixel.
enum class LabelPaint { Cheap, Plain };

// Keeps the latest caption in a record of its own. A hidden label hands it to Qt when it is
// shown, so the captions of the hidden indicators cost nothing; a shown one hands it over at
// once, so that what Qt reports (text(), the accessible description) is always what it shows.
// Its size is fixed: a new caption then asks no layout of its container.
class CaptionLabel final : public QLabel {
  Q_OBJECT

 public:
  CaptionLabel(const QString& caption, QWidget* parent);

  // False when `text` was the caption already.
  bool SetCaption(std::string_view text);
  // The latest caption, shown or not.
  QString Caption() const;
  // Whether the engine has set a caption: only then is it what the label describes.
  bool HasSetCaption() const { return set_; }

  void SetPaint(LabelPaint paint);
  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void HandToQt();
  bool PaintsCheaply(const QString& text) const;
  // How many leading characters of `text` can show in `width` pixels: only these need laying
  // out, the rest lie beyond the clip.
  qsizetype ShownLength(const QString& text, int width);

  std::string caption_;
  bool set_ = false;
  bool handed_ = true;  // QLabel holds the caption
  // Two, so that the one written is not the one QLabel still holds: no allocation per caption.
  std::array<QString, 2> buffers_;
  size_t next_ = 0;
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
  LabelPaint paint_ = LabelPaint::Cheap;
  // Advances of the printable ASCII characters in the label's font; empty until first needed.
  std::array<float, 0x7f - 0x21> advances_{};
  bool advancesKnown_ = false;
};

}  // namespace caldovan
