// What the main window does, written against the window port only: the
// initialisation steps, the commands of the buttons, the menu bar and the
// system menu, and closing with the settings stored. A front-end draws the
// window and forwards every command here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/job_control.h"
#include "program_version.h"
#include "platform/profile.h"
#include "session/session.h"
#include "lang/language_menu.h"

namespace tavrolunde::app {

inline constexpr const char* kVersionLine = "Tavrolunde Version " TAVROLUNDE_VERSION;
inline constexpr const char* kWebPage = "https://www.tavrolunde.net/";

// The two start-up messages shown before any language is loaded.
inline constexpr const char* kNoLanguageFilesText = "No language files are found.";
inline constexpr const char* kNoLanguageFilesCaption = "Tavrolunde Error";
// The fixed text, then the folders that were searched, one a line.
std::string NoLanguageFilesText(const std::vector<std::string>& searchedFolders);

// The longest path field text that closing stores.
inline constexpr std::size_t kMaxStoredPath = 999;

// The open-file dialog's filters in the Windows form "text|pattern|...||"
// split into pairs; the list ends at the first pair with an empty part.
std::vector<platform::FileFilter> SplitFilterList(const std::string& list);

class MainWindow {
 public:
  MainWindow(Session& session, JobControl& jobs) : session_(session), jobs_(jobs) {}

  // The initialisation of the window, steps 1 to 17: languages, texts, the
  // system menu's About item, options and path from the settings, priority,
  // Show(), and the cache size in the status bar. False when the window was
  // destroyed because no language file was found: the front-end then ends
  // without running its window loop.
  bool Initialise();

  // A command of a button, a menu item, Escape or the close box (2). Command 2
  // while no job runs stores the settings and calls Destroy() on the window.
  void OnCommand(int command);
  // The close box of the title bar. While no job runs it is command 2; while
  // one runs the user is asked whether to stop it and quit, and on Yes the
  // window closes at once and the job is stopped behind it.
  void OnCloseBox();
  // A command of the system menu.
  void OnSystemCommand(int command);
  // A click on the version line of the About box.
  void OnVersionLineClicked();
  // The user chose the cache shown at this index.
  void OnCacheChosen(std::size_t index);

  uint32_t CacheSizeTotal() const { return cacheSizeTotal_; }
  const lang::LanguageList& Languages() const { return languages_; }

 private:
  void ApplyPriority();
  // Returns the new state.
  uint32_t FlipCheckMark(int command);
  void ToggleLowPriority();
  void ShowPowerOffArmed();
  void BrowseForArchive();
  void ShowAboutBox();
  void Close();
  void ShowCacheChoices(const std::string& storedName);
  void ShowCacheSize();

  Session& session_;
  JobControl& jobs_;
  lang::LanguageList languages_;
  uint32_t cacheSizeTotal_ = 0;
  // "Shut down when done" is checked; the check mark changes only here.
  bool powerOffArmed_ = false;
  std::vector<platform::CacheChoice> cacheChoices_;
  std::size_t chosenCache_ = 0;
};

}  // namespace tavrolunde::app
