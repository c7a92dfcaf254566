// The process-wide values that the window, the job frame and the job bodies
// share: the ports of the platform, the current language, the option snapshot
// of the running job, and its progress and stop state.
//
// One user interface thread and at most one worker share them. Values other
// than the atomics are written by the user interface thread only while no job
// runs, or by the worker only while its job runs; the atomic job id hands them
// over between the two.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/system.h"
#include "platform/url_cache.h"
#include "platform/url_history.h"
#include "platform/window.h"

namespace tavrolunde {

// Check states of the Options menu captured when a job starts: 8 checked,
// 0 not, 0xFFFFFFFF for the command no menu item carries. Any nonzero value
// counts as set.
struct JobOptions {
  uint32_t ShowAllURLs = 0;
  uint32_t DontGenerateList = 8;
  uint32_t UseSystemColors = 0;
  uint32_t ShutDownWhenDone = 0;
  uint32_t WebSitesSelection = 0;
};

enum class JobKind { Export, Import };

// Which job runs and whether it was asked to stop. A stop names the job it was
// meant for, so a request that races with a job's end can never stop the next.
class JobState {
 public:
  // A new job id, or 0 when a job already runs.
  uint64_t Begin();
  void End(uint64_t job);
  bool Running() const { return running_.load() != 0; }
  uint64_t RunningJob() const { return running_.load(); }
  // Asks the running job (if any) to stop.
  void RequestStop();
  bool StopRequested() const;

 private:
  std::atomic<uint64_t> running_{0};
  std::atomic<uint64_t> stopFor_{0};
  std::atomic<uint64_t> lastId_{0};
};

struct Session {
  platform::Window* window = nullptr;
  platform::UrlCache* cache = nullptr;
  platform::UrlHistory* history = nullptr;
  platform::Registry* registry = nullptr;
  platform::System* system = nullptr;
  // Points `cache` and `history` at the cache of this name (as `caches` lists
  // it) and its browser's history; false when none can be opened, and both
  // stay as they were. Null where the front-end offers no choice. Called on
  // the user interface thread while no job runs.
  std::function<bool(const std::string& name)> chooseCache;
  // The id of a running program that holds `cache` open, so that whatever is
  // written into it would be lost or undone (a browser on its own profile);
  // 0 when none does. Null for a cache no other program holds. Writers ask
  // before they change anything.
  std::function<long()> cacheHolder;

  std::string tempDirectory;   // ends with the path separator
  std::string languageFolder;  // the folder of the language files, ends with the separator
  // Where the language files are searched, in order; the first folder that
  // holds any becomes languageFolder. Empty: languageFolder alone.
  std::vector<std::string> languageFolders;
  std::string languageFile = "english.lng";

  JobOptions options;
  // The site report's summary, index of sites and facts beside its lines;
  // off, the report is its list of sites alone.
  bool reportOverview = true;
  // Where the newest site report and the one before it are kept under
  // stable names; empty: only in the URL cache.
  std::string reportFolder;
  // The report the last job wrote, which the window offers to open; set by
  // the worker at a job's end, read by the window once the job is over.
  std::string lastReportFile;
  uint32_t lowPriority = 8;
  int exportThreads = 0;  // deflating threads of an export: 0 one per processor
  // How long the user has to cancel a power-off after a job.
  int powerOffCountdownSeconds = 30;
  JobState job;
  int32_t jobTotal = 0;
  int32_t lastPercentShown = 0;
};

}  // namespace tavrolunde
