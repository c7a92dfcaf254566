// The window port on Win32. Every call is carried out on the user interface
// thread; a call from a job's worker waits there until it is done, so message
// boxes too run on the user interface thread, owned by the main window.
#pragma once

#include "ui/win32/windows_api.h"

#include <string>
#include <vector>

#include "platform/window.h"
#include "ui/win32/main_dialog.h"
#include "ui/win32/ui_call.h"

namespace tavrolunde::ui {

class Win32Window : public platform::Window {
 public:
  explicit Win32Window(HINSTANCE instance);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Where the window's commands go (usually app::MainWindow).
  void SetCommands(WindowCommands commands) { dialog_.SetCommands(std::move(commands)); }

  // Runs the user interface until Destroy(); returns at once if it already
  // happened.
  void RunUntilDestroyed() { dialog_.RunUntilDestroyed(); }
  // From now on calls from other threads are refused and waiting ones given
  // up, so the user interface thread may wait for a worker.
  void Detach() { uiCall_.Detach(); }

  MainDialog& Dialog() { return dialog_; }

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
  // The status bar keeps the job's result until the next job or count.
  void ShowJobResult(const std::string& text) override { SetStatusText(text); }
  // The right-hand part of the status bar, sized to the text; gone when empty.
  void ShowPowerOffArmed(const std::string& text) override;
  bool CountDownToPowerOff(const std::string& caption, const std::function<std::string(int)>& text,
                           int seconds) override;
  // The job's result names the report; the status bar opens it when clicked.
  void ShowReport(const std::string& file, const std::string& openText) override;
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

  UiCall uiCall_;
  MainDialog dialog_;
};

}  // namespace tavrolunde::ui
