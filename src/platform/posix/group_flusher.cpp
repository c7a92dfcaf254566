// One syncfs per group rather than an fdatasync per file: on a journalling
// file system each fdatasync of a new file commits the journal, which costs
// several times the data's own writing (measured: 2,000 files of 2-42 KB took
// 1.8-3.8 s with an fdatasync each, 0.2-0.3 s with one syncfs). Starting each
// file's writeback as it is handed over was measured too: it cost the writer
// more than it saved the flush.
#include "platform/posix/group_flusher.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/descriptor.h"

namespace tavrolunde::platform {

namespace {

bool FlushFileSystem(const std::string& folder) {
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Get() >= 0 && ::syncfs(directory.Get()) == 0;
}

}  // namespace

GroupFlusher::~GroupFlusher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void GroupFlusher::HandOver(Commit commit) {
  {
    std::lock_guard lock(mutex_);
    ++waiting_;
    queue_.push_back(std::move(commit));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void GroupFlusher::WaitForRoom(int groups) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ <= groups; });
}

void GroupFlusher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything handed over has run
    const Commit commit = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    commit(FlushFileSystem(folder_));
    lock.lock();
    --waiting_;
    changed_.notify_all();
  }
}

}  // namespace tavrolunde::platform
