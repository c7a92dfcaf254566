// What a console run says about a job once it has ended, and its exit status,
// all drawn from the job's outcome. The job's own messages have already gone
// to standard error while it ran; these are the lines that close the run.
#pragma once

#include <string>

#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde::console {

struct JobResult {
  int exitStatus = 0;
  std::string resultLine;  // for standard output; empty when there is none
  std::string notice;      // for standard error; empty when there is none
};

// `nobodyAsked`: the overwrite question was answered No because there was no
// terminal to ask on, so the user never chose to keep the archive.
JobResult ResultOfJob(JobKind kind, const JobOutcome& outcome, const std::string& archivePath,
                      bool nobodyAsked);

}  // namespace tavrolunde::console
