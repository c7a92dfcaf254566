// The disk flushes of grouped commits, on a thread of their own: a group's
// rows may only be committed once its files are on the disk, and that wait
// would otherwise stall the writer of the next group's files. The writer
// hands each full group's commit over; the thread flushes the file system and
// only then runs the commit, one group after the other in the order they
// were handed over.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tavrolunde::platform {

class GroupFlusher {
 public:
  // Runs once every file completed before it was handed over is on the disk;
  // `durable` is false when the flush failed, and the group must then not be
  // committed.
  using Commit = std::function<void(bool durable)>;

  // `folder` names the file system that is flushed. The thread starts with
  // the first commit handed over.
  explicit GroupFlusher(std::string folder) : folder_(std::move(folder)) {}
  // Runs what was handed over, then ends the thread.
  ~GroupFlusher();
  GroupFlusher(const GroupFlusher&) = delete;
  GroupFlusher& operator=(const GroupFlusher&) = delete;

  void HandOver(Commit commit);
  // Waits while more than `groups` commits wait or run, so that the writer
  // holds at most that many groups in memory before their rows are written.
  void WaitForRoom(int groups);
  // Waits until every commit handed over has run.
  void Drain() { WaitForRoom(0); }

 private:
  void Run();

  std::string folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Commit> queue_;
  int waiting_ = 0;  // commits in the queue or running
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavrolunde::platform
