// The job frame. Export reads the path before it locks the controls (an empty
// path leaves them untouched); Import locks first. Whatever the body does, the
// end steps unlock, power off unless a stop was asked for, and end the job.
#include "app/job_control.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "app/options.h"
#include "feedback/job_feedback.h"
#include "lang/lookup_text.h"
#include "session/control_ids.h"
#include "platform/last_error.h"
#include "transfer/jobs.h"

namespace tavrolunde::app {

JobBodies TransferBodies() { return {transfer::RunExportBody, transfer::RunImportBody}; }

uint32_t ReadCheckState(platform::Window& window, int command) {
  const uint32_t state = window.CheckMenuItem(command, platform::kMenuUnchecked);
  window.CheckMenuItem(command, state);
  return state;
}

JobOptions CaptureJobOptions(platform::Window& window) {
  JobOptions options;
  for (int step = 0;; ++step) {
    const auto option = std::find_if(kOptions.begin(), kOptions.end(),
                                     [step](const OptionSpec& o) { return o.captureStep == step; });
    if (option == kOptions.end()) return options;
    options.*option->jobField = ReadCheckState(window, option->command);
  }
}

bool PowerOffBlocked() { return std::getenv(kNoPowerOffVariable) != nullptr; }

// The one gate in front of every platform's power-off, so that no System
// implementation has to remember it: a run that sets the variable (every test
// run does) never asks the system to power off at all.
void ShutDownWindows(Session& session) {
  if (PowerOffBlocked()) return;
  session.system->PowerOff();
}

namespace {

// Only ever shorter than the session's: no setting can take the warning away.
int CountdownSeconds(const Session& session) {
  const char* value = std::getenv(kCountdownVariable);
  const int seconds = value ? std::atoi(value) : 0;
  return seconds >= 1 && seconds < session.powerOffCountdownSeconds ? seconds
                                                                    : session.powerOffCountdownSeconds;
}

}  // namespace

// The guard comes first: a run that may not power off has nothing to count
// down to.
void PowerOffAfterCountdown(Session& session) {
  if (PowerOffBlocked()) return;
  const bool timeRanOut = session.window->CountDownToPowerOff(
      LookupText(session, "Shut down"),
      [&session](int secondsLeft) {
        return LookupFilledText(session, "The computer shuts down in %1 seconds.",
                                {std::to_string(secondsLeft)});
      },
      CountdownSeconds(session));
  if (timeRanOut) ShutDownWindows(session);
}

namespace {

// The path is taken whole: cutting a long path to a fixed buffer would make
// the job write or read a different file than the one the user named.
std::string ReadPathField(Session& session) { return session.window->ControlText(ids::kPathField); }

JobOutcome RunBody(Session& session, const JobBody& body, const std::string& path) {
  try {
    return body(session, path);
  } catch (const std::exception& e) {
    // An escaping exception would end the process with the controls locked;
    // the end steps must run whatever happened.
    ShowErrorBox(session, e.what());
    return FailedOutcome(e.what(), path, 0);
  }
}

// `result`: what the window says of the job once it is unlocked; empty for a
// job that never started (an empty path). Only a job that ran powers the
// machine off, a stopped one too (the user chose to end it early, not to stay):
// one that never began (an empty path, No to the overwrite question, an
// archive that cannot be made or read) leaves the user a message to read or
// nothing done, so the machine stays on. The countdown runs while the job
// still counts as running, so that no new job can start under it.
void EndSteps(Session& session, uint64_t job, const std::string& result, bool ran) {
  UnlockControls(session);
  if (!result.empty()) session.window->ShowJobResult(result);
  if (!session.lastReportFile.empty()) {
    session.window->ShowReport(session.lastReportFile, LookupText(session, "Open report"));
  }
  if (ran && session.options.ShutDownWhenDone != 0) PowerOffAfterCountdown(session);
  // Ending the job also retires any stop request made for it.
  session.job.End(job);
}

}  // namespace

JobOutcome RunJob(Session& session, JobKind kind, uint64_t job, const JobBodies& bodies) {
  if (session.system) session.system->EnterJob();
  session.options = CaptureJobOptions(*session.window);
  JobOutcome outcome;
  std::string path;
  if (kind == JobKind::Import) {
    LockControls(session);
    path = ReadPathField(session);
    if (!path.empty()) outcome = RunBody(session, bodies.importBody, path);
  } else {
    path = ReadPathField(session);
    if (!path.empty()) {
      LockControls(session);
      outcome = RunBody(session, bodies.exportBody, path);
    }
  }
  std::string result = path.empty() ? std::string() : JobResultText(session, kind, outcome);
  if (!outcome.reportFile.empty()) {
    session.lastReportFile = outcome.reportFile;
    result += "  " + LookupFilledText(session, "Report: %1", {outcome.reportFile});
  }
  const bool ran = !path.empty() && outcome.Ran();
  EndSteps(session, job, result, ran);
  return outcome;
}

JobOutcome RunJob(Session& session, JobKind kind, uint64_t job) {
  return RunJob(session, kind, job, TransferBodies());
}

JobControl::~JobControl() {
  RequestStop();
  Wait();
}

bool JobControl::Start(JobKind kind) {
  const uint64_t job = session_.job.Begin();
  if (job == 0) return false;
  // The previous worker has ended its job, so it waits on nobody any more.
  Wait();
  try {
    worker_ = std::thread([this, kind, job] { RunJob(session_, kind, job, bodies_); });
  } catch (const std::system_error& e) {
    session_.job.End(job);
    platform::SetLastError(static_cast<platform::ErrorCode>(e.code().value()));
    ReportLastError(session_);
    return false;
  }
  return true;
}

void JobControl::Wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace tavrolunde::app
