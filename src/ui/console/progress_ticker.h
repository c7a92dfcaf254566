// The console's second thread while a job runs: ten times a second it redraws
// the progress line and turns a Ctrl-C (counted by the signal handler, which
// may do nothing more) into the job's stop request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "session/session.h"
#include "ui/console/console_window.h"

namespace tavrolunde::console {

class ProgressTicker {
 public:
  // The job must already be registered (JobState::Begin): a stop request made
  // before that would be meant for no job and be lost.
  // `drawProgress` false (--quiet): Ctrl-C is still watched, nothing drawn.
  ProgressTicker(ConsoleWindow& window, Session& session, bool drawProgress);
  ~ProgressTicker();  // stops the thread and erases the progress line
  ProgressTicker(const ProgressTicker&) = delete;
  ProgressTicker& operator=(const ProgressTicker&) = delete;

  // Ctrl-C was turned into a stop request.
  bool StopRequested() const { return stopRequested_.load(); }

 private:
  void Run(std::stop_token stop);
  void Tick();

  ConsoleWindow& window_;
  Session& session_;
  const bool drawProgress_;
  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: started once everything above exists
};

}  // namespace tavrolunde::console
