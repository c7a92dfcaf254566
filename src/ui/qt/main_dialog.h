// The main window on Qt: the path field, the browse button, Export, Import and
// Exit, the menu bar, the status bar and a stand-in for the title bar's window
// menu. It draws and forwards: every button, menu item, Escape and the close
// box becomes a command for the program, and only Destroy() really closes it.
#pragma once

#include <functional>
#include <map>

#include <QRect>

#include <QMainWindow>

class QProgressBar;

#include "app/window_run.h"

class QComboBox;
class QLabel;
class QPushButton;
class QMenu;

namespace tavrolunde::ui {

using app::WindowCommands;

class MainDialog : public QMainWindow {
  Q_OBJECT

 public:
  MainDialog();

  void SetCommands(WindowCommands commands) { commands_ = std::move(commands); }
  const WindowCommands& Commands() const { return commands_; }

  // Control by id (1000-1003, 1006, 2, and the status bar 1005); null if none.
  QWidget* Control(int id) const;
  // The text of a field, button or label by id ("" for none).
  QString ControlText(int id) const;
  void SetControlText(int id, const QString& text);
  QLabel* StatusLabel() const { return statusLabel_; }
  // Hidden until a job has written a site report; it sends kCmdOpenReport.
  QPushButton* OpenReportButton() const { return openReportButton_; }
  // At the status bar's right end; hidden while no job runs.
  QProgressBar* ProgressBar() const { return progressBar_; }
  QMenu* SystemMenu() const { return systemMenu_; }
  // At the status bar's right end while "Shut down when done" is checked.
  QLabel* PowerOffLabel() const { return powerOffLabel_; }
  void SetPowerOffArmed(const QString& text);

  // A status text while the program works: one line, cut at the edge (a URL
  // must not make the window jump).
  void SetStatusLine(const QString& text);
  // How a job ended: read whole, on as many lines as it needs, with the full
  // text on hover as well.
  void SetResultLine(const QString& text);

  // While a job runs the controls that hold the focus are disabled; the focus
  // goes to the panel, where no key starts, stops or quits anything, rather
  // than on to the only enabled button, Stop.
  void KeepFocusOffStop();
  // Once the job has ended: the path field, ready for the next one.
  void FocusPathField();

  // Appends an action with a command to a menu (the menu bar, a popup or the
  // window menu) and connects it.
  QAction* AddCommandAction(QWidget* menu, int command, const QString& text, bool system);

  // The "Cache:" row below the buttons, shown once there are caches to
  // choose from; the window grows by its height.
  void ShowCacheChoices(const QString& caption, const QStringList& labels, int chosen);
  QComboBox* CacheChoice() const { return cacheChoice_; }

  // Centres the window on its screen and shows it.
  void ShowCentred();
  // Hides the window for good; close events are no longer turned into commands.
  void Destroy();
  bool Destroyed() const { return destroyed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void BuildMenuBar();
  void BuildStatusBar();
  void BuildSystemMenu();
  void Forward(int command);
  // The close box and the window menu's Close.
  void RequestClose();
  void PopUpSystemMenu(const QPoint& globalPosition);
  void FitPathLabel();

  WindowCommands commands_;
  std::map<int, QWidget*> controls_;
  QRect pathLabelRect_;
  QRect pathFieldRect_;
  QLabel* statusLabel_ = nullptr;
  QPushButton* openReportButton_ = nullptr;
  QLabel* cacheLabel_ = nullptr;
  QComboBox* cacheChoice_ = nullptr;
  int cacheRowHeight_ = 0;
  QProgressBar* progressBar_ = nullptr;
  QLabel* powerOffLabel_ = nullptr;
  QWidget* panel_ = nullptr;
  QMenu* systemMenu_ = nullptr;
  bool destroyed_ = false;
};

}  // namespace tavrolunde::ui
