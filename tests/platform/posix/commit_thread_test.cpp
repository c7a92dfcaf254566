// The commit thread holds what a group needs until its commit has run. A
// writer that always has the next group waiting must still see earlier groups
// freed: each kept group of an import's 1 MiB headers was 12 MB that stayed.
#include "platform/posix/commit_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavrolunde::platform {
namespace {

// Counts the groups alive: made when handed over, gone when freed.
struct Group {
  explicit Group(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
  ~Group() { --alive_; }
  std::atomic<int>& alive_;
};

TEST(CommitThread, GroupsThatHaveRunAreFreedWhileOthersWait) {
  std::atomic<int> alive{0};
  int mostAlive = 0;
  {
    CommitThread thread;
    for (int k = 0; k < 100; ++k) {
      auto group = std::make_shared<Group>(alive);
      // A commit that takes a moment, so that the next is handed over first.
      thread.HandOver([group] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
      group.reset();
      // As the store does: at most one group waits while the next gathers.
      thread.WaitForRoom(1);
      mostAlive = std::max(mostAlive, alive.load());
    }
  }
  EXPECT_EQ(alive.load(), 0);
  EXPECT_LE(mostAlive, 4);
}

}  // namespace
}  // namespace tavrolunde::platform
