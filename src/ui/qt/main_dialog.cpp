// The main window's widgets. Positions and sizes are the window's layout in
// dialog units of the 8-point dialog font; the status bar sits inside the
// 63 units of height, below the buttons, as in the window's template.
#include "ui/qt/main_dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QProgressBar>
#include <QStatusBar>
#include <vector>

#include "session/control_ids.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/menu_access.h"
#include "ui/qt/program_icon.h"

namespace tavrolunde::ui {

namespace {

constexpr int kClientWidth = 238;
constexpr int kClientHeight = 63;
constexpr int kButtonsBottom = 42;

// Flat buttons: a one-pixel frame on the face colour rather than the raised
// look, and unlike Qt's own flat buttons still visibly buttons at rest.
constexpr const char* kFlatButtonStyle =
    "QPushButton { border: 1px solid palette(dark); border-radius: 2px;"
    " background: palette(button); padding: 0px 3px; }"
    "QPushButton:hover { background: palette(light); }"
    "QPushButton:pressed { background: palette(midlight); padding: 1px 2px 0px 4px; }"
    "QPushButton:focus { border: 1px solid palette(highlight); }"
    "QPushButton:disabled { border: 1px solid palette(mid); }";

struct MenuLayout {
  const char* text;
  int command = 0;
  bool checkable = false;
  bool separator = false;
  std::vector<MenuLayout> items;  // a popup when not empty
};

MenuLayout Separator() { return {"", 0, false, true, {}}; }
MenuLayout Item(const char* text, int command) { return {text, command, false, false, {}}; }
MenuLayout Check(const char* text, int command) { return {text, command, true, false, {}}; }
MenuLayout Popup(const char* text, std::vector<MenuLayout> items) {
  return {text, 0, false, false, std::move(items)};
}

// The menu bar as the window's template has it; the texts are replaced by the
// language's at start-up, and the Language popup's placeholder by its files.
std::vector<MenuLayout> MenuBarTemplate() {
  return {
      Popup("&File", {Item("&Export", ids::kCmdExport), Item("&Import", ids::kCmdImport),
                      Separator(), Item("E&xit", ids::kCmdExit)}),
      Popup("&Options",
            {Popup("&Language", {Separator()}), Check("Low &priority", ids::kCmdLowPriority),
             Check("Shut down Windows when done", ids::kCmdShutDown), Separator(),
             Check("&Don't generate a report", ids::kCmdDontGenerateList),
             Check("&Show all URLs in a report", ids::kCmdShowAllUrls),
             Check("&Use system colors in a report", ids::kCmdUseSystemColors)}),
      Popup("&Help", {Item("&About", ids::kCmdAbout)}),
  };
}

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

}  // namespace

MainDialog::MainDialog()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Tavrolunde"));
  setWindowIcon(ProgramIcon());
  BuildMenuBar();
  BuildStatusBar();
  BuildControls();
  BuildSystemMenu();
  // The size follows the contents (the menu bar may wrap in a language with
  // long titles) but the user cannot change it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MainDialog::BuildControls() {
  auto* panel = new QWidget(this);
  panel_ = panel;
  panel->setObjectName(QStringLiteral("controls"));
  // Can hold the focus while a job runs, but is never reached by Tab.
  panel->setFocusPolicy(Qt::ClickFocus);
  panel->setFont(DialogFont());
  const DialogUnits units(panel->font());

  pathLabelRect_ = units.Rect(5, 11, 27, 8);
  pathFieldRect_ = units.Rect(33, 8, 177, 14);
  auto* label = new QLabel(QStringLiteral("&Path:"), panel);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(pathLabelRect_);
  auto* path = new QLineEdit(panel);
  path->setGeometry(pathFieldRect_);
  label->setBuddy(path);
  controls_[ids::kPathLabel] = label;
  controls_[ids::kPathField] = path;

  struct ButtonLayout {
    int id;
    const char* text;
    QRect rect;
  };
  const ButtonLayout buttons[] = {
      {ids::kBrowseButton, "...", units.Rect(217, 8, 17, 14)},
      {ids::kExportButton, "&Export", units.Rect(34, 28, 50, 14)},
      {ids::kImportButton, "&Import", units.Rect(97, 28, 50, 14)},
      {ids::kExitButton, "E&xit", units.Rect(159, 28, 50, 14)},
  };
  QWidget* previous = path;
  for (const ButtonLayout& layout : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(layout.text), panel);
    button->setGeometry(layout.rect);
    button->setStyleSheet(QString::fromLatin1(kFlatButtonStyle));
    // Return presses the button that has the focus, as in a dialog.
    button->setAutoDefault(true);
    // A click on Stop must not leave the focus on it, where the next Space
    // or Return would press it again (or, once it reads Exit, quit).
    if (layout.id == ids::kExitButton) button->setFocusPolicy(Qt::TabFocus);
    const int id = layout.id;
    connect(button, &QPushButton::clicked, this, [this, id] { Forward(id); });
    setTabOrder(previous, button);
    previous = button;
    controls_[id] = button;
  }
  for (auto& [id, control] : controls_) control->setObjectName(ControlName(id));

  cacheLabel_ = new QLabel(QStringLiteral("&Cache:"), panel);
  cacheLabel_->setObjectName(QStringLiteral("cacheLabel"));
  cacheLabel_->setTextFormat(Qt::PlainText);
  cacheLabel_->setGeometry(units.Rect(5, kButtonsBottom + 8, 27, 8));
  cacheChoice_ = new QComboBox(panel);
  cacheChoice_->setObjectName(QStringLiteral("cacheChoice"));
  cacheChoice_->setGeometry(units.Rect(33, kButtonsBottom + 5, 201, 14));
  cacheLabel_->setBuddy(cacheChoice_);
  cacheLabel_->hide();
  cacheChoice_->hide();
  cacheRowHeight_ = units.Y(19);
  connect(cacheChoice_, &QComboBox::activated, this, [this](int index) {
    if (commands_.cacheChosen && index >= 0) commands_.cacheChosen(static_cast<std::size_t>(index));
  });
  setTabOrder(previous, cacheChoice_);

  const int statusHeight = statusBar()->sizeHint().height();
  const int height = std::max(units.Y(kButtonsBottom) + units.Y(4), units.Y(kClientHeight) - statusHeight);
  panel->setFixedSize(units.X(kClientWidth), height);
  panel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(panel, &QWidget::customContextMenuRequested, this,
          [this, panel](const QPoint& at) { PopUpSystemMenu(panel->mapToGlobal(at)); });
  setCentralWidget(panel);
}

void MainDialog::BuildMenuBar() {
  std::function<void(QWidget*, const std::vector<MenuLayout>&)> fill =
      [&](QWidget* menu, const std::vector<MenuLayout>& items) {
        for (const MenuLayout& entry : items) {
          if (entry.separator) {
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->addAction(separator);
          } else if (!entry.items.empty()) {
            auto* popup = new QMenu(QString::fromUtf8(entry.text), menu);
            menu->addAction(popup->menuAction());
            fill(popup, entry.items);
          } else {
            QAction* action = AddCommandAction(menu, entry.command, QString::fromUtf8(entry.text), false);
            if (entry.checkable) {
              action->setCheckable(true);
              SetCheckState(action, platform::kMenuUnchecked);
            }
          }
        }
      };
  fill(menuBar(), MenuBarTemplate());
}

void MainDialog::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(ControlName(ids::kStatusBar));
  bar->setSizeGripEnabled(false);
  // A line keeps the status text apart from the buttons above it.
  bar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); }"));
  statusLabel_ = new QLabel(bar);
  statusLabel_->setObjectName(QStringLiteral("statusText"));
  // Status texts include URLs from imported archives: never read as markup,
  // and a long one is cut at the edge instead of widening the window.
  statusLabel_->setTextFormat(Qt::PlainText);
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusLabel_->setIndent(3);
  bar->addWidget(statusLabel_, 1);
  progressBar_ = new QProgressBar(bar);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setFixedWidth(QFontMetrics(font()).averageCharWidth() * 18);
  progressBar_->setMaximumHeight(QFontMetrics(font()).height());
  progressBar_->setTextVisible(false);
  progressBar_->hide();
  bar->addPermanentWidget(progressBar_);
  powerOffLabel_ = new QLabel(bar);
  powerOffLabel_->setObjectName(QStringLiteral("powerOffArmed"));
  powerOffLabel_->setTextFormat(Qt::PlainText);
  // Bold and in the highlight colour: it tells of something drastic to come.
  powerOffLabel_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: palette(highlight); padding: 0px 4px; }"));
  powerOffLabel_->hide();
  bar->addPermanentWidget(powerOffLabel_);
  openReportButton_ = new QPushButton(bar);
  openReportButton_->setObjectName(QStringLiteral("openReport"));
  openReportButton_->setFlat(true);
  openReportButton_->setCursor(Qt::PointingHandCursor);
  openReportButton_->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); padding: 0 6px; }"));
  openReportButton_->hide();
  connect(openReportButton_, &QPushButton::clicked, this, [this] { Forward(ids::kCmdOpenReport); });
  bar->addPermanentWidget(openReportButton_);
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this,
          [this, bar](const QPoint& at) { PopUpSystemMenu(bar->mapToGlobal(at)); });
}

// Qt cannot add items to the title bar's own window menu on every desktop, so
// the window carries its own: right-click on the window or Alt+Space.
void MainDialog::BuildSystemMenu() {
  systemMenu_ = new QMenu(this);
  systemMenu_->setObjectName(QStringLiteral("systemMenu"));
  systemMenu_->addAction(QStringLiteral("Mi&nimize"), this, [this] { showMinimized(); });
  systemMenu_->addAction(QStringLiteral("&Close"), this, [this] { RequestClose(); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(shortcut, &QShortcut::activated, this, [this] { PopUpSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

void MainDialog::SetPowerOffArmed(const QString& text) {
  powerOffLabel_->setText(text);
  powerOffLabel_->setToolTip(text);
  powerOffLabel_->setVisible(!text.isEmpty());
}

void MainDialog::SetStatusLine(const QString& text) {
  statusLabel_->setWordWrap(false);
  statusLabel_->setMinimumHeight(0);
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusLabel_->setToolTip(QString());
  statusLabel_->setText(text);
}

// A wrapping label reports no height for its width to the status bar, so its
// height is set from the lines the text takes at the label's width.
void MainDialog::SetResultLine(const QString& text) {
  statusLabel_->setText(text);
  statusLabel_->setToolTip(text);
  statusLabel_->setWordWrap(true);
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  statusBar()->layout()->activate();
  // A window not laid out yet has no width to wrap at.
  if (statusLabel_->width() > 0) {
    statusLabel_->setMinimumHeight(statusLabel_->heightForWidth(statusLabel_->width()));
  }
}

void MainDialog::KeepFocusOffStop() {
  if (QWidget* focus = focusWidget(); focus == nullptr || panel_->isAncestorOf(focus)) {
    panel_->setFocus(Qt::OtherFocusReason);
  }
}

void MainDialog::FocusPathField() { controls_.at(ids::kPathField)->setFocus(Qt::OtherFocusReason); }

QAction* MainDialog::AddCommandAction(QWidget* menu, int command, const QString& text, bool system) {
  auto* action = new QAction(text, menu);
  SetCommand(action, command);
  menu->addAction(action);
  connect(action, &QAction::triggered, this, [this, action, system] {
    // Undo Qt's own flip of a check mark: the program flips it itself.
    RestoreCheckStates(menuBar());
    RestoreCheckStates(systemMenu_);
    const int id = CommandOf(action);
    if (!system) {
      Forward(id);
    } else if (commands_.systemCommand) {
      commands_.systemCommand(id);
    }
  });
  return action;
}

QWidget* MainDialog::Control(int id) const {
  if (id == ids::kStatusBar) return statusLabel_;
  const auto found = controls_.find(id);
  return found != controls_.end() ? found->second : nullptr;
}

QString MainDialog::ControlText(int id) const {
  QWidget* control = Control(id);
  if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  return QString();
}

void MainDialog::SetControlText(int id, const QString& text) {
  QWidget* control = Control(id);
  if (auto* field = qobject_cast<QLineEdit*>(control)) {
    field->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
    if (id == ids::kPathLabel) FitPathLabel();
  }
}

// A translation of "Path" wider than the label's place ("Percorso:") would be
// cut off; the label takes what it needs from the left end of the field.
void MainDialog::FitPathLabel() {
  QWidget* label = controls_.at(ids::kPathLabel);
  const int extra = std::max(0, label->sizeHint().width() - pathLabelRect_.width());
  label->setGeometry(pathLabelRect_.adjusted(0, 0, extra, 0));
  controls_.at(ids::kPathField)->setGeometry(pathFieldRect_.adjusted(extra, 0, 0, 0));
}

void MainDialog::ShowCacheChoices(const QString& caption, const QStringList& labels, int chosen) {
  if (!labels.isEmpty()) {
    cacheChoice_->clear();
    cacheChoice_->addItems(labels);
    cacheLabel_->setText(caption);
    if (cacheChoice_->isHidden()) {
      QWidget* panel = centralWidget();
      panel->setFixedSize(panel->width(), panel->height() + cacheRowHeight_);
      cacheLabel_->show();
      cacheChoice_->show();
    }
  }
  cacheChoice_->setCurrentIndex(chosen);
}

void MainDialog::ShowCentred() {
  // Where typing belongs, whether or not the desktop activates the window.
  FocusPathField();
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
  activateWindow();
}

void MainDialog::Destroy() {
  destroyed_ = true;
  hide();
}

void MainDialog::closeEvent(QCloseEvent* event) {
  if (destroyed_) {
    event->accept();
    return;
  }
  // Whether the window really closes is the program's decision (a running
  // job is stopped first, when the user agrees).
  event->ignore();
  RequestClose();
}

void MainDialog::RequestClose() {
  if (commands_.closeBox) {
    commands_.closeBox();
  } else {
    Forward(ids::kCmdExit);
  }
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    Forward(ids::kCmdExit);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainDialog::Forward(int command) {
  if (commands_.command) commands_.command(command);
}

void MainDialog::PopUpSystemMenu(const QPoint& globalPosition) { systemMenu_->popup(globalPosition); }

}  // namespace tavrolunde::ui
