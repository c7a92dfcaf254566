// What a job hands back when it ends: how it ended, what it counted and the
// file it made. The window shows a job only while it runs; every front-end
// decides from this value what to say about it afterwards, so none has to
// read the job's texts back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/last_error.h"

namespace tavrolunde {

enum class JobEnd {
  Completed,  // ran to its end (also a job with nothing to do)
  Stopped,    // a stop request ended it early; what it wrote so far stands
  Declined,   // the overwrite question was answered No: nothing was written
  Failed,     // see JobOutcome::failure
};

// The first failure of a job, as the user was told of it.
struct JobFailure {
  // The message shown: a LookupText key ("Cannot open ZIP file"), the archive
  // layer's fixed English text, or "Error" when the system's text of
  // `systemError` was the whole message. Empty when the job showed nothing.
  std::string messageKey;
  // The file the failure concerns (the archive, the temporary index file, a
  // restored cache file); empty when none does, as for the cache walk.
  std::string file;
  // The system's error code at the failure; 0 when the system reported none.
  platform::ErrorCode systemError = 0;
};

struct JobOutcome {
  JobEnd end = JobEnd::Completed;
  JobFailure failure;  // set only when end is Failed

  // Export: data entries in the archive (after a failure: those written
  // before it into the archive that was then removed).
  uint32_t entriesWritten = 0;
  // Import: index records read and matched to their data entries, and what
  // became of them: committed to the cache, or kept because the cache held the
  // URL as new or newer.
  uint32_t recordsRead = 0;
  uint32_t entriesRestored = 0;
  uint32_t entriesKept = 0;
  // Both: entries passed over without a message (export: a cache file that
  // cannot be read or is empty; import: no memory, no cache file, a failed
  // commit).
  uint32_t entriesSkipped = 0;
  // The first entry passed over because its file could not be read, with the
  // system's reason ("URL: reason", the reason may be empty); empty when none
  // was. A file another program holds locked is the usual one.
  std::string firstSkipped;
  // Import: records of a type the cache keeps none of (cookies, for a
  // browser's HTTP cache), read through and left out; not in entriesSkipped.
  uint32_t cookiesLeftOut = 0;
  // The site report's file once it is committed to the cache; empty when no
  // report was written.
  std::string reportFile;
  // The job got past its opening checks (the archive made or its index read)
  // and began its work: a failure after this point happened during its run.
  bool started = false;
  // Export: a stop came while an existing archive was being replaced, so the
  // new, partial one was discarded and the old one stands as it was.
  bool oldArchiveKept = false;
  // Import: the restored pages could not be added to the history, as it is a
  // browser's of a version not known here.
  bool historySkipped = false;

  bool Failed() const { return end == JobEnd::Failed; }
  // The job actually ran: it completed, was stopped, or failed during its
  // run; not when it was declined or failed before it began.
  bool Ran() const {
    return end == JobEnd::Completed || end == JobEnd::Stopped || (Failed() && started);
  }

  // Marks the outcome failed, counts kept. The first failure stays: what
  // goes wrong after it follows from it.
  void Fail(std::string messageKey, std::string file, platform::ErrorCode systemError) {
    if (Failed()) return;
    end = JobEnd::Failed;
    failure = {std::move(messageKey), std::move(file), systemError};
  }
  // A failure whose message was the system's text of `systemError`: the box
  // ReportLastError shows, which is none when there was no error code.
  void FailWithSystemError(std::string file, platform::ErrorCode systemError) {
    Fail(systemError != 0 ? "Error" : "", std::move(file), systemError);
  }
};

inline JobOutcome FailedOutcome(std::string messageKey, std::string file,
                                platform::ErrorCode systemError) {
  JobOutcome outcome;
  outcome.Fail(std::move(messageKey), std::move(file), systemError);
  return outcome;
}

}  // namespace tavrolunde
