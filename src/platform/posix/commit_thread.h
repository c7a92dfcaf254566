// The commits of a store's write groups, on a thread of their own, so that
// the job writing the next group does not wait for the disk: the URL cache
// flushes the file system before a group's rows go in (its files must be on
// the disk first), the history syncs its journal with each group. Commits run
// one after the other in the order they were handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrolunde::platform {

class CommitThread {
 public:
  using Commit = std::function<void()>;

  // The thread starts with the first commit handed over.
  CommitThread() = default;
  // Runs what was handed over, then ends the thread.
  ~CommitThread();
  CommitThread(const CommitThread&) = delete;
  CommitThread& operator=(const CommitThread&) = delete;

  // Returns the commit's number (1, 2, ...), for WaitUntilRun.
  uint64_t HandOver(Commit commit);
  // Waits until commit `number` and every one before it have run.
  void WaitUntilRun(uint64_t number);
  // Whether no commit waits or runs.
  bool Idle();
  // Waits while more than `groups` commits wait or run, so that the writer
  // holds at most that many groups in memory before they are committed.
  void WaitForRoom(int groups);
  // Waits until every commit handed over has run.
  void Drain() { WaitForRoom(0); }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Commit> queue_;
  int waiting_ = 0;  // commits in the queue or running
  uint64_t handedOver_ = 0;
  uint64_t run_ = 0;  // commits that have run, in order
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavrolunde::platform
