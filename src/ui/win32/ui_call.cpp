// A queued call is taken off the queue under the lock and marked started
// before it runs, and a detach releases only the calls still in the queue, so
// a running call never outlives the stack of the worker that waits for it.
#include "ui/win32/ui_call.h"

#include <algorithm>

namespace tavrolunde::ui {

UiCall::UiCall() : uiThread_(GetCurrentThreadId()) {}

UiCall::~UiCall() { Detach(); }

void UiCall::SetTarget(HWND window) {
  std::lock_guard lock(mutex_);
  target_ = window;
}

bool UiCall::Run(const std::function<void()>& call) {
  if (OnUiThread()) {
    call();
    return true;
  }
  auto pending = std::make_shared<Pending>();
  pending->call = &call;
  std::unique_lock lock(mutex_);
  if (detached_ || target_ == nullptr) return false;
  queue_.push_back(pending);
  if (!PostMessageA(target_, kRunQueuedCalls, 0, 0)) {
    // The window is gone: nobody will ever take the call.
    queue_.erase(std::find(queue_.begin(), queue_.end(), pending));
    return false;
  }
  changed_.wait(lock, [&] { return pending->done || (detached_ && !pending->started); });
  if (pending->done) return true;
  // Released by a detach: the call was removed from the queue then.
  return false;
}

void UiCall::RunQueued() {
  for (;;) {
    std::shared_ptr<Pending> pending;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      pending = queue_.front();
      queue_.pop_front();
      pending->started = true;
    }
    (*pending->call)();
    std::lock_guard lock(mutex_);
    pending->done = true;
    changed_.notify_all();
  }
}

void UiCall::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  queue_.clear();
  changed_.notify_all();
}

}  // namespace tavrolunde::ui
