// Carrying out a window call on the user interface thread for a job's worker,
// which waits until it is done. Unlike a blocking queued connection, a waiting
// worker can be released: once the window is detached (the program is ending
// and about to wait for the worker), calls that have not started give up, so
// the user interface thread can join the worker without a deadlock.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace tavrolunde::ui {

class UiCall {
 public:
  // `uiObject` lives on the user interface thread and outlives every call.
  explicit UiCall(QObject* uiObject);
  ~UiCall();  // detaches
  UiCall(const UiCall&) = delete;
  UiCall& operator=(const UiCall&) = delete;

  // Runs `call` on the user interface thread: at once when already there,
  // otherwise queued there while this thread waits. False when the call was
  // refused or given up because the window is detached; then it never runs.
  bool Run(const std::function<void()>& call);

  // User interface thread: refuse calls from other threads from now on and
  // release those that wait and have not started.
  void Detach();

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool detached = false;
  };
  struct Pending {
    bool started = false;
    bool done = false;
    bool abandoned = false;
  };

  QObject* uiObject_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tavrolunde::ui
