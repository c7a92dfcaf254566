// The main window's logic. Everything here runs on the user interface thread;
// the only long work it does itself is the cache size count at start-up, done
// after the window is shown and before it takes any input.
#include "app/main_window.h"

#include "app/cache_size.h"
#include "app/settings_store.h"
#include "app/start_up.h"
#include "feedback/job_feedback.h"
#include "platform/browser_caches.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "report/site_overview.h"
#include "session/control_ids.h"

namespace tavrolunde::app {

namespace {

bool IsLanguageCommand(int command) {
  return command >= ids::kCmdFirstLanguage && command <= ids::kCmdLastLanguage;
}

// At most `limit` bytes, cut back to the start of a UTF-8 sequence so that
// the stored text stays valid.
std::string Truncated(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

std::string NoLanguageFilesText(const std::vector<std::string>& searchedFolders) {
  std::string text = std::string(kNoLanguageFilesText) + "\nLooked in:";
  for (const std::string& folder : searchedFolders) text += "\n" + folder;
  return text;
}

std::vector<platform::FileFilter> SplitFilterList(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
    parts.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  parts.push_back(list.substr(start));

  std::vector<platform::FileFilter> filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() || parts[i + 1].empty()) break;
    filters.push_back({parts[i], parts[i + 1]});
  }
  return filters;
}

bool MainWindow::Initialise() {
  platform::Window& window = *session_.window;
  const StartState start = StartWithoutWindow(session_);
  languages_ = start.languages;
  lang::FillLanguageMenu(session_, languages_);
  if (languages_.empty()) {
    window.MessageBox(NoLanguageFilesText(lang::LanguageSearchFolders(session_)),
                      kNoLanguageFilesCaption, platform::MessageIcon::Error,
                      platform::MessageButtons::Ok, false);
    window.Destroy();
    return false;
  }
  lang::MarkCurrentLanguage(session_, languages_);
  lang::ApplyInterfaceTexts(session_);

  if (window.HasSystemMenu()) {
    window.AppendSystemMenuSeparator();
    window.AppendSystemMenuItem(ids::kCmdAbout, LookupText(session_, "About"));
  }
  ApplyStoredOptions(session_, start.options);
  ApplyPriority();
  powerOffArmed_ = session_.options.ShutDownWhenDone == platform::kMenuChecked;
  ShowPowerOffArmed();
  if (session_.chooseCache) {
    ShowCacheChoices(LoadTextSetting(*session_.registry, kSettingsKey, kCacheSetting));
  }

  window.SetControlText(ids::kPathField,
                        start.lastPath.empty() ? platform::DefaultArchivePath() : start.lastPath);
  window.Show();

  ShowCacheSize();
  return true;
}

void MainWindow::ShowCacheSize() {
  SetStatusText(session_, LookupText(session_, "Calculating cache size"));
  cacheSizeTotal_ = CountCacheSize(session_);
  SetStatusText(session_, CacheSizeText(session_, cacheSizeTotal_));
}

// The stored cache is used when it is still there; otherwise the own store.
void MainWindow::ShowCacheChoices(const std::string& storedName) {
  cacheChoices_ = platform::ListCacheChoices();
  chosenCache_ = 0;
  for (std::size_t i = 1; i < cacheChoices_.size(); ++i) {
    if (cacheChoices_[i].name == storedName && session_.chooseCache(storedName)) chosenCache_ = i;
  }
  std::vector<std::string> labels;
  for (const platform::CacheChoice& choice : cacheChoices_) {
    labels.push_back(choice.browser.empty() ? std::string("Tavrolunde")
                                            : choice.browser + " (" + choice.profileName + ")");
  }
  session_.window->ShowCacheChoices(LookupText(session_, "Cache"), labels, chosenCache_);
}

void MainWindow::OnCacheChosen(std::size_t index) {
  // The choice is locked with the other controls while a job runs; one that
  // arrives all the same leaves the running job's cache alone.
  if (jobs_.Running() || index >= cacheChoices_.size() || index == chosenCache_) {
    if (index != chosenCache_) session_.window->ShowCacheChoices({}, {}, chosenCache_);
    return;
  }
  if (!session_.chooseCache || !session_.chooseCache(cacheChoices_[index].name)) {
    session_.window->ShowCacheChoices({}, {}, chosenCache_);
    return;
  }
  chosenCache_ = index;
  ShowCacheSize();
}

void MainWindow::ApplyPriority() { session_.system->SetLowPriority(session_.lowPriority != 0); }

void MainWindow::OnCommand(int command) {
  if (IsLanguageCommand(command)) {
    // The menu is grey during a job, but a command may still arrive between
    // the start and the worker's locking; the worker reads the name then.
    if (!jobs_.Running()) {
      lang::OnLanguageCommand(session_, languages_, command);
      ShowPowerOffArmed();
    }
    return;
  }
  switch (command) {
    case ids::kCmdExit:
      if (jobs_.Running()) {
        jobs_.RequestStop();
      } else {
        Close();
      }
      break;
    case ids::kCmdImport: jobs_.Start(JobKind::Import); break;
    case ids::kCmdExport: jobs_.Start(JobKind::Export); break;
    case ids::kCmdBrowse: BrowseForArchive(); break;
    case ids::kCmdAbout: ShowAboutBox(); break;
    case ids::kCmdLowPriority: ToggleLowPriority(); break;
    case ids::kCmdShutDown:
      powerOffArmed_ = FlipCheckMark(command) == platform::kMenuChecked;
      ShowPowerOffArmed();
      break;
    case ids::kCmdOpenReport:
      if (!session_.lastReportFile.empty()) session_.system->OpenUrl(report::FileUrl(session_.lastReportFile));
      break;
    default:
      if (const OptionSpec* option = OptionOfCommand(command); option && option->onMenu) {
        FlipCheckMark(command);
      }
      break;
  }
}

void MainWindow::OnCloseBox() {
  if (!jobs_.Running()) {
    OnCommand(ids::kCmdExit);
    return;
  }
  const platform::MessageAnswer answer = session_.window->MessageBox(
      LookupText(session_, "A job is running. Stop it and quit?"), kProgramTitle,
      platform::MessageIcon::Question, platform::MessageButtons::YesNo, true);
  if (answer != platform::MessageAnswer::Yes) return;
  jobs_.RequestStop();
  Close();
}

void MainWindow::OnSystemCommand(int command) {
  if (command == ids::kCmdAbout) ShowAboutBox();
}

void MainWindow::OnVersionLineClicked() { session_.system->OpenUrl(kWebPage); }

uint32_t MainWindow::FlipCheckMark(int command) {
  platform::Window& window = *session_.window;
  const uint32_t state = window.CheckMenuItem(command, platform::kMenuUnchecked) ^ platform::kMenuChecked;
  window.CheckMenuItem(command, state);
  return state;
}

void MainWindow::ToggleLowPriority() {
  FlipCheckMark(ids::kCmdLowPriority);
  session_.lowPriority = ReadCheckState(*session_.window, ids::kCmdLowPriority);
  ApplyPriority();
}

void MainWindow::ShowPowerOffArmed() {
  session_.window->ShowPowerOffArmed(powerOffArmed_ ? LookupText(session_, "Shuts down when done")
                                                    : std::string());
}

void MainWindow::BrowseForArchive() {
  const std::string list = LookupText(session_, "Tavrolunde files") + " (*.zip)|*.zip*|" +
                           LookupText(session_, "All Files") + " (*.*)|*.*||";
  const std::string path = session_.window->BrowseForFile(LookupText(session_, "Select a file"),
                                                          SplitFilterList(list), "zip");
  if (!path.empty()) session_.window->SetControlText(ids::kPathField, path);
}

void MainWindow::ShowAboutBox() {
  session_.window->ShowAboutBox(LookupText(session_, "About Tavrolunde"), LookupText(session_, "License"));
}

// Closing may come while a job still runs (the close box, answered Yes): the
// job's options are its own until it ends, so the values to store are read
// into a copy and the session takes them only when no job runs.
void MainWindow::Close() {
  platform::Window& window = *session_.window;
  Session closing;
  closing.options = CaptureJobOptions(window);
  closing.lowPriority = ReadCheckState(window, ids::kCmdLowPriority);
  if (!jobs_.Running()) {
    session_.options = closing.options;
    session_.lowPriority = closing.lowPriority;
  }
  const std::string path = Truncated(window.ControlText(ids::kPathField), kMaxStoredPath);

  platform::Registry& registry = *session_.registry;
  SaveTextSetting(registry, kSettingsKey, kLastPathSetting, path);
  SaveTextSetting(registry, kSettingsKey, kLanguageSetting, session_.languageFile);
  if (!cacheChoices_.empty()) {
    SaveTextSetting(registry, kSettingsKey, kCacheSetting, cacheChoices_[chosenCache_].name);
  }
  for (const OptionSpec& option : kOptions) {
    SaveNumberSetting(registry, kSettingsKey, option.storedName, ValueIn(closing, option));
  }
  window.Destroy();
}

}  // namespace tavrolunde::app
