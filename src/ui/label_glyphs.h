// The glyphs of one line of printable ASCII placed as Qt's text layout places them, from what
// that layout makes of each character and each pair of characters: a new number each frame is a
// few table look-ups instead of a layout. The layout itself (QPainter::drawText) is its plain
// twin, and the labels' pixel tests compare the two.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>
#include <array>

class QPaintDevice;

namespace caldovan {

class LabelGlyphs {
 public:
  // For `font` as laid out on `device`. With `numbers`, the pairs of the characters that numbers
  // are written with are laid out at once, so that a new number never lays out, nor allocates
  // for, a pair seen for the first time.
  LabelGlyphs(const QFont& font, const QPaintDevice* device, bool numbers);

  // Places the glyphs of `text`, the first at x 0, up to the first that starts beyond `reach`,
  // into `glyphs` and `x`, which hold `room`. Returns how many it placed, and in `width` the
  // whole line's width; -1 when it cannot place this text as the layout would (a character
  // outside the table, a pair the layout does not keep as two glyphs, too little room).
  qsizetype Place(QStringView text, qreal reach, quint32* glyphs, qreal* x, qsizetype room,
                  qreal& width);

  bool Usable() const { return usable_; }
  bool KnowsNumbers() const { return numbers_; }
  const QRawFont& RawFont() const { return raw_; }
  qreal Ascent() const { return ascent_; }
  qreal Descent() const { return descent_; }

 private:
  static constexpr char16_t kFirst = 0x21;  // printable ASCII after the space
  static constexpr char16_t kPast = 0x7f;
  static constexpr size_t kCount = kPast - kFirst;

  struct Char {
    quint32 glyph = 0;
    qreal advance = 0;  // as the last of a line
    bool known = false;
    bool placeable = false;
  };
  // Laid out when it first shows.
  const Char& CharOf(char16_t c);
  // The advance of `a` with `b` after it; NaN when the layout does not keep the pair as is.
  qreal PairAdvance(char16_t a, char16_t b);
  // Every character is in the table and lays out as one glyph of the line's font.
  bool EveryCharPlaceable(QStringView text);

  QFont font_;
  const QPaintDevice* device_;
  bool usable_ = false;
  bool numbers_ = false;
  QRawFont raw_;
  qreal ascent_ = 0;
  qreal descent_ = 0;
  std::array<Char, kCount> chars_{};
  QHash<quint32, qreal> pairs_;  // by (a << 16 | b), filled as pairs first show
};

}  // namespace caldovan
