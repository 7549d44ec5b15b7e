// An exclusive option of a frame's group, drawn as a toggle button.
#pragma once

#include <QPushButton>

namespace caldovan {

// Assistive tools see a radio button, checked while it is the chosen one, in its frame: what the
// keyboard makes of the group (one Tab stop, the arrows choose), whatever it looks like.
class OptionButton final : public QPushButton {
  Q_OBJECT

 public:
  OptionButton(const QString& caption, QWidget* parent);
};

}  // namespace caldovan
