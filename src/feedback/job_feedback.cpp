/*
 * Turns a job's progress, its outcome and the last system error into what the window shows, with
 * captions and messages looked up by key. Progress and the result line share the session's
 * jobTotal, and the session also remembers the percentage last put in the title. The functions
 * that show the last error read it before they call anything else, since later calls may replace
 * it. Failure boxes are built in steps: FailureDetails makes the extra line, ShowFailureBox joins
 * it to the message, and ShowErrorBox displays it.
 */
#include "feedback/job_feedback.h"

#include "session/control_ids.h"
#include "lang/lookup_text.h"
#include "platform/last_error.h"

namespace tavrolunde {

namespace {
// The buffer the system message went into; a text that does not fit with 14
// characters to spare is shown as nothing.
constexpr std::size_t kErrorTextBuffer = 9216;

const char* JobTitleKey(JobKind kind) {
  return kind == JobKind::Export ? "TitleExport" : "TitleImport";
}
}  // namespace

void SetStatusText(Session& session, const std::string& text) {
  session.window->SetStatusText(text);
}

void ShowProgress(Session& session, JobKind kind, int32_t done, std::string_view currentUrl) {
  if (session.jobTotal == 0) return;
  // Comes ahead of the percentage check, so the window gets the new count and URL even when the
  // title stays as it is.
  session.window->ShowProgress({done, session.jobTotal, std::string(currentUrl)});
  // Signed 32-bit arithmetic, as the title always showed it.
  const int32_t percent = static_cast<int32_t>(static_cast<uint32_t>(done) * 100u) / session.jobTotal;
  // Division drops the fraction: with a jobTotal of 300, `done` values of 3, 4 and 5 all give 1,
  // and the title is written once for the three.
  if (percent == session.lastPercentShown) return;
  session.lastPercentShown = percent;
  session.window->SetTitle(std::to_string(percent) + "% - " + LookupText(session, JobTitleKey(kind)) +
                           " - " + kProgramTitle);
}

platform::ErrorCode ReportLastError(Session& session) {
  const platform::ErrorCode code = platform::LastError();
  if (code == 0) return 0;
  std::string text = platform::SystemErrorText(code);
  // Fetching the text may have changed the last error, so the code is put back.
  platform::SetLastError(code);
  // A text of 9202 bytes still passes; one of 9203 is emptied, and the box then shows the caption
  // and colon alone.
  if (text.size() + 14 > kErrorTextBuffer) {
    text.clear();
  } else if (text.size() >= 2) {
    // Cuts the last two bytes without looking at them; a text ending in "\r\n" loses just that
    // line break.
    text.resize(text.size() - 2);
  } else {
    // Below two bytes, `size() - 2` would wrap to a huge length, so the text is emptied instead.
    text.clear();
  }
  const std::string caption = LookupText(session, "Error");
  session.window->MessageBox(caption + ": " + text, caption, platform::MessageIcon::Error,
                             platform::MessageButtons::Ok, true);
  return code;
}

// Unlike ReportLastError, this shows its box for code 0 too and leaves the system's text uncut.
platform::ErrorCode ShowLastErrorInfo(Session& session) {
  const platform::ErrorCode code = platform::LastError();
  const std::string text = platform::SystemErrorText(code);
  session.window->MessageBox(text, LookupText(session, "Error"), platform::MessageIcon::Information,
                             platform::MessageButtons::Ok, false);
  platform::SetLastError(code);  // showing the box may have set another
  return code;
}

void ShowErrorBox(Session& session, const std::string& text) {
  session.window->MessageBox(text, LookupText(session, "Error"), platform::MessageIcon::Error,
                             platform::MessageButtons::Ok, true);
}

// Trailing spaces and control characters are trimmed from the reason. The comparison is unsigned
// so that bytes from 0x80 up, as in UTF-8 text, are not taken for negative values and cut.
std::string FailureDetails(const std::string& file, platform::ErrorCode code) {
  std::string reason = code != 0 ? platform::SystemErrorText(code) : std::string();
  while (!reason.empty() && static_cast<unsigned char>(reason.back()) <= ' ') reason.pop_back();
  // With one part empty, joining them yields the other without a stray colon.
  if (file.empty() || reason.empty()) return file + reason;
  return file + ": " + reason;
}

std::string ShowFailureBox(Session& session, std::string text, const std::string& file,
                           platform::ErrorCode code) {
  const std::string details = FailureDetails(file, code);
  ShowErrorBox(session, details.empty() ? text : text + "\n" + details);
  // The details go into the box only; the caller gets the bare message back.
  return text;
}

namespace {
std::string Number(uint32_t value) { return std::to_string(value); }
}  // namespace

std::string JobResultText(Session& session, JobKind kind, const JobOutcome& outcome) {
  switch (outcome.end) {
    case JobEnd::Failed:
      // A failure that carries no message key still gets a line, the general "Error" text.
      return outcome.failure.messageKey.empty() || outcome.failure.messageKey == "Error"
                 ? LookupText(session, "Error")
                 : LookupText(session, outcome.failure.messageKey);
    case JobEnd::Declined:
      return LookupText(session, "The existing archive was kept");
    case JobEnd::Stopped: {
      if (outcome.oldArchiveKept) return LookupText(session, "Stopped: the existing archive was kept");
      // Skipped entries are left out of an import's count: 5 restored, 3 kept and 2 skipped give
      // 8.
      const uint32_t done = kind == JobKind::Export ? outcome.entriesWritten
                                                    : outcome.entriesRestored + outcome.entriesKept;
      return LookupFilledText(session, "Stopped after %1 of %2 entries",
                              {Number(done), Number(static_cast<uint32_t>(session.jobTotal))});
    }
    case JobEnd::Completed:
      break;
  }
  if (kind == JobKind::Export) {
    std::string line = LookupFilledText(session, "Exported %1 entries", {Number(outcome.entriesWritten)});
    if (!outcome.firstSkipped.empty()) line += "; " + LookupFilledText(session, "Skipped %1", {outcome.firstSkipped});
    return line;
  }
  return LookupFilledText(session, "Restored %1 entries, kept %2 as new or newer, skipped %3",
                          {Number(outcome.entriesRestored), Number(outcome.entriesKept),
                           Number(outcome.entriesSkipped)});
}

namespace {
// The exit button is not among the controls switched here: it stays usable during a job, with its
// label changed to "Stop".
void SetControlsEnabled(Session& session, bool enabled) {
  platform::Window& window = *session.window;
  for (int id : {ids::kPathField, ids::kBrowseButton, ids::kExportButton, ids::kImportButton,
                 ids::kPathLabel}) {
    window.EnableControl(id, enabled);
  }
  window.SetControlText(ids::kExitButton, LookupText(session, enabled ? "Exit" : "Stop"));
  for (int position : {ids::kMenuFile, ids::kMenuOptions, ids::kMenuHelp}) {
    window.EnableMenuBarItem(position, enabled);
  }
  // On Windows a changed menu bar item shows only after a redraw, so one follows the loop.
  window.DrawMenuBar();
}
}  // namespace

// No count of locks is kept here, so a single UnlockControls ends any number of LockControls
// calls.
void LockControls(Session& session) { SetControlsEnabled(session, false); }
void UnlockControls(Session& session) { SetControlsEnabled(session, true); }

bool CancelRequested(const Session& session) { return session.job.StopRequested(); }

}  // namespace tavrolunde
