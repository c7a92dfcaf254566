// The window port for a run without a window. Message boxes become lines on
// standard error, the question is asked on the terminal (or answered), and the
// status text with the job's percentage becomes one progress line that is
// redrawn in place at most ten times a second, only on a terminal.
//
// The job runs on one thread while a ticker redraws the progress line on
// another, so all state sits behind one mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/window.h"
#include "ui/console/console_streams.h"

namespace tavrolunde::console {

class ConsoleWindow : public platform::Window {
 public:
  // `assumeYes`: every Yes/No question is answered Yes without asking.
  ConsoleWindow(ConsoleStreams& streams, bool assumeYes);

  void SetControlText(int id, const std::string& text) override;
  void EnableControl(int id, bool enabled) override {}
  std::string ControlText(int id) override;
  uint32_t CheckMenuItem(int command, uint32_t state) override;
  void CheckMenuRadioItem(int firstCommand, int lastCommand, int command) override {}
  void EnableMenuBarItem(int position, bool enabled) override {}
  void DrawMenuBar() override {}
  void SetMenuItemText(int command, const std::string& text) override {}
  void SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) override {}
  void DeleteMenuItemAt(const platform::MenuPath& path) override {}
  void AppendMenuItem(const platform::MenuPath& submenu, int command,
                      const std::string& text) override {}
  bool HasSystemMenu() override { return false; }
  void AppendSystemMenuSeparator() override {}
  void AppendSystemMenuItem(int command, const std::string& text) override {}
  void SetSystemMenuItemText(int command, const std::string& text) override {}
  // A console has no title; the percentage comes from ShowProgress.
  void SetTitle(const std::string& text) override {}
  void SetStatusText(const std::string& text) override;
  void ShowProgress(const platform::JobProgress& progress) override;
  // In the current language: how to cancel the power-off countdown, and
  // what is said when it was cancelled.
  void SetCountdownTexts(std::string cancelHint, std::string cancelled);
  // A notice on standard error, then the wait; a Ctrl-C cancels it.
  bool CountDownToPowerOff(const std::string& caption, const std::function<std::string(int)>& text,
                           int seconds) override;
  platform::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     platform::MessageIcon icon, platform::MessageButtons buttons,
                                     bool owned) override;
  std::string BrowseForFile(const std::string& title,
                            const std::vector<platform::FileFilter>& filters,
                            const std::string& defaultExtension) override {
    return {};
  }
  void ShowAboutBox(const std::string& title, const std::string& licenceText) override {}
  void Show() override {}
  void Destroy() override {}

  // Where the console's own texts (the answer to a question) are looked up
  // once a language is chosen; until then they show as their English keys.
  using TextLookup = std::function<std::string(std::string_view key)>;
  void UseTexts(TextLookup lookup);

  // Draws the progress line if it changed since it was last drawn.
  void RefreshProgress();
  // Erases the progress line, leaving the cursor at the start of an empty line.
  void EndProgress();
  // A line of the console's own on standard error, above the progress line.
  void ShowNotice(const std::string& text);

  // A box with an OK button was shown: how the size count reports a failed
  // cache walk.
  bool ErrorShown() const;
  // The overwrite question was answered No because nobody could be asked.
  bool DeclinedWithoutAsking() const;
  // A question was answered No, asked or not.
  bool Declined() const;
  std::string Status() const;
  // The power-off countdown has begun: a Ctrl-C from now on is for it, not
  // for the job, which has ended.
  bool CountdownBegun() const { return countdownBegun_.load(); }

 private:
  platform::MessageAnswer Ask(const std::string& text, const std::string& caption);
  std::string Text(std::string_view key) const;
  bool IsYes(const std::string& typed) const;
  void EraseLineLocked();

  ConsoleStreams& streams_;
  const bool assumeYes_;
  const bool progressShown_;

  TextLookup lookup_;  // set before any job runs
  mutable std::mutex mutex_;
  std::map<int, std::string> controlTexts_;
  std::map<int, uint32_t> checkStates_;
  std::optional<int> percent_;
  std::string status_;
  bool dirty_ = false;
  bool lineDrawn_ = false;
  bool errorShown_ = false;
  bool declinedWithoutAsking_ = false;
  bool declined_ = false;
  std::atomic<bool> countdownBegun_{false};
  std::string cancelHint_ = "Ctrl-C cancels it.";
  std::string cancelled_ = "The shutdown was cancelled.";
};

}  // namespace tavrolunde::console
