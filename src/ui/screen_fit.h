// Showing the window so that every control stays within reach on a screen too small for it.
#pragma once

#include <QScrollArea>
#include <QSize>
#include <memory>

namespace caldovan {

class MainWindow;

// Whether a window of `client` size must scroll inside an `available` screen area.
bool NeedsScrolling(QSize client, QSize available);

// Shows `window` as it is when the free area of its screen holds it. Otherwise the window, which
// has no title-bar buttons to move or close it with, is shown inside a top-level scroll area of
// the screen's size that closes with it; Tab scrolls to the control it reaches.
class ScreenFit {
 public:
  explicit ScreenFit(MainWindow& window);
  ~ScreenFit();
  ScreenFit(const ScreenFit&) = delete;
  ScreenFit& operator=(const ScreenFit&) = delete;

  // The scroll area, or null when the window is shown as it is.
  QScrollArea* Area() const { return area_.get(); }

 private:
  std::unique_ptr<QScrollArea> area_;
};

}  // namespace caldovan
