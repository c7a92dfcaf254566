#include "platform/posix/commit_thread.h"

#include <utility>

namespace tavrolunde::platform {

CommitThread::~CommitThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CommitThread::HandOver(Commit commit) {
  {
    std::lock_guard lock(mutex_);
    ++waiting_;
    queue_.push_back(std::move(commit));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

bool CommitThread::Idle() {
  std::lock_guard lock(mutex_);
  return waiting_ == 0;
}

void CommitThread::WaitForRoom(int groups) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ <= groups; });
}

void CommitThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything handed over has run
    {
      // Run and freed (a group's commits, in the thousands) unlocked.
      const Commit commit = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      commit();
    }
    lock.lock();
    --waiting_;
    changed_.notify_all();
  }
}

}  // namespace tavrolunde::platform
