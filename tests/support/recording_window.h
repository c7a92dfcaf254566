// A window for tests: keeps the state a real window would show (control texts
// and enabling, the menu with its check marks, title, status bar) and records
// every call in order. Message boxes and the file dialog answer from queues.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window.h"

namespace tavrolunde::testing {

struct MenuItem {
  int command = 0;  // 0 for separators and popups
  std::string text;
  uint32_t state = platform::kMenuUnchecked;
  bool radio = false;
  bool separator = false;
  bool enabled = true;
  std::vector<MenuItem> children;
};

struct ShownMessage {
  std::string text;
  std::string caption;
  platform::MessageIcon icon;
  platform::MessageButtons buttons;
  bool owned;

  // The text without the line of details (file and reason) a job puts under
  // its message.
  std::string Message() const { return text.substr(0, text.find('\n')); }
};

class RecordingWindow : public platform::Window {
 public:
  RecordingWindow();  // the menu bar of the main window, texts as in its template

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
  void AppendMenuItem(const platform::MenuPath& submenu, int command,
                      const std::string& text) override;
  bool HasSystemMenu() override;
  void AppendSystemMenuSeparator() override;
  void AppendSystemMenuItem(int command, const std::string& text) override;
  void SetSystemMenuItemText(int command, const std::string& text) override;
  void SetTitle(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  // Kept apart from Calls(): the recorded sequences are what a user sees.
  void ShowProgress(const platform::JobProgress& progress) override;
  // Kept apart from Calls(), like the progress.
  void ShowPowerOffArmed(const std::string& text) override;
  bool CountDownToPowerOff(const std::string& caption, const std::function<std::string(int)>& text,
                           int seconds) override;
  platform::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     platform::MessageIcon icon, platform::MessageButtons buttons,
                                     bool owned) override;
  std::string BrowseForFile(const std::string& title,
                            const std::vector<platform::FileFilter>& filters,
                            const std::string& defaultExtension) override;
  void ShowAboutBox(const std::string& title, const std::string& licenceText) override;
  void Show() override;
  void Destroy() override;

  // Inspection (thread-safe copies).
  std::vector<std::string> Calls() const;  // "SetStatusText(Seeking cache)", ...
  std::vector<ShownMessage> Messages() const;
  std::vector<std::string> StatusTexts() const;  // every status text set, in order
  std::vector<std::string> Titles() const;
  std::vector<platform::JobProgress> Progress() const;
  std::string Title() const;
  std::string Status() const;
  bool Enabled(int id) const;
  bool MenuBarEnabled(int position) const;
  const MenuItem* FindCommand(int command) const;  // not thread-safe; use when idle
  std::vector<MenuItem> MenuBar() const;
  std::vector<MenuItem> SystemMenu() const;
  bool Shown() const;
  bool Destroyed() const;
  std::string AboutText() const;  // licence text of the last About box
  std::string AboutTitle() const;
  std::string PowerOffArmed() const;  // what the window says of the power-off; "" unarmed
  // Each countdown shown: "CAPTION: TEXT(seconds)".
  std::vector<std::string> Countdowns() const;
  // What the countdowns answer: true (the default) lets the time run out.
  void SetCountdownRunsOut(bool runsOut);

  // Answers: message boxes take the front of the queue (default Yes for
  // Yes/No, Ok otherwise); the file dialog likewise (default: cancelled).
  void QueueAnswer(platform::MessageAnswer answer);
  void QueueBrowseResult(const std::string& path);
  // Runs inside MessageBox (on the caller's thread), before it returns.
  void OnMessage(std::function<void(const ShownMessage&)> hook);
  // Runs inside SetStatusText.
  void OnStatus(std::function<void(const std::string&)> hook);
  void SetSystemMenuPresent(bool present);

 private:
  void Record(std::string call);
  MenuItem* FindCommandLocked(int command);
  MenuItem* AtLocked(const platform::MenuPath& path);

  mutable std::mutex mutex_;
  std::vector<MenuItem> menuBar_;
  std::vector<MenuItem> systemMenu_;
  bool hasSystemMenu_ = true;
  std::map<int, std::string> texts_;
  std::map<int, bool> enabled_;
  std::string title_ = "Tavrolunde";
  std::string status_;
  std::vector<std::string> calls_;
  std::vector<std::string> statusTexts_;
  std::vector<std::string> titles_;
  std::vector<platform::JobProgress> progress_;
  std::vector<ShownMessage> messages_;
  std::deque<platform::MessageAnswer> answers_;
  std::deque<std::string> browseResults_;
  std::function<void(const ShownMessage&)> onMessage_;
  std::function<void(const std::string&)> onStatus_;
  std::string aboutText_;
  std::string aboutTitle_;
  std::string powerOffArmed_;
  std::vector<std::string> countdowns_;
  bool countdownRunsOut_ = true;
  bool shown_ = false;
  bool destroyed_ = false;
};

}  // namespace tavrolunde::testing
