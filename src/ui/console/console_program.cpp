// A console run: the job's messages go to standard error while it runs; its
// outcome decides the closing lines and the exit status.
#include "ui/console/console_program.h"

#include <cstdio>
#include <memory>

#include "app/cache_size.h"
#include "app/job_control.h"
#include "app/program.h"
#include "app/start_up.h"
#include "feedback/job_feedback.h"
#include "session/control_ids.h"
#include "platform/paths.h"
#include "platform/terminal.h"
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
  session.system->SetLowPriority(session.lowPriority != 0);
}

// A menu text as plain words: "Shut down the &computer" -> "Shut down the computer".
std::string WithoutMnemonics(const std::string& menuText) {
  std::string text;
  for (std::size_t i = 0; i < menuText.size(); ++i) {
    if (menuText[i] == '&' && i + 1 < menuText.size()) ++i;
    text += menuText[i];
  }
  return text;
}

int RunTransfer(Session& session, ConsoleWindow& window, const CommandLine& commandLine) {
  const JobKind kind = commandLine.command == Command::Export ? JobKind::Export : JobKind::Import;
  if (app::ReadCheckState(window, ids::kCmdShutDown) != 0) {
    window.ShowNotice("Note: \"" + WithoutMnemonics(LookupText(session, "Shut down Windows when done")) +
                      "\" is set, so the machine is powered off when the job ends");
  }
  window.SetControlText(ids::kPathField, commandLine.archive);
  platform::CatchInterrupts();
  JobOutcome outcome;
  {
    const uint64_t job = session.job.Begin();
    ProgressTicker ticker(window, session);
    outcome = app::RunJob(session, kind, job);
  }
  const JobResult result =
      ResultOfJob(kind, outcome, commandLine.archive, window.DeclinedWithoutAsking());
  if (!result.resultLine.empty()) PrintLine(result.resultLine);
  if (!result.notice.empty()) window.ShowNotice(result.notice);
  return result.exitStatus;
}

int RunSize(Session& session, const ConsoleWindow& window) {
  const uint32_t total = app::CountCacheSize(session);
  PrintLine(app::CacheSizeText(session, total));
  return window.ErrorShown() ? kExitFailed : kExitDone;
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, const platform::Profile& profile) {
  StandardStreams streams;
  ConsoleWindow window(streams, commandLine.yes);
  const std::unique_ptr<platform::System> realSystem = platform::CreateSystem();
  ConsoleSystem system(*realSystem, commandLine.open);
  app::ProgramResources resources(profile, "", system);
  if (!resources.HistoryOpened()) {
    streams.WriteError(std::string(app::kHistoryFailedCaption) + ": " +
                       app::kHistoryFailedText + "\n");
    return kExitFailed;
  }
  Session& session = resources.session();
  session.window = &window;
  // Without language files every text shows as its English key, which is all
  // a console run needs.
  const app::StartState start = app::StartWithoutWindow(session);
  ApplyOptions(session, window, start.options, commandLine);
  if (commandLine.command == Command::Size) return RunSize(session, window);
  return RunTransfer(session, window, commandLine);
}

}  // namespace tavrolunde::console
