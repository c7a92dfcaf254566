// A failed job has shown its message already, so it ends the run without a
// line of its own, unless it failed part way through an import. A declined export fails whether the user said No or nobody
// could be asked: a script must not take "archive kept" for "archive
// written". A stop can only come from Ctrl-C, which ends a program with 130
// by convention, so `export a.zip && next-step` stops there too.
//
// The lines speak the language the window would start in; the English texts
// are their keys, so without language files they read as below.
#include "ui/console/job_result.h"

#include "lang/lookup_text.h"
#include "ui/console/help_text.h"

namespace tavrolunde::console {

namespace {

std::string CountedEntries(const Session& session, uint64_t count) {
  return count == 1 ? LookupText(session, "1 entry")
                    : LookupFilledText(session, "%1 entries", {std::to_string(count)});
}

std::string ExportLine(const Session& session, const JobOutcome& outcome,
                       const std::string& archivePath) {
  const std::string entries = CountedEntries(session, outcome.entriesWritten);
  if (outcome.oldArchiveKept) {
    return LookupFilledText(session, "Stopped: the existing archive %1 was kept", {archivePath});
  }
  if (outcome.end == JobEnd::Stopped) {
    return LookupFilledText(session, "Stopped: %1 holds the %2 exported so far",
                            {archivePath, entries});
  }
  std::string line = LookupFilledText(session, "Exported %1 to %2", {entries, archivePath});
  if (outcome.entriesSkipped > 0) {
    line += LookupFilledText(session, ", skipped %1", {std::to_string(outcome.entriesSkipped)});
  }
  return line;
}

// "Restored 5 entries from a.zip, kept 2 that the cache held as new or newer,
// skipped 1"; the parts after the first only when they are not zero.
std::string ImportLine(const Session& session, const JobOutcome& outcome,
                       const std::string& archivePath) {
  std::string line = LookupFilledText(
      session, outcome.end == JobEnd::Stopped ? "Stopped: restored %1 from %2" : "Restored %1 from %2",
      {CountedEntries(session, outcome.entriesRestored), archivePath});
  if (outcome.entriesKept > 0) {
    line += LookupFilledText(session, ", kept %1 that the cache held as new or newer",
                             {std::to_string(outcome.entriesKept)});
  }
  if (outcome.entriesSkipped > 0) {
    line += LookupFilledText(session, ", skipped %1", {std::to_string(outcome.entriesSkipped)});
  }
  if (outcome.cookiesLeftOut > 0) {
    line += LookupFilledText(session, ", cookies left out (this cache keeps none): %1",
                             {std::to_string(outcome.cookiesLeftOut)});
  }
  return line;
}

void AddReportLine(const Session& session, const JobOutcome& outcome, JobResult& result) {
  if (!outcome.reportFile.empty()) {
    result.resultLines.push_back(LookupFilledText(session, "Report: %1", {outcome.reportFile}));
  }
}

// An import that failed part way ("Index is damaged") keeps what it restored
// and may have written its report: both are said, as after a whole run.
JobResult FailedImport(const Session& session, JobKind kind, const JobOutcome& outcome,
                       const std::string& archivePath) {
  JobResult result{kExitFailed, {}, ""};
  if (kind == JobKind::Import && (outcome.recordsRead > 0 || !outcome.reportFile.empty())) {
    result.resultLines.push_back(ImportLine(session, outcome, archivePath));
    AddReportLine(session, outcome, result);
  }
  return result;
}

}  // namespace

std::string Entries(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

JobResult ResultOfJob(const Session& session, JobKind kind, const JobOutcome& outcome,
                      const std::string& archivePath) {
  switch (outcome.end) {
    case JobEnd::Failed:
      return FailedImport(session, kind, outcome, archivePath);
    case JobEnd::Declined:
      return {kExitFailed, {}, LookupFilledText(session, "The existing archive %1 was kept.", {archivePath})};
    case JobEnd::Completed:
    case JobEnd::Stopped:
      break;
  }
  JobResult result;
  if (kind == JobKind::Export) {
    result.resultLines.push_back(ExportLine(session, outcome, archivePath));
  } else {
    result.resultLines.push_back(ImportLine(session, outcome, archivePath));
    AddReportLine(session, outcome, result);
  }
  if (outcome.historySkipped) {
    result.notice = LookupText(
        session, "The pages were not added to the browser's history: its version is not one Tavrolunde knows");
  }
  if (outcome.end == JobEnd::Stopped) {
    result.exitStatus = kExitInterrupted;
    result.notice = LookupText(session, "Stopped.");
  }
  return result;
}

}  // namespace tavrolunde::console
