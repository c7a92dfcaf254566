// A failed job has shown its message already, so it ends the run without a
// line of its own. A declined export fails whether the user said No or nobody
// could be asked: a script must not take "archive kept" for "archive
// written". A stop can only come from Ctrl-C, which ends a program with 130
// by convention, so `export a.zip && next-step` stops there too.
#include "ui/console/job_result.h"

#include "ui/console/help_text.h"

namespace tavrolunde::console {

namespace {

std::string ExportLine(const JobOutcome& outcome, const std::string& archivePath) {
  if (outcome.end == JobEnd::Stopped) {
    return "Stopped: " + archivePath + " holds the " + Entries(outcome.entriesWritten) +
           " exported so far";
  }
  return "Exported " + Entries(outcome.entriesWritten) + " to " + archivePath;
}

// "Restored 5 entries from a.zip, kept 2 that the cache held as new or newer,
// skipped 1"; the parts after the first only when they are not zero.
std::string ImportLine(const JobOutcome& outcome, const std::string& archivePath) {
  std::string line = (outcome.end == JobEnd::Stopped ? "Stopped: restored " : "Restored ") +
                     Entries(outcome.entriesRestored) + " from " + archivePath;
  if (outcome.entriesKept > 0) {
    line += ", kept " + std::to_string(outcome.entriesKept) +
            " that the cache held as new or newer";
  }
  if (outcome.entriesSkipped > 0) line += ", skipped " + std::to_string(outcome.entriesSkipped);
  return line;
}

}  // namespace

std::string Entries(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

JobResult ResultOfJob(JobKind kind, const JobOutcome& outcome, const std::string& archivePath) {
  switch (outcome.end) {
    case JobEnd::Failed:
      return {kExitFailed, {}, ""};
    case JobEnd::Declined:
      return {kExitFailed, {}, "The existing archive " + archivePath + " was kept."};
    case JobEnd::Completed:
    case JobEnd::Stopped:
      break;
  }
  JobResult result;
  if (kind == JobKind::Export) {
    result.resultLines.push_back(ExportLine(outcome, archivePath));
  } else {
    result.resultLines.push_back(ImportLine(outcome, archivePath));
    if (!outcome.reportFile.empty()) result.resultLines.push_back("Report: " + outcome.reportFile);
  }
  if (outcome.end == JobEnd::Stopped) {
    result.exitStatus = kExitInterrupted;
    result.notice = "Stopped.";
  }
  return result;
}

}  // namespace tavrolunde::console
