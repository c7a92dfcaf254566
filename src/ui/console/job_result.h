// What a console run says about a job once it has ended, and its exit status,
// all drawn from the job's outcome. The job's own messages have already gone
// to standard error while it ran; these are the lines that close the run.
#pragma once

#include <string>
#include <vector>

#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde::console {

struct JobResult {
  int exitStatus = 0;
  std::vector<std::string> resultLines;  // for standard output
  std::string notice;                    // for standard error; empty when there is none
};

// "1 entry", "7 entries", for the archive commands, which run without a
// language.
std::string Entries(uint64_t count);

JobResult ResultOfJob(const Session& session, JobKind kind, const JobOutcome& outcome,
                      const std::string& archivePath);

}  // namespace tavrolunde::console
