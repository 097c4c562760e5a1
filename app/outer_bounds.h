// A top-level window placed by its outer edge, frame included, as both windows are: a window
// manager adds its frame around the client area once the window shows, so the client shrinks by
// that frame once it is known, and again should it change.
#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace maladies {

class OuterBounds {
 public:
  OuterBounds() = default;
  explicit OuterBounds(const QRect& bounds) : bounds_(bounds) {}

  // Called as the window is placed and each time it moves: nothing to do while its frame is the
  // one already fitted.
  void fit(QWidget& window) {
    const QMargins frame =
        window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame == fitted_) return;
    fitted_ = frame;
    window.resize(bounds_.size().shrunkBy(frame));
    window.move(bounds_.topLeft());
  }

 private:
  QRect bounds_;
  QMargins fitted_{-1, -1, -1, -1};
};

}  // namespace maladies
