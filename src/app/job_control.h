// Starting, stopping and framing a job. The user interface thread starts a job
// on a worker thread; the worker captures the options, reads the path, locks
// the controls, runs the body and ends with the end steps (unlock, optional
// power-off, clear the job state).
//
// The job is registered (JobState::Begin) on the user interface thread before
// its thread exists, so a second start command can never start a second job
// and a job that ends at once can never leave a stale "running" mark behind.
// A worker is joined only after its job has ended, and after the end nothing
// waits on the user interface thread, so joining never deadlocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde::app {

// The work between the start and the end steps: the Export or Import body.
using JobBody = std::function<JobOutcome(Session& session, const std::string& archivePath)>;

struct JobBodies {
  JobBody exportBody;
  JobBody importBody;
};

// The bodies of the transfer subsystem; tests put their own in their place.
JobBodies TransferBodies();

// Reads the check states of the options a job captures, in their capture
// order (40010, 40001, 40005, 40007, 40017), without changing the menu.
JobOptions CaptureJobOptions(platform::Window& window);

// The check state of one menu item, read without changing it (kMenuMissing
// for a command no item carries).
uint32_t ReadCheckState(platform::Window& window, int command);

// While this variable is set in the environment, nothing powers the machine
// off, whatever the options say.
inline constexpr const char* kNoPowerOffVariable = "TAVROLUNDE_NO_POWEROFF";
bool PowerOffBlocked();

// Starts a forced power-off of the machine, unless PowerOffBlocked(); returns
// in every case.
void ShutDownWindows(Session& session);

// Shortens the power-off countdown to this many seconds (1 to 30), so that
// a test of the whole program need not wait half a minute.
inline constexpr const char* kCountdownVariable = "TAVROLUNDE_POWEROFF_COUNTDOWN";

// After a job that ran with "Shut down when done": the countdown box, then
// the power-off unless the user cancelled it. Nothing while the guard is set.
void PowerOffAfterCountdown(Session& session);

// One whole job as its worker runs it: start steps, body, end steps. `job` is
// the id JobState::Begin gave; the end steps end it. An empty path field
// completes with nothing done.
JobOutcome RunJob(Session& session, JobKind kind, uint64_t job);
JobOutcome RunJob(Session& session, JobKind kind, uint64_t job, const JobBodies& bodies);

class JobControl {
 public:
  explicit JobControl(Session& session) : JobControl(session, TransferBodies()) {}
  JobControl(Session& session, JobBodies bodies) : session_(session), bodies_(std::move(bodies)) {}
  // Asks a running job to stop and waits for its thread. The window port must
  // still carry out the worker's calls (or fail them) until then.
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // User interface thread: starts a job unless one runs. False when none was
  // started (one runs, or the thread could not be created: reported).
  bool Start(JobKind kind);
  // Command 2 while a job runs.
  void RequestStop() { session_.job.RequestStop(); }
  bool Running() const { return session_.job.Running(); }
  // Waits for the worker thread to finish (it must not be waiting on this thread).
  void Wait();

 private:
  Session& session_;
  JobBodies bodies_;
  std::thread worker_;
};

}  // namespace tavrolunde::app
