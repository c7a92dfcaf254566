// Dialog units from a font's metrics. The average width is taken over the 52
// Latin letters rather than the font's own "average" field, which some fonts
// fill carelessly; this is also how dialog templates have always measured it.
#include "ui/qt/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>

namespace tavrolunde::ui {

QFont DialogFont() {
  QFont font = QApplication::font();
  font.setPointSizeF(8.0);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = std::max(1, (letters + 26) / 52);
  baseY_ = std::max(1, metrics.height());
}

}  // namespace tavrolunde::ui
