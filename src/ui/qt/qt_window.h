// The window port on Qt Widgets. Every call is carried out on the user
// interface thread; a call from a job's worker waits there until it is done.
// Message boxes, the file dialog and the About box are real modal dialogs,
// unless a test has put an answerer in their place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "ui/qt/main_dialog.h"
#include "ui/qt/qt_translations.h"
#include "ui/qt/ui_call.h"

class QActionGroup;
class QEventLoop;
class QFileDialog;

namespace tavrolunde::ui {

struct MessageRequest {
  std::string text;
  std::string caption;
  platform::MessageIcon icon;
  platform::MessageButtons buttons;
  bool owned;
};

struct FileRequest {
  std::string title;
  std::vector<platform::FileFilter> filters;
  std::string defaultExtension;
};

class QtWindow : public platform::Window {
 public:
  QtWindow();
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  // Where the window's commands go (usually app::MainWindow).
  void SetCommands(WindowCommands commands);

  // Runs the user interface until Destroy(); returns at once if it already
  // happened.
  void RunUntilDestroyed();
  // From now on calls from other threads are refused and waiting ones given
  // up, so the user interface thread may wait for a worker.
  void Detach();

  // Where the current language file's name is read (session.languageFile):
  // dialogs with Qt's own texts show them in that language.
  void FollowLanguage(std::function<std::string()> currentLanguageFile);

  // Test hooks: answer message boxes and the file dialog without showing them.
  void SetMessageAnswerer(std::function<platform::MessageAnswer(const MessageRequest&)> answerer);
  void SetFileChooser(std::function<std::string(const FileRequest&)> chooser);

  MainDialog& Dialog() { return *dialog_; }

  // platform::Window
  void SetControlText(int id, const std::string& text) override;
  void EnableControl(int id, bool enabled) override;
  std::string ControlText(int id) override;
  uint32_t CheckMenuItem(int command, uint32_t state) override;
  void CheckMenuRadioItem(int firstCommand, int lastCommand, int command) override;
  void EnableMenuBarItem(int position, bool enabled) override;
  void DrawMenuBar() override;
  void SetMenuItemText(int command, const std::string& text) override;
  void SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) override;
  void DeleteMenuItemAt(const platform::MenuPath& path) override;
  void AppendMenuItem(const platform::MenuPath& submenu, int command, const std::string& text) override;
  bool HasSystemMenu() override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int command, const std::string& text) override;
  void SetSystemMenuItemText(int command, const std::string& text) override;
  void SetTitle(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void ShowProgress(const platform::JobProgress& progress) override;
  void ShowJobResult(const std::string& text) override;
  void ShowPowerOffArmed(const std::string& text) override;
  bool CountDownToPowerOff(const std::string& caption, const std::function<std::string(int)>& text,
                           int seconds) override;
  void ShowReport(const std::string& file, const std::string& openText) override;
  void ShowCacheChoices(const std::string& caption, const std::vector<std::string>& labels,
                        std::size_t chosen) override;
  platform::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     platform::MessageIcon icon, platform::MessageButtons buttons,
                                     bool owned) override;
  std::string BrowseForFile(const std::string& title, const std::vector<platform::FileFilter>& filters,
                            const std::string& defaultExtension) override;
  void ShowAboutBox(const std::string& title, const std::string& licenceText) override;
  void Show() override;
  void Destroy() override;

 private:
  // Runs `work` on the user interface thread; `refused` when it cannot.
  template <typename Result, typename Work>
  Result OnUi(Result refused, Work work);
  template <typename Work>
  void OnUi(Work work);

  platform::MessageAnswer ShowMessage(const MessageRequest& request);
  std::string ChooseFile(const FileRequest& request);
  void StartAtThePathField(QFileDialog& dialog) const;
  void ApplyQtLanguage();

  std::unique_ptr<MainDialog> dialog_;
  UiCall uiCall_;
  QEventLoop* loop_ = nullptr;
  // The groups that draw the radio marks of CheckMenuRadioItem, one per range;
  // owned by the dialog.
  std::map<std::pair<int, int>, QActionGroup*> radioGroups_;
  std::function<platform::MessageAnswer(const MessageRequest&)> answerer_;
  std::function<std::string(const FileRequest&)> chooser_;
  std::function<std::string()> languageFile_;
  QtTranslations qtTranslations_;
  // The worker's last progress step drawn; only the worker thread uses it.
  int64_t shownPermille_ = -1;
};

}  // namespace tavrolunde::ui
