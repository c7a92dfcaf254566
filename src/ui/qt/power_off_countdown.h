// The box shown before the machine is powered off after a job: the seconds
// left, counted down once a second, and Cancel. The user may have walked away,
// so the power-off goes ahead when the time runs out; until then one key or
// click keeps the machine on.
#pragma once

#include <functional>
#include <string>

#include <QMessageBox>

class QTimer;

namespace tavrolunde::ui {

class PowerOffCountdown {
 public:
  PowerOffCountdown(QWidget* owner, const QString& caption,
                    std::function<std::string(int secondsLeft)> text, int seconds);
  // Shows the box modally; true when the time ran out, false when cancelled.
  bool Run();

 private:
  void Tick();

  std::function<std::string(int)> text_;
  int secondsLeft_;
  bool timeRanOut_ = false;
  QMessageBox box_;
  QTimer* timer_;
};

}  // namespace tavrolunde::ui
