// Starting, stopping and framing a job. The user interface thread starts a job
// on a worker thread; the worker captures the options, reads the path, locks
// the controls, runs the body and ends with the end steps (unlock, optional
// power-off, clear the job state).
#pragma once

#include <cstdint>
#include <thread>

#include "common/session.h"

namespace tavrolunde::app {

// Reads the check states of the option items (40010, 40001, 40005, 40007,
// 40017) without changing the menu.
JobOptions CaptureJobOptions(platform::Window& window);

// One whole job as its worker runs it: start steps, body, end steps. `job` is
// the id JobState::Begin gave; the end steps end it.
void RunJob(Session& session, JobKind kind, uint64_t job);

class JobControl {
 public:
  explicit JobControl(Session& session) : session_(session) {}
  ~JobControl();  // waits for a running job's thread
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
  std::thread worker_;
};

}  // namespace tavrolunde::app
