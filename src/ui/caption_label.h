// A label whose caption the engine may set every frame.
#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/label_glyphs.h"

namespace caldovan {

// How a caption label paints: its own cheap way, or QLabel's, which the cheap one must match
// pixel for pixel.
enum class LabelPaint : uint8_t { Cheap, Plain };

// Keeps the latest caption in a record of its own. A hidden label hands it to Qt when it is
// shown, so the captions of the hidden indicators cost nothing; a shown one hands it over at
// once, so that text() is always what it shows. Assistive tools read the record as its
// description, hidden or not.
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
  // Draws `text` in `room` from the glyph tables; false when they cannot place it.
  bool DrawGlyphs(QPainter& painter, const QString& text, const QRect& room);

  std::string caption_;
  bool set_ = false;
  bool handed_ = true;  // QLabel holds the caption
  // Two, so that the one written is not the one QLabel still holds: no allocation per caption.
  std::array<QString, 2> buffers_;
  size_t next_ = 0;
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
  LabelPaint paint_ = LabelPaint::Cheap;
  std::unique_ptr<LabelGlyphs> glyphs_;        // for the label's font, made when first needed
  static constexpr qsizetype kGlyphRoom = 48;  // more than a number's digits that can show
  std::array<quint32, kGlyphRoom> glyphIndexes_{};
  std::array<qreal, kGlyphRoom> glyphX_{};
  std::array<QPointF, kGlyphRoom> glyphPositions_{};
  QGlyphRun run_;
};

}  // namespace caldovan
