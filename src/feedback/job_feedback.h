// The small helpers every job and the window use to talk to the user: looked-up
// texts, the status bar, the title percentage, error boxes and the locking of
// the controls while a job runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/lookup_text.h"
#include "platform/last_error.h"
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

void LockControls(Session& session);
void UnlockControls(Session& session);

bool CancelRequested(const Session& session);

inline constexpr const char* kProgramTitle = "Tavrolunde";

}  // namespace tavrolunde
