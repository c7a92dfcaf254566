// Cancel is the default and the Escape button, so that any key the user
// presses on seeing the box keeps the machine on.
#include "ui/qt/power_off_countdown.h"

#include <algorithm>

#include <QPushButton>
#include <QTimer>

namespace tavrolunde::ui {

PowerOffCountdown::PowerOffCountdown(QWidget* owner, const QString& caption,
                                     std::function<std::string(int)> text, int seconds)
    : text_(std::move(text)),
      secondsLeft_(std::max(seconds, 0)),
      box_(QMessageBox::Warning, caption, QString(), QMessageBox::Cancel, owner),
      timer_(new QTimer(&box_)) {
  box_.setObjectName(QStringLiteral("powerOffCountdown"));
  box_.setTextFormat(Qt::PlainText);
  box_.setDefaultButton(QMessageBox::Cancel);
  box_.setEscapeButton(QMessageBox::Cancel);
  box_.setText(QString::fromStdString(text_(secondsLeft_)));
  timer_->setInterval(1000);
  QObject::connect(timer_, &QTimer::timeout, &box_, [this] { Tick(); });
}

bool PowerOffCountdown::Run() {
  if (secondsLeft_ == 0) return true;
  timer_->start();
  box_.exec();
  timer_->stop();
  return timeRanOut_;
}

void PowerOffCountdown::Tick() {
  --secondsLeft_;
  if (secondsLeft_ > 0) {
    box_.setText(QString::fromStdString(text_(secondsLeft_)));
    return;
  }
  timeRanOut_ = true;
  box_.done(0);
}

}  // namespace tavrolunde::ui
