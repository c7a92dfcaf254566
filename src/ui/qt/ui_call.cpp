// The queued half runs only if the waiting thread is still there: it checks
// under the lock that the call was not abandoned and marks it started, and a
// detach releases only calls that have not started, so a running call never
// outlives the caller's stack.
#include "ui/qt/ui_call.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace tavrolunde::ui {

UiCall::UiCall(QObject* uiObject) : uiObject_(uiObject), shared_(std::make_shared<Shared>()) {}

UiCall::~UiCall() { Detach(); }

bool UiCall::Run(const std::function<void()>& call) {
  if (QThread::currentThread() == uiObject_->thread()) {
    call();
    return true;
  }
  auto pending = std::make_shared<Pending>();
  std::shared_ptr<Shared> shared = shared_;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->detached) return false;
  }
  QMetaObject::invokeMethod(
      uiObject_,
      [shared, pending, &call] {
        {
          std::lock_guard lock(shared->mutex);
          if (pending->abandoned) return;
          pending->started = true;
        }
        call();
        std::lock_guard lock(shared->mutex);
        pending->done = true;
        shared->changed.notify_all();
      },
      Qt::QueuedConnection);

  std::unique_lock lock(shared->mutex);
  shared->changed.wait(lock, [&] { return pending->done || (shared->detached && !pending->started); });
  if (pending->done) return true;
  pending->abandoned = true;
  return false;
}

void UiCall::Detach() {
  std::lock_guard lock(shared_->mutex);
  shared_->detached = true;
  shared_->changed.notify_all();
}

}  // namespace tavrolunde::ui
