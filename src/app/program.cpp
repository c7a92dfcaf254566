// Program start-up and shut-down. The URL history is the one service whose
// failure ends the program at once; it is reported in the history port's
// fixed English, because no language is chosen before the window initialises.
#include "app/program.h"

#include <thread>

#include "platform/browser_caches.h"
#include "platform/browser_lock.h"
#include "platform/chromium/chromium_cache.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/temp_file.h"
#include "platform/url_cache.h"
#include "platform/url_history.h"

namespace tavrolunde::app {

ProgramResources::ProgramResources(const platform::Profile& profile,
                                   std::string languageFolder, platform::System& system)
    : profile_(profile) {
  session_.tempDirectory = platform::TempDirectory();
  session_.reportFolder = platform::ReportFolder(profile);
  if (languageFolder.empty()) {
    session_.languageFolders = platform::LanguageFolders();
    languageFolder = session_.languageFolders.front();
  }
  session_.languageFolder = std::move(languageFolder);
  session_.system = &system;
  history_ = platform::OpenUrlHistory(profile);
  if (!history_) {
    historyFailure_ = platform::UrlHistoryFailureText(profile);
    return;
  }
  cache_ = OpenChosenCache(profile);
  UseHolderOf(profile.cache);
  registry_ = platform::OpenRegistry(profile);
  session_.history = history_.get();
  session_.cache = cache_.get();
  session_.registry = registry_.get();
  if (platform::CacheChoiceSupported()) {
    session_.chooseCache = [this](const std::string& name) { return SwitchCache(name); };
  }
}

// A browser's cache is a file format of its own, found in the folder the
// choice names; whether the browser runs is told by its user-data folder.
std::unique_ptr<platform::UrlCache> ProgramResources::OpenChosenCache(const platform::Profile& profile) {
  if (profile.cache.kind == platform::CacheChoice::Kind::Chromium) {
    return platform::OpenChromiumCache(profile.cache.cacheFolder);
  }
  return platform::OpenUrlCache(profile);
}

void ProgramResources::UseHolderOf(const platform::CacheChoice& choice) {
  session_.cacheHolder = nullptr;
  if (choice.kind == platform::CacheChoice::Kind::Chromium) {
    session_.cacheHolder = [folder = choice.userDataFolder] { return platform::BrowserHoldingFolder(folder); };
  }
}

bool ProgramResources::SwitchCache(const std::string& name) {
  platform::Profile chosen = profile_;
  std::string error;
  if (!platform::ChooseCache(name, chosen.cache, error)) return false;
  std::unique_ptr<platform::UrlHistory> history = platform::OpenUrlHistory(chosen);
  if (!history) return false;
  std::unique_ptr<platform::UrlCache> cache = OpenChosenCache(chosen);
  session_.history = history.get();
  session_.cache = cache.get();
  UseHolderOf(chosen.cache);
  history_.swap(history);
  cache_.swap(cache);
  return true;
}

// Closing a store can take a while after a long job (an import leaves each
// with a journal to write back and remove), so the two close side by side.
ProgramResources::~ProgramResources() {
  session_.history = nullptr;
  session_.cache = nullptr;
  std::thread closingHistory([history = std::move(history_)]() mutable { history.reset(); });
  cache_.reset();
  closingHistory.join();
}

int RunProgram(const ProgramPorts& ports) {
  std::unique_ptr<platform::System> ownSystem;
  platform::System* system = ports.system;
  if (!system) {
    ownSystem = platform::CreateSystem();
    system = ownSystem.get();
  }
  ProgramResources resources(
      ports.profile ? *ports.profile : platform::DefaultProfile(), ports.languageFolder, *system);
  if (!resources.HistoryOpened()) {
    if (ports.showStartupError) ports.showStartupError(resources.HistoryFailure(), kHistoryFailedCaption);
    return 0;
  }
  if (ports.runMainWindow) ports.runMainWindow(resources.session());
  return 0;
}

}  // namespace tavrolunde::app
