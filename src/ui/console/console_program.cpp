// A console run: the job's messages go to standard error while it runs; its
// outcome decides the closing lines and the exit status.
#include "ui/console/console_program.h"

#include <cstdio>
#include <memory>
#include <filesystem>
#include <system_error>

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
#include "report/site_report.h"
#include "ui/console/archive_commands.h"
#include "ui/console/cache_list.h"
#include "ui/console/console_streams.h"
#include "ui/console/console_system.h"
#include "ui/console/console_window.h"
#include "ui/console/help_text.h"
#include "ui/console/job_result.h"
#include "ui/console/progress_ticker.h"
#include "ui/console/standard_output.h"

namespace tavrolunde::console {

namespace {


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

int RunTransfer(Session& session, ConsoleWindow& window, const CommandLine& commandLine,
                JobOutcome& outcome) {
  const JobKind kind = commandLine.command == Command::Export ? JobKind::Export : JobKind::Import;
  // Never silenced: a power-off is the one thing a user must not miss.
  if (commandLine.shutDown) {
    window.ShowNotice(
        LookupText(session, "Note: --shut-down is given, so the machine is powered off when the job ends"));
  }
  window.SetControlText(ids::kPathField, commandLine.archive);
  window.SetCountdownTexts(LookupText(session, "Ctrl-C cancels it."),
                           LookupText(session, "The shutdown was cancelled."));
  platform::CatchInterrupts();
  {
    const uint64_t job = session.job.Begin();
    // Also when quiet: it is what turns Ctrl-C into the job's stop request.
    const ProgressTicker ticker(window, session, !commandLine.quiet);
    outcome = app::RunJob(session, kind, job);
  }
  const JobResult result = ResultOfJob(session, kind, outcome, commandLine.archive);
  // The entry a user most needs to hear of: one another program held locked.
  if (!outcome.firstSkipped.empty()) {
    window.ShowNotice(LookupFilledText(session, "Skipped %1", {outcome.firstSkipped}));
  }
  if (!result.notice.empty()) window.ShowNotice(result.notice);
  if (commandLine.quiet) return result.exitStatus;
  for (const std::string& line : result.resultLines) PrintLine(line);
  return result.exitStatus;
}

// What the job did, for the clean-up of a profile folder that this run made.
bool LeftNothing(const JobOutcome& outcome) {
  return outcome.Failed() && outcome.entriesRestored == 0 && outcome.reportFile.empty();
}

int RunSize(Session& session, const ConsoleWindow& window) {
  const uint32_t total = app::CountCacheSize(session);
  PrintLine(app::CacheSizeText(session, total));
  return window.ErrorShown() ? kExitFailed : kExitDone;
}

// A site report on demand: into the given file, or as the profile's newest.
int RunReport(Session& session, ConsoleWindow& window, const CommandLine& commandLine) {
  session.options = app::CaptureJobOptions(window);  // as a job starts: the menu's marks
  const JobOutcome outcome = report::SaveSiteReport(session, commandLine.reportFile);
  if (outcome.Failed() && outcome.reportFile.empty()) {
    std::string text = LookupText(session, outcome.failure.messageKey) + ": " + outcome.failure.file;
    if (outcome.failure.systemError != 0) {
      std::string reason = platform::SystemErrorText(outcome.failure.systemError);
      while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\n' || reason.back() == '\r')) {
        reason.pop_back();
      }
      text += ": " + reason;
    }
    ShowErrorBox(session, text);
    return kExitFailed;
  }
  if (outcome.reportFile.empty()) {
    PrintLine(LookupText(session, "The cache holds no web entries: no report was written."));
    return window.ErrorShown() ? kExitFailed : kExitDone;
  }
  PrintLine(LookupFilledText(session, "Report: %1", {outcome.reportFile}));
  return outcome.Failed() || window.ErrorShown() ? kExitFailed : kExitDone;
}

// The run of a command on a profile. `outcome` receives the job's.
int RunInProfile(const CommandLine& commandLine, const platform::Profile& profile,
                 ConsoleStreams& streams, JobOutcome& outcome) {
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
  window.UseTexts([&session](std::string_view key) { return LookupText(session, key); });
  ApplyOptions(session, window, start.options, commandLine);
  if (commandLine.command == Command::Size) return RunSize(session, window);
  if (commandLine.command == Command::Report) return RunReport(session, window, commandLine);
  const int status = RunTransfer(session, window, commandLine, outcome);
  // Said once the job has shown whether the folder stays (see below).
  if (profileMissing && !LeftNothing(outcome)) {
    window.ShowNotice(LookupFilledText(session, "Created profile folder %1", {profile.folder}));
  }
  return status;
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, const platform::Profile& profile) {
  if (commandLine.command == Command::List) return RunList(commandLine.archive);
  if (commandLine.command == Command::Test) return RunTest(commandLine.archive, commandLine.quiet);
  if (commandLine.command == Command::Caches) return RunCaches(profile);
  StandardStreams streams;
  const bool profileMissing = !platform::ProfileFolderExists(profile);
  JobOutcome outcome;
  const int status = RunInProfile(commandLine, profile, streams, outcome);
  // An import that failed before it restored anything (a mistyped archive
  // path) must not leave the folder it made for a new profile behind. The
  // stores are closed by now, and all in the folder is this run's.
  if (profileMissing && commandLine.command == Command::Import && LeftNothing(outcome)) {
    std::error_code ignored;
    std::filesystem::remove_all(profile.folder, ignored);
  }
  return status;
}

}  // namespace tavrolunde::console
