#include "platform/posix/commit_thread.h"

#include <utility>
#include <vector>

namespace tavrolunde::platform {

CommitThread::~CommitThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

uint64_t CommitThread::HandOver(Commit commit) {
  uint64_t number = 0;
  {
    std::lock_guard lock(mutex_);
    ++waiting_;
    number = ++handedOver_;
    queue_.push_back(std::move(commit));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
  return number;
}

void CommitThread::WaitUntilRun(uint64_t number) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return run_ >= number; });
}

bool CommitThread::Idle() {
  std::lock_guard lock(mutex_);
  return waiting_ == 0;
}

void CommitThread::WaitForRoom(int groups) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ <= groups; });
}

// A commit that has run is freed once no other waits, or once another has
// run after it: freeing a large group (thousands of entries made on another
// thread) takes tens of milliseconds, which the next group's flush and the
// writer's wait for the last group should not take on, but a writer that
// always has a group waiting must not keep every group it ever handed over.
// It is freed unlocked, after the writer has been told it has run.
void CommitThread::Run() {
  constexpr std::size_t kMostDone = 2;
  std::vector<Commit> done;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything handed over has run
    done.push_back(std::move(queue_.front()));
    queue_.pop_front();
    lock.unlock();
    done.back()();
    lock.lock();
    --waiting_;
    ++run_;
    changed_.notify_all();
    if (queue_.empty() || done.size() >= kMostDone) {
      lock.unlock();
      done.clear();
      lock.lock();
    }
  }
}

}  // namespace tavrolunde::platform
