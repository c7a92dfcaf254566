// The About box laid out in dialog units (217 x 197) of the 8-point dialog
// font. The licence field swallows Return, as a field that accepts Return
// does, so only OK, Escape and the close box end the box.
#include "ui/qt/about_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main_window.h"
#include "session/control_ids.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/program_icon.h"

namespace tavrolunde::ui {

VersionLine::VersionLine(QWidget* parent, std::function<void()> clicked)
    : QWidget(parent), clicked_(std::move(clicked)) {
  setObjectName(QStringLiteral("control%1").arg(ids::kAboutVersionLine));
  setCursor(Qt::PointingHandCursor);
  // The text is painted by hand, with no label behind it, so assistive tools learn it from here.
  setAccessibleName(Text());
}

QString VersionLine::Text() const { return QString::fromUtf8(app::kVersionLine); }

void VersionLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  // A copy, so the underline applies to this painting and the widget's own font stays as it is.
  QFont underlined = font();
  underlined.setUnderline(true);
  painter.setFont(underlined);
  painter.setPen(QColor(0, 0, 255));
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text());
}

// Taking the press is what brings the release here.
void VersionLine::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) event->accept();
}

void VersionLine::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even when the pointer has left it, so
  // dragging off the line before letting go cancels the click. An empty `clicked_` is skipped
  // because calling it would throw.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) {
    clicked_();
  }
}

// The child widgets are created with the box as parent, which deletes them with itself. They are
// placed by hand without a layout, so the order of the steps matters: font first, then the units
// measured from it, then the rectangles.
AboutBox::AboutBox(QWidget* owner, const QString& title, const QString& licenceText,
                   std::function<void()> versionLineClicked)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("aboutBox"));
  setWindowTitle(title);
  // Must come before `units`, which measures this font; the children inherit it too, so their text
  // matches their rectangles.
  setFont(DialogFont());
  const DialogUnits units(font());

  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->move(units.X(10), units.Y(12));
  // In pixels, unlike the position: the icon keeps its size whatever the font.
  icon->resize(32, 32);

  auto* version = new VersionLine(this, std::move(versionLineClicked));
  // With a base of 6 by 13 pixels, for example, this gives x 68, y 18, width 255 and height 13.
  version->setGeometry(units.Rect(45, 11, 170, 8));

  auto* notice = new QLabel(QString::fromUtf8(kOwnersNotice), this);
  notice->setObjectName(QStringLiteral("ownersNotice"));
  notice->setTextFormat(Qt::PlainText);
  notice->setGeometry(units.Rect(45, 25, 170, 8));

  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("control%1").arg(ids::kAboutOk));
  ok->setGeometry(units.Rect(92, 176, 32, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* licence = new QPlainTextEdit(this);
  licence->setObjectName(QStringLiteral("control%1").arg(ids::kAboutLicence));
  licence->setGeometry(units.Rect(2, 44, 213, 124));
  licence->setReadOnly(true);
  licence->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  licence->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QString text = licenceText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  licence->setPlainText(text);
  licence->installEventFilter(this);

  setTabOrder(ok, licence);
  // No layout would rearrange the children if the box were resized.
  setFixedSize(units.X(217), units.Y(197));
  ok->setFocus();
}

// Runs before the licence field sees the event, and returning true ends it there, so Return
// neither reaches the field nor travels up to the dialog, which would press the default button.
// Key_Enter is the keypad's key. Other keys, Escape among them, pass through.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavrolunde::ui
