#include "ui/label_glyphs.h"

#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace caldovan {
namespace {

constexpr qreal kUnplaceable = std::numeric_limits<qreal>::quiet_NaN();

// What the numbers that change every frame are written with.
constexpr char16_t kNumberCharacters[] = u"0123456789,.-+E";

struct LaidOut {
  QGlyphRun run;
  qreal width;
  qreal ascent;
  qreal descent;
};

// One line as QPainter::drawText lays out plain text that does not wrap; none when it takes
// more than one run of glyphs.
std::optional<LaidOut> LayOut(const QString& text, const QFont& font, const QPaintDevice* device) {
  QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(0x01000000);
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.size() != 1) return std::nullopt;
  return LaidOut{runs.front(), line.naturalTextWidth(), line.ascent(), line.descent()};
}

}  // namespace

LabelGlyphs::LabelGlyphs(const QFont& font, const QPaintDevice* device, bool numbers)
    : font_(font), device_(device) {
  const std::optional<LaidOut> zero = LayOut(QStringLiteral("0"), font_, device_);
  if (!zero || zero->run.glyphIndexes().size() != 1) return;
  raw_ = zero->run.rawFont();
  ascent_ = zero->ascent;
  descent_ = zero->descent;
  usable_ = true;
  if (!numbers) return;
  numbers_ = true;
  const std::u16string_view characters(kNumberCharacters);
  const auto count = static_cast<qsizetype>(characters.size());
  pairs_.reserve(count * count);
  for (char16_t a : characters) {
    for (char16_t b : characters) PairAdvance(a, b);
  }
}

const LabelGlyphs::Char& LabelGlyphs::CharOf(char16_t c) {
  Char& ch = chars_[c - kFirst];
  if (ch.known) return ch;
  ch.known = true;
  const std::optional<LaidOut> laid = LayOut(QString(QChar(c)), font_, device_);
  if (!laid || laid->run.glyphIndexes().size() != 1 || laid->run.rawFont() != raw_ ||
      laid->ascent != ascent_ || laid->descent != descent_ || laid->run.positions()[0].x() != 0)
    return ch;
  ch.glyph = laid->run.glyphIndexes()[0];
  ch.advance = laid->width;
  ch.placeable = true;
  return ch;
}

qreal LabelGlyphs::PairAdvance(char16_t a, char16_t b) {
  const quint32 key = quint32{a} << 16 | b;
  if (auto it = pairs_.constFind(key); it != pairs_.constEnd()) return *it;
  qreal advance = kUnplaceable;
  const QChar both[] = {QChar(a), QChar(b)};
  const std::optional<LaidOut> laid = LayOut(QString(both, 2), font_, device_);
  if (laid && laid->run.rawFont() == raw_ && laid->ascent == ascent_ && laid->descent == descent_) {
    const QList<quint32> glyphs = laid->run.glyphIndexes();
    const QList<QPointF> at = laid->run.positions();
    if (glyphs.size() == 2 && glyphs[0] == CharOf(a).glyph && glyphs[1] == CharOf(b).glyph &&
        at[0].x() == 0 && at[0].y() == at[1].y())
      advance = at[1].x();
  }
  pairs_.insert(key, advance);
  return advance;
}

bool LabelGlyphs::EveryCharPlaceable(QStringView text) {
  return std::ranges::all_of(text, [this](QChar c) {
    return c.unicode() >= kFirst && c.unicode() < kPast && CharOf(c.unicode()).placeable;
  });
}

qsizetype LabelGlyphs::Place(QStringView text, qreal reach, quint32* glyphs, qreal* x,
                             qsizetype room, qreal& width) {
  if (!usable_ || text.isEmpty() || !EveryCharPlaceable(text)) return -1;
  qreal at = 0;
  qsizetype placed = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const Char& ch = chars_[text[i].unicode() - kFirst];
    const qreal advance =
        i + 1 < text.size() ? PairAdvance(text[i].unicode(), text[i + 1].unicode()) : ch.advance;
    if (std::isnan(advance)) return -1;
    if (at <= reach) {
      if (placed == room) return -1;
      glyphs[placed] = ch.glyph;
      x[placed] = at;
      ++placed;
    }
    at += advance;
  }
  width = at;
  return placed;
}

}  // namespace caldovan
