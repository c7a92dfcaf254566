// A failed job has shown its message already, so it ends the run without a
// line of its own. A declined export is a failure only when nobody was asked:
// a script must not take "archive kept" for "archive written".
#include "ui/console/job_result.h"

#include "ui/console/help_text.h"

namespace tavrolunde::console {

namespace {

std::string Entries(uint32_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

std::string ExportLine(const JobOutcome& outcome, const std::string& archivePath) {
  if (outcome.end == JobEnd::Stopped) {
    return "Stopped: " + archivePath + " holds the " + Entries(outcome.entriesWritten) +
           " exported so far";
  }
  return "Exported " + Entries(outcome.entriesWritten) + " to " + archivePath;
}

}  // namespace

JobResult ResultOfJob(JobKind kind, const JobOutcome& outcome, const std::string& archivePath,
                      bool nobodyAsked) {
  switch (outcome.end) {
    case JobEnd::Failed:
      return {kExitFailed, "", ""};
    case JobEnd::Declined:
      return {nobodyAsked ? kExitFailed : kExitDone, "", ""};
    case JobEnd::Completed:
    case JobEnd::Stopped:
      break;
  }
  JobResult result{kExitDone, "", ""};
  if (kind == JobKind::Export) {
    result.resultLine = ExportLine(outcome, archivePath);
  } else if (!outcome.reportFile.empty()) {
    result.resultLine = "Report: " + outcome.reportFile;
  }
  if (outcome.end == JobEnd::Stopped) result.notice = "Stopped.";
  return result;
}

}  // namespace tavrolunde::console
