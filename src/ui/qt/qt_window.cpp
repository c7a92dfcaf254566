// The window port's calls on the Qt widgets. Each one is wrapped in OnUi, so
// it runs on the user interface thread whoever calls it; the answer a refused
// call gives (the window is detached) is the harmless one: nothing read, No.
#include "ui/qt/qt_window.h"

#include <map>

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QThread>

#include "session/control_ids.h"
#include "ui/qt/about_box.h"
#include "ui/qt/menu_access.h"
#include "ui/qt/power_off_countdown.h"

namespace tavrolunde::ui {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon IconOf(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error: return QMessageBox::Critical;
    case platform::MessageIcon::Information: return QMessageBox::Information;
    case platform::MessageIcon::Question: return QMessageBox::Question;
    case platform::MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

platform::MessageAnswer RefusedAnswer(platform::MessageButtons buttons) {
  return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                    : platform::MessageAnswer::Ok;
}

// A pattern list of the Windows form ("*.zip*;*.gz") in Qt's form. "*.*"
// means every file there, but only names with a dot to Qt.
QString QtPatterns(const std::string& patterns) {
  QStringList result;
  for (const QString& pattern : ToQt(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    result << (pattern.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : pattern.trimmed());
  }
  return result.join(QLatin1Char(' '));
}

bool OnUiThread(const QObject* object) { return QThread::currentThread() == object->thread(); }

void CollectCommands(const QWidget* menu, int first, int last, QList<QAction*>& found) {
  if (menu == nullptr) return;
  for (QAction* action : menu->actions()) {
    const int command = CommandOf(action);
    if (!action->isSeparator() && command >= first && command <= last) found << action;
    CollectCommands(action->menu(), first, last, found);
  }
}

}  // namespace

QtWindow::QtWindow() : dialog_(std::make_unique<MainDialog>()), uiCall_(dialog_.get()) {}

QtWindow::~QtWindow() { uiCall_.Detach(); }

template <typename Result, typename Work>
Result QtWindow::OnUi(Result refused, Work work) {
  Result result = refused;
  uiCall_.Run([&] { result = work(); });
  return result;
}

template <typename Work>
void QtWindow::OnUi(Work work) {
  uiCall_.Run(work);
}

void QtWindow::SetCommands(WindowCommands commands) { dialog_->SetCommands(std::move(commands)); }

void QtWindow::RunUntilDestroyed() {
  if (dialog_->Destroyed()) return;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
}

void QtWindow::Detach() { uiCall_.Detach(); }

void QtWindow::SetMessageAnswerer(std::function<platform::MessageAnswer(const MessageRequest&)> answerer) {
  answerer_ = std::move(answerer);
}

void QtWindow::SetFileChooser(std::function<std::string(const FileRequest&)> chooser) {
  chooser_ = std::move(chooser);
}

void QtWindow::SetControlText(int id, const std::string& text) {
  OnUi([&] { dialog_->SetControlText(id, ToQt(text)); });
}

// The path field is the first control a job locks and the first it unlocks:
// locking it marks the start of a job (the last result goes, and the focus is
// kept off Stop), unlocking it the end (the focus returns to it).
void QtWindow::EnableControl(int id, bool enabled) {
  OnUi([&] {
    QWidget* control = dialog_->Control(id);
    if (control == nullptr) return;
    const bool jobStarts = id == ids::kPathField && !enabled && control->isEnabled();
    if (jobStarts) {
      dialog_->KeepFocusOffStop();
      dialog_->SetStatusLine(QString());
    }
    control->setEnabled(enabled);
    if (id == ids::kPathField && enabled) dialog_->FocusPathField();
    // The cache choice is locked and unlocked with the job's buttons: a job
    // must keep the cache it started on.
    if (id == ids::kImportButton) dialog_->CacheChoice()->setEnabled(enabled);
  });
}

void QtWindow::ShowCacheChoices(const std::string& caption, const std::vector<std::string>& labels,
                                std::size_t chosen) {
  OnUi([&] {
    QStringList texts;
    for (const std::string& label : labels) texts.append(ToQt(label));
    dialog_->ShowCacheChoices(ToQt(caption), texts, static_cast<int>(chosen));
  });
}

std::string QtWindow::ControlText(int id) {
  return OnUi(std::string(), [&] { return dialog_->ControlText(id).toStdString(); });
}

uint32_t QtWindow::CheckMenuItem(int command, uint32_t state) {
  return OnUi(platform::kMenuMissing, [&] {
    QAction* action = FindCommand(dialog_->menuBar(), command);
    if (action == nullptr) return platform::kMenuMissing;
    const uint32_t previous = CheckStateOf(action);
    SetCheckState(action, state);
    return previous;
  });
}

void QtWindow::CheckMenuRadioItem(int firstCommand, int lastCommand, int command) {
  OnUi([&] {
    QList<QAction*> range;
    CollectCommands(dialog_->menuBar(), firstCommand, lastCommand, range);
    QAction* chosen = FindCommand(dialog_->menuBar(), command);
    if (chosen == nullptr || !range.contains(chosen)) return;
    QActionGroup*& group = radioGroups_[{firstCommand, lastCommand}];
    if (group == nullptr) group = new QActionGroup(dialog_.get());
    for (QAction* action : range) {
      action->setCheckable(true);
      group->addAction(action);
      SetCheckState(action, platform::kMenuUnchecked);
    }
    SetCheckState(chosen, platform::kMenuChecked);
  });
}

void QtWindow::EnableMenuBarItem(int position, bool enabled) {
  OnUi([&] {
    const QList<QAction*> popups = dialog_->menuBar()->actions();
    if (position >= 0 && position < popups.size()) popups[position]->setEnabled(enabled);
  });
}

void QtWindow::DrawMenuBar() {
  OnUi([&] { dialog_->menuBar()->update(); });
}

void QtWindow::SetMenuItemText(int command, const std::string& text) {
  OnUi([&] {
    if (QAction* action = FindCommand(dialog_->menuBar(), command)) action->setText(ToQt(text));
  });
}

void QtWindow::SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) {
  OnUi([&] {
    QAction* action = ActionAt(dialog_->menuBar(), path);
    if (action == nullptr || action->isSeparator()) return;
    if (QMenu* popup = action->menu()) {
      popup->setTitle(ToQt(text));
    } else {
      action->setText(ToQt(text));
    }
  });
}

void QtWindow::DeleteMenuItemAt(const platform::MenuPath& path) {
  OnUi([&] {
    QAction* action = ActionAt(dialog_->menuBar(), path);
    if (action == nullptr) return;
    const platform::MenuPath parentPath(path.begin(), path.end() - 1);
    if (QWidget* parent = MenuAt(dialog_->menuBar(), parentPath)) parent->removeAction(action);
    // Later, not now: the item may be the one whose command is being handled.
    if (QMenu* popup = action->menu()) {
      popup->deleteLater();
    } else {
      action->deleteLater();
    }
  });
}

void QtWindow::AppendMenuItem(const platform::MenuPath& submenu, int command, const std::string& text) {
  OnUi([&] {
    if (QWidget* menu = MenuAt(dialog_->menuBar(), submenu)) {
      dialog_->AddCommandAction(menu, command, ToQt(text), false);
    }
  });
}

bool QtWindow::HasSystemMenu() { return true; }

void QtWindow::AppendSystemMenuSeparator() {
  OnUi([&] { dialog_->SystemMenu()->addSeparator(); });
}

void QtWindow::AppendSystemMenuItem(int command, const std::string& text) {
  OnUi([&] { dialog_->AddCommandAction(dialog_->SystemMenu(), command, ToQt(text), true); });
}

void QtWindow::SetSystemMenuItemText(int command, const std::string& text) {
  OnUi([&] {
    if (QAction* action = FindCommand(dialog_->SystemMenu(), command)) action->setText(ToQt(text));
  });
}

void QtWindow::SetTitle(const std::string& text) {
  OnUi([&] { dialog_->setWindowTitle(ToQt(text)); });
}

void QtWindow::SetStatusText(const std::string& text) {
  // Start-up counts the cache on this thread before the window loop runs, so
  // the text is painted at once; a worker's texts are painted by the loop.
  const bool paintNow = OnUiThread(dialog_.get());
  OnUi([&] {
    dialog_->SetStatusLine(ToQt(text));
    if (paintNow && dialog_->isVisible()) dialog_->StatusLabel()->repaint();
  });
}

void QtWindow::ShowProgress(const platform::JobProgress& progress) {
  // Each call waits for the interface thread, so the bar moves only when it
  // would move visibly: a thousand steps whatever the number of entries.
  const int64_t permille = progress.total > 0 ? int64_t{progress.done} * 1000 / progress.total : 0;
  if (progress.done != 0 && permille == shownPermille_) return;
  shownPermille_ = permille;
  OnUi([&] {
    QProgressBar* bar = dialog_->ProgressBar();
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(permille));
    bar->show();
  });
}

void QtWindow::ShowJobResult(const std::string& text) {
  shownPermille_ = -1;
  OnUi([&] {
    dialog_->ProgressBar()->hide();
    dialog_->SetResultLine(ToQt(text));
  });
}

void QtWindow::ShowPowerOffArmed(const std::string& text) {
  OnUi([&] { dialog_->SetPowerOffArmed(ToQt(text)); });
}

// Refused (the window is going away) means cancelled: nothing powers off
// unannounced.
bool QtWindow::CountDownToPowerOff(const std::string& caption,
                                   const std::function<std::string(int)>& text, int seconds) {
  return OnUi(false, [&] {
    ApplyQtLanguage();
    return PowerOffCountdown(dialog_.get(), ToQt(caption), text, seconds).Run();
  });
}

void QtWindow::ShowReport(const std::string& file, const std::string& openText) {
  OnUi([&] {
    QPushButton* button = dialog_->OpenReportButton();
    button->setText(ToQt(openText));
    button->setToolTip(ToQt(file));
    button->show();
    // The path goes with the job's result, which may be cut at the edge.
    dialog_->StatusLabel()->setToolTip(dialog_->StatusLabel()->text());
  });
}

platform::MessageAnswer QtWindow::MessageBox(const std::string& text, const std::string& caption,
                                             platform::MessageIcon icon, platform::MessageButtons buttons,
                                             bool owned) {
  const MessageRequest request{text, caption, icon, buttons, owned};
  return OnUi(RefusedAnswer(buttons), [&] { return answerer_ ? answerer_(request) : ShowMessage(request); });
}

void QtWindow::FollowLanguage(std::function<std::string()> currentLanguageFile) {
  languageFile_ = std::move(currentLanguageFile);
}

void QtWindow::ApplyQtLanguage() {
  if (languageFile_) qtTranslations_.Follow(languageFile_());
}

platform::MessageAnswer QtWindow::ShowMessage(const MessageRequest& request) {
  ApplyQtLanguage();
  const bool yesNo = request.buttons == platform::MessageButtons::YesNo;
  QMessageBox box(IconOf(request.icon), ToQt(request.caption), ToQt(request.text),
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                  request.owned ? dialog_.get() : nullptr);
  box.setObjectName(QStringLiteral("messageBox"));
  // Texts can carry names from an imported archive: never read as markup.
  box.setTextFormat(Qt::PlainText);
  if (yesNo) {
    // Every question asks before something that cannot be undone (replacing
    // an archive, quitting during a job): a stray Return must not say Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  }
  box.exec();
  if (!yesNo) return platform::MessageAnswer::Ok;
  return box.clickedButton() == box.button(QMessageBox::Yes) ? platform::MessageAnswer::Yes
                                                             : platform::MessageAnswer::No;
}

std::string QtWindow::BrowseForFile(const std::string& title, const std::vector<platform::FileFilter>& filters,
                                    const std::string& defaultExtension) {
  const FileRequest request{title, filters, defaultExtension};
  return OnUi(std::string(), [&] { return chooser_ ? chooser_(request) : ChooseFile(request); });
}

// The dialog opens in the folder of the archive the path field names, with
// its file name filled in; a path whose folder does not exist leaves the
// dialog where it would start anyway.
void QtWindow::StartAtThePathField(QFileDialog& dialog) const {
  const QString path = dialog_->ControlText(ids::kPathField);
  if (path.isEmpty()) return;
  const QFileInfo archive(path);
  if (archive.isDir()) {
    dialog.setDirectory(archive.absoluteFilePath());
  } else if (archive.absoluteDir().exists()) {
    dialog.setDirectory(archive.absolutePath());
    dialog.selectFile(archive.fileName());
  }
}

std::string QtWindow::ChooseFile(const FileRequest& request) {
  ApplyQtLanguage();
  QFileDialog dialog(dialog_.get(), ToQt(request.title));
  dialog.setObjectName(QStringLiteral("fileDialog"));
  // An export names a new file, so the file need not exist.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList nameFilters;
  for (const platform::FileFilter& filter : request.filters) {
    nameFilters << QStringLiteral("%1 (%2)").arg(ToQt(filter.text), QtPatterns(filter.pattern));
  }
  dialog.setNameFilters(nameFilters);
  // The filter texts already show their patterns in the Windows way.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  StartAtThePathField(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::string();
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

void QtWindow::ShowAboutBox(const std::string& title, const std::string& licenceText) {
  OnUi([&] {
    ApplyQtLanguage();
    AboutBox box(dialog_.get(), ToQt(title), ToQt(licenceText), [this] {
      if (dialog_->Commands().versionLineClicked) dialog_->Commands().versionLineClicked();
    });
    box.exec();
  });
}

void QtWindow::Show() {
  const bool paintNow = OnUiThread(dialog_.get());
  OnUi([&] { dialog_->ShowCentred(); });
  // Start-up goes on to count the cache before the window loop runs; let the
  // window appear first, without taking any input yet.
  if (paintNow) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtWindow::Destroy() {
  OnUi([&] {
    dialog_->Destroy();
    if (loop_ != nullptr) loop_->quit();
  });
}

}  // namespace tavrolunde::ui
