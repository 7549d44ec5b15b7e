// A label whose caption the engine may set every frame.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace caldovan {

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

  void setVisible(bool visible) override;

 private:
  void HandToQt();

  std::string caption_;
  bool set_ = false;
  bool handed_ = true;  // QLabel holds the caption
  // Two, so that the one written is not the one QLabel still holds: no allocation per caption.
  std::array<QString, 2> buffers_;
  size_t next_ = 0;
  QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

}  // namespace caldovan
