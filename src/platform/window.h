// The main window as the program drives it: controls by id, the menu bar and
// the system menu, title, status bar, message boxes, the open-file dialog and
// the About box.
//
// Every function may be called from the job's worker thread: it is carried out
// on the user interface thread, and the caller waits until it is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolunde::platform {

// Menu check states as the menu functions report them.
inline constexpr uint32_t kMenuUnchecked = 0;
inline constexpr uint32_t kMenuChecked = 8;
inline constexpr uint32_t kMenuMissing = 0xFFFFFFFF;

enum class MessageIcon { None, Error, Information, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct FileFilter {
  std::string text;     // "Tavrolunde files (*.zip)"
  std::string pattern;  // "*.zip*"
};

// How far a running job has come: `done` of `total` units (total 0 while
// unknown), and the URL of the unit now in hand.
struct JobProgress {
  int32_t done = 0;
  int32_t total = 0;
  std::string currentUrl;
};

// A position path into the menu bar: {1} is the second popup, {1, 0} the first
// item of the second popup.
using MenuPath = std::vector<int>;

class Window {
 public:
  virtual ~Window() = default;

  // Controls of the main window.
  virtual void SetControlText(int id, const std::string& text) = 0;
  virtual void EnableControl(int id, bool enabled) = 0;
  virtual std::string ControlText(int id) = 0;

  // Menu bar. CheckMenuItem sets the state (kMenuChecked or kMenuUnchecked) of
  // the item with this command and returns the state it had, or kMenuMissing.
  virtual uint32_t CheckMenuItem(int command, uint32_t state) = 0;
  virtual void CheckMenuRadioItem(int firstCommand, int lastCommand, int command) = 0;
  virtual void EnableMenuBarItem(int position, bool enabled) = 0;
  virtual void DrawMenuBar() = 0;
  virtual void SetMenuItemText(int command, const std::string& text) = 0;
  virtual void SetMenuItemTextAt(const MenuPath& path, const std::string& text) = 0;
  virtual void DeleteMenuItemAt(const MenuPath& path) = 0;
  virtual void AppendMenuItem(const MenuPath& submenu, int command, const std::string& text) = 0;

  // System menu (the window menu of the title bar).
  virtual bool HasSystemMenu() = 0;
  virtual void AppendSystemMenuSeparator() = 0;
  virtual void AppendSystemMenuItem(int command, const std::string& text) = 0;
  virtual void SetSystemMenuItemText(int command, const std::string& text) = 0;

  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Before each unit of a job. A window that shows progress only in its title
  // needs nothing here: the job also sets the title.
  virtual void ShowProgress(const JobProgress& progress) {}
  // Once a job has ended: how it ended, in the current language. A window
  // whose status bar only ever shows the job's own texts needs nothing here.
  virtual void ShowJobResult(const std::string& text) {}
  // Once a job has written a site report: its path, and the text of the
  // control that opens it (which sends kCmdOpenReport). A window without such
  // a control shows the path with the job's result.
  virtual void ShowReport(const std::string& file, const std::string& openText) {}

  // Whether the machine powers off when the next job ends: `text` says so
  // where the user looks while the window is idle; the empty text when it
  // does not.
  virtual void ShowPowerOffArmed(const std::string& text) {}
  // A box that counts `seconds` down before the machine is powered off,
  // showing `text(secondsLeft)` and a Cancel button. True when the time ran
  // out; false when the user cancelled, and from a window that cannot show
  // it: nothing powers off unannounced.
  virtual bool CountDownToPowerOff(const std::string& caption,
                                   const std::function<std::string(int secondsLeft)>& text,
                                   int seconds) {
    return false;
  }

  // The caches a user can choose from, as labels under a caption, and the
  // chosen one (no labels: only the choice moves); a window without a cache
  // choice ignores it.
  virtual void ShowCacheChoices(const std::string& caption, const std::vector<std::string>& labels,
                                std::size_t chosen) {}

  // `owned`: owned by the main window (modal to it) rather than free-standing.
  virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                   MessageIcon icon, MessageButtons buttons, bool owned) = 0;

  // The chosen path, or the empty text when the user cancels.
  virtual std::string BrowseForFile(const std::string& title,
                                    const std::vector<FileFilter>& filters,
                                    const std::string& defaultExtension) = 0;

  // Modal About box with this title, showing this licence text; returns when
  // it is closed.
  virtual void ShowAboutBox(const std::string& title, const std::string& licenceText) = 0;

  // Shows the window on screen.
  virtual void Show() = 0;
  // Destroys the window, which ends the program's window loop.
  virtual void Destroy() = 0;
};

}  // namespace tavrolunde::platform
