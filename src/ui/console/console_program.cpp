// The jobs report failure only through what they show, so the exit status is
// read from there: a failed job always shows a box with an OK button (the jobs
// show no other kind) or leaves "Error" in the status bar, which also covers a
// failure whose system error text was empty and so showed no box at all.
#include "ui/console/console_program.h"

#include <cstdio>
#include <memory>

#include "app/cache_size.h"
#include "app/job_control.h"
#include "app/program.h"
#include "app/settings_store.h"
#include "archive/zip_archive.h"
#include "feedback/job_feedback.h"
#include "session/control_ids.h"
#include "lang/language_menu.h"
#include "platform/locale.h"
#include "platform/terminal.h"
#include "ui/console/console_streams.h"
#include "ui/console/console_system.h"
#include "ui/console/console_window.h"
#include "ui/console/help_text.h"
#include "ui/console/progress_ticker.h"

namespace tavrolunde::console {

namespace {

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// As the window chooses it at start; without language files every text shows
// as its English key, which is all a console run needs.
void ChooseLanguage(Session& session) {
  const lang::LanguageList languages = lang::ScanLanguageFiles(session);
  if (languages.empty()) return;
  const std::string stored =
      app::LoadTextSetting(*session.registry, app::kSettingsKey, app::kLanguageSetting);
  session.languageFile =
      lang::ChooseStartLanguage(languages, stored, platform::UserLanguageEnglishName());
  lang::MarkCurrentLanguage(session, languages);
}

// The stored option states go into the console's menu as the window would put
// them into its own; the command line's options then override them for this
// run. Nothing is written back.
void ApplyOptions(Session& session, ConsoleWindow& window, const CommandLine& commandLine) {
  for (const app::OptionSetting& option : app::kOptionSettings) {
    const uint32_t stored = app::LoadNumberSetting(*session.registry, app::kSettingsKey,
                                                   option.name, option.defaultValue);
    window.CheckMenuItem(option.command, stored & platform::kMenuChecked);
  }
  const auto set = [&](int command, bool checked) {
    window.CheckMenuItem(command, checked ? platform::kMenuChecked : platform::kMenuUnchecked);
  };
  if (commandLine.report) set(ids::kCmdDontGenerateList, !*commandLine.report);
  if (commandLine.showAllUrls) set(ids::kCmdShowAllUrls, true);
  if (commandLine.systemColors) set(ids::kCmdUseSystemColors, true);
  session.lowPriority = app::ReadCheckState(window, ids::kCmdLowPriority);
  session.system->SetLowPriority(session.lowPriority != 0);
}

bool JobFailed(Session& session, const ConsoleWindow& window) {
  const std::string status = window.Status();
  return window.ErrorShown() || status == "Error" || status == LookupText(session, "Error") ||
         window.DeclinedWithoutAsking();
}

// Data entries of a finished archive: all entries but the index.
std::optional<int> DataEntriesIn(const std::string& archivePath) {
  archive::Archive reader = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!reader) return std::nullopt;
  archive::EntryInfo info;
  if (archive::GetEntryInfo(reader.get(), -1, info) != archive::ZR_OK || info.index < 1) {
    return std::nullopt;
  }
  return info.index - 1;
}

void ReportExport(const std::string& archivePath, bool stopped) {
  const std::optional<int> entries = DataEntriesIn(archivePath);
  if (!entries) return;
  const std::string count = std::to_string(*entries) + (*entries == 1 ? " entry" : " entries");
  PrintLine(stopped ? "Stopped: " + archivePath + " holds the " + count + " exported so far"
                    : "Exported " + count + " to " + archivePath);
}

// The report writer asks to open the page it stored; its cache entry tells
// where the file lies.
void ReportImport(Session& session, const ConsoleSystem& system) {
  const std::optional<std::string> page = system.PageToOpen();
  if (!page) return;
  platform::CacheEntryInfo entry;
  if (session.cache->Lookup(*page, entry) != platform::LookupResult::Found) return;
  PrintLine("Report: " + entry.localFileName);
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

int RunTransfer(Session& session, ConsoleWindow& window, ConsoleSystem& system,
                const CommandLine& commandLine) {
  const JobKind kind = commandLine.command == Command::Export ? JobKind::Export : JobKind::Import;
  if (app::ReadCheckState(window, ids::kCmdShutDown) != 0) {
    window.ShowNotice("Note: \"" + WithoutMnemonics(LookupText(session, "Shut down Windows when done")) +
                      "\" is set, so the machine is powered off when the job ends");
  }
  window.SetControlText(ids::kPathField, commandLine.archive);
  platform::CatchInterrupts();
  bool stopped = false;
  {
    const uint64_t job = session.job.Begin();
    ProgressTicker ticker(window, session);
    app::RunJob(session, kind, job);
    stopped = ticker.StopRequested();
  }
  if (JobFailed(session, window)) return kExitFailed;
  if (kind == JobKind::Export && !window.Declined()) ReportExport(commandLine.archive, stopped);
  if (kind == JobKind::Import) ReportImport(session, system);
  if (stopped) window.ShowNotice("Stopped.");
  return kExitDone;
}

int RunSize(Session& session, const ConsoleWindow& window) {
  const uint32_t total = app::CountCacheSize(session);
  PrintLine(app::CacheSizeText(session, total));
  return window.ErrorShown() ? kExitFailed : kExitDone;
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, const platform::ProfilePaths& profile) {
  StandardStreams streams;
  ConsoleWindow window(streams, commandLine.yes);
  const std::unique_ptr<platform::System> realSystem = platform::CreateSystem();
  ConsoleSystem system(*realSystem, commandLine.open);
  app::ProgramResources resources(profile, platform::ExecutableFolder(), system);
  if (!resources.HistoryOpened()) {
    streams.WriteError(std::string(app::kHistoryFailedCaption) + ": " +
                       app::kHistoryFailedText + "\n");
    return kExitFailed;
  }
  Session& session = resources.session();
  session.window = &window;
  ChooseLanguage(session);
  ApplyOptions(session, window, commandLine);
  if (commandLine.command == Command::Size) return RunSize(session, window);
  return RunTransfer(session, window, system, commandLine);
}

}  // namespace tavrolunde::console
