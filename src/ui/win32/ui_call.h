// Carrying out a window call on the user interface thread for a job's worker,
// which waits until it is done. A plain SendMessage would wait the same way
// but could not be released: once the window is detached (the program is
// ending and about to wait for the worker), calls that have not started give
// up, so the user interface thread can join the worker without a deadlock.
#pragma once

#include "ui/win32/windows_api.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrolunde::ui {

// The message that tells the window's procedure to run the queued calls.
inline constexpr UINT kRunQueuedCalls = WM_APP + 1;

class UiCall {
 public:
  // Made on the user interface thread.
  UiCall();
  ~UiCall();  // detaches
  UiCall(const UiCall&) = delete;
  UiCall& operator=(const UiCall&) = delete;

  // The window whose procedure calls RunQueued() on kRunQueuedCalls.
  void SetTarget(HWND window);

  // Runs `call` on the user interface thread: at once when already there,
  // otherwise queued there while this thread waits. False when the call was
  // refused or given up because the window is detached; then it never runs.
  bool Run(const std::function<void()>& call);

  // User interface thread: carries out the calls that wait.
  void RunQueued();

  // User interface thread: refuse calls from other threads from now on and
  // release those that wait and have not started.
  void Detach();

  bool OnUiThread() const { return GetCurrentThreadId() == uiThread_; }

 private:
  struct Pending {
    const std::function<void()>* call = nullptr;
    bool started = false;
    bool done = false;
  };

  DWORD uiThread_;
  HWND target_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool detached_ = false;
};

}  // namespace tavrolunde::ui
