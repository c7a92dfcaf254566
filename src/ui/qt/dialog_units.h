// Dialog units: the window layouts are given in units of the dialog font, a
// quarter of its average character width across and an eighth of its height
// down, so the windows keep their proportions at any font size.
#pragma once

#include <QFont>
#include <QRect>

namespace tavrolunde::ui {

// The font the windows are laid out in: the desktop's font family at 8 points.
QFont DialogFont();

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const { return (units * baseX_ + 2) / 4; }
  int Y(int units) const { return (units * baseY_ + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }

 private:
  int baseX_;
  int baseY_;
};

}  // namespace tavrolunde::ui
