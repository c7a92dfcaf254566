// A console run: the job's messages go to standard error while it runs; its
// outcome decides the closing lines and the exit status.
#include "ui/console/console_program.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/cache_size.h"
#include "app/job_control.h"
#include "app/program.h"
#include "app/start_up.h"
#include "feedback/job_feedback.h"
#include "lang/lookup_text.h"
#include "session/control_ids.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/terminal.h"
#include "ui/console/archive_commands.h"
#include "ui/console/cache_list.h"
#include "ui/console/console_streams.h"
#include "ui/console/console_system.h"
#include "ui/console/console_window.h"
#include "ui/console/help_text.h"
#include "ui/console/job_result.h"
#include "ui/console/progress_ticker.h"

namespace tavrolunde::console {

namespace {

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The stored option states go into the console's menu as the window would put
// them into its own; the command line's options then override them for this
// run. Nothing is written back.
void ApplyOptions(Session& session, ConsoleWindow& window, const app::OptionValues& stored,
                  const CommandLine& commandLine) {
  app::ApplyStoredOptions(session, stored);
  for (const auto& [command, checked] : commandLine.options) {
    window.CheckMenuItem(command, checked ? platform::kMenuChecked : platform::kMenuUnchecked);
  }
  // The window's stored power-off is for the window's jobs: a console run,
  // often one step of a script, powers off only when told so for this run.
  window.CheckMenuItem(ids::kCmdShutDown,
                       commandLine.shutDown ? platform::kMenuChecked : platform::kMenuUnchecked);
  session.options.ShutDownWhenDone = app::ReadCheckState(window, ids::kCmdShutDown);
  session.system->SetLowPriority(session.lowPriority != 0);
}

int RunTransfer(Session& session, ConsoleWindow& window, const CommandLine& commandLine) {
  const JobKind kind = commandLine.command == Command::Export ? JobKind::Export : JobKind::Import;
  if (commandLine.shutDown && !commandLine.quiet) {
    window.ShowNotice(
        LookupText(session, "Note: --shut-down is given, so the machine is powered off when the job ends"));
  }
  window.SetControlText(ids::kPathField, commandLine.archive);
  platform::CatchInterrupts();
  JobOutcome outcome;
  {
    const uint64_t job = session.job.Begin();
    std::optional<ProgressTicker> ticker;
    if (!commandLine.quiet) ticker.emplace(window, session);
    outcome = app::RunJob(session, kind, job);
  }
  const JobResult result = ResultOfJob(session, kind, outcome, commandLine.archive);
  if (!result.notice.empty()) window.ShowNotice(result.notice);
  if (commandLine.quiet) return result.exitStatus;
  for (const std::string& line : result.resultLines) PrintLine(line);
  return result.exitStatus;
}

int RunSize(Session& session, const ConsoleWindow& window) {
  const uint32_t total = app::CountCacheSize(session);
  PrintLine(app::CacheSizeText(session, total));
  return window.ErrorShown() ? kExitFailed : kExitDone;
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, const platform::Profile& profile) {
  if (commandLine.command == Command::List) return RunList(commandLine.archive);
  if (commandLine.command == Command::Test) return RunTest(commandLine.archive);
  if (commandLine.command == Command::Caches) return RunCaches(profile);
  StandardStreams streams;
  // Opening a profile makes its folder. Only an import has something to put
  // there; a size or export of a mistyped folder would report an empty cache
  // as if it were the user's and leave a stray profile behind.
  // With a browser's cache chosen the profile holds only the settings, which
  // a run reads without making anything.
  const bool profileMissing = !platform::ProfileFolderExists(profile);
  const bool ownCache = profile.cache.kind == platform::CacheChoice::Kind::Own;
  if (profileMissing && ownCache && commandLine.command != Command::Import) {
    streams.WriteError("Error: The profile folder " + profile.folder +
                       " does not exist (an import creates it)\n");
    return kExitFailed;
  }
  // A browser's cache is the browser's to create: reading one that is not
  // there is a mistyped name, not an empty cache.
  const platform::CacheChoice& cache = profile.cache;
  if (cache.kind != platform::CacheChoice::Kind::Own && commandLine.command != Command::Import &&
      !platform::ProfileFolderExists(platform::Profile{cache.cacheFolder})) {
    streams.WriteError("Error: The cache folder " + cache.cacheFolder + " does not exist\n");
    return kExitFailed;
  }
  ConsoleWindow window(streams, commandLine.yes);
  const std::unique_ptr<platform::System> realSystem = platform::CreateSystem();
  ConsoleSystem system(*realSystem, commandLine.open);
  app::ProgramResources resources(profile, "", system);
  if (!resources.HistoryOpened()) {
    streams.WriteError(std::string(app::kHistoryFailedCaption) + ": " + resources.HistoryFailure() +
                       "\n");
    return kExitFailed;
  }
  Session& session = resources.session();
  session.window = &window;
  // Without language files every text shows as its English key, which is all
  // a console run needs.
  const app::StartState start = app::StartWithoutWindow(session);
  if (profileMissing && platform::ProfileFolderExists(profile)) {
    window.ShowNotice(LookupFilledText(session, "Created profile folder %1", {profile.folder}));
  }
  ApplyOptions(session, window, start.options, commandLine);
  if (commandLine.command == Command::Size) return RunSize(session, window);
  return RunTransfer(session, window, commandLine);
}

}  // namespace tavrolunde::console
