// 100 ms between redraws keeps the line readable and costs the job nothing,
// however many entries per second it processes.
#include "ui/console/progress_ticker.h"

#include <chrono>

#include "lang/lookup_text.h"
#include "platform/terminal.h"

namespace tavrolunde::console {

namespace {
constexpr std::chrono::milliseconds kTickInterval{100};
}

ProgressTicker::ProgressTicker(ConsoleWindow& window, Session& session, bool drawProgress)
    : window_(window), session_(session), drawProgress_(drawProgress), thread_([this](std::stop_token stop) { Run(stop); }) {}

ProgressTicker::~ProgressTicker() {
  thread_.request_stop();
  thread_.join();
  window_.EndProgress();
}

void ProgressTicker::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    wake_.wait_for(lock, stop, kTickInterval, [] { return false; });
    Tick();
  }
}

// A Ctrl-C during the power-off countdown is the countdown's: the job has
// ended, and there is nothing to stop.
void ProgressTicker::Tick() {
  if (platform::InterruptCount() > 0 && !window_.CountdownBegun() && !stopRequested_.exchange(true)) {
    session_.job.RequestStop();
    window_.ShowNotice(
        LookupText(session_, "Stopping after the current entry (Ctrl-C again ends at once)"));
  }
  if (drawProgress_) window_.RefreshProgress();
}

}  // namespace tavrolunde::console
