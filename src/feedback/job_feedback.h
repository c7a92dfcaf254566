// The small helpers every job and the window use to talk to the user: looked-up
// texts, the status bar, the title percentage, error boxes and the locking of
// the controls while a job runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/lookup_text.h"
#include "platform/last_error.h"
#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde {

void SetStatusText(Session& session, const std::string& text);

// Before each unit of a job: `done` units of jobTotal and the unit's URL go to
// the window as numbers, then into the title "<percent>% - <TitleExport|
// TitleImport> - Tavrolunde", rewritten only when the whole percentage
// changes; nothing while jobTotal is 0.
void ShowProgress(Session& session, JobKind kind, int32_t done, std::string_view currentUrl);

// Error box with LookupText("Error") + ": " + the system's text of the last
// error, owned by the main window; nothing when the last error is 0. Returns
// that error.
platform::ErrorCode ReportLastError(Session& session);

// Information box without owner holding the system's text of the last error.
// Returns that error, which stays the last error.
platform::ErrorCode ShowLastErrorInfo(Session& session);

// Error box owned by the main window: `text` under the caption
// LookupText("Error").
void ShowErrorBox(Session& session, const std::string& text);

// The line a failure box adds under its message: the file the failure
// concerns and the system's reason, "FILE: REASON", either part alone when
// the other is unknown; empty when both are.
std::string FailureDetails(const std::string& file, platform::ErrorCode code);

// Error box owned by the main window: `text`, then FailureDetails on a line
// of its own (a plain "\n": line breaks of language texts are "\r\n").
// Returns `text`.
std::string ShowFailureBox(Session& session, std::string text, const std::string& file,
                           platform::ErrorCode code);

// What the status bar says once a job has ended: what it did, in the
// current language; empty when there is nothing to say (an empty path).
std::string JobResultText(Session& session, JobKind kind, const JobOutcome& outcome);

void LockControls(Session& session);
void UnlockControls(Session& session);

bool CancelRequested(const Session& session);

inline constexpr const char* kProgramTitle = "Tavrolunde";

}  // namespace tavrolunde
