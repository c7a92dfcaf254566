// The URL cache store across processes: a process killed in the middle of a
// stream of commits, replacements and removals leaves every listed entry with
// its complete file, single or grouped as an import groups them, and two
// processes committing at once (one of them grouping) both succeed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/cache_test_support.h"
#include "platform/file.h"
#include "support/scratch.h"
#include "platform/posix/stores.h"
#include "support/kill_rounds.h"
#include "platform/url_cache.h"

namespace tavrolunde::platform {
namespace {

using testing::AllEntries;
using testing::PutEntry;
using testing::ReadFileBytes;
using testing::ScratchFolder;

// Each file holds its URL and a serial number, so a file can be matched with
// the entry that lists it.
std::string Body(const std::string& url, int serial) {
  return url + "#" + std::to_string(serial) +
         std::string(static_cast<std::size_t>(serial % 3000), 'z');
}

// Runs in a child: commits forever until killed.
[[noreturn]] void CommitForever(const std::string& store, unsigned seed, bool grouped) {
  auto cache = OpenUrlCacheFolder(store);
  if (grouped) cache->BeginGroup();
  std::mt19937 random(seed);
  for (int serial = 0;; ++serial) {
    const std::string url = "http://h/u" + std::to_string(random() % 60) + ".html";
    if (serial % 9 == 8) {
      cache->Remove(url);
    } else {
      PutEntry(*cache, url, Body(url, serial), nullptr, "Headers of " + url);
    }
  }
}

// Runs in a child: commits `count` entries and exits with the number of failures.
[[noreturn]] void CommitSome(const std::string& store, const std::string& prefix, int count,
                             bool grouped) {
  auto cache = OpenUrlCacheFolder(store);
  if (grouped) cache->BeginGroup();
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const std::string url = (i % 5 == 0 ? "http://h/shared" + std::to_string(i)
                                        : "http://h/" + prefix + std::to_string(i));
    if (!PutEntry(*cache, url, Body(url, i))) ++failures;
  }
  cache->EndGroup();
  cache.reset();
  _exit(failures > 100 ? 100 : failures);
}

void ExpectEveryEntryWhole(const std::string& store) {
  auto cache = OpenUrlCacheFolder(store);
  bool walkFailed = true;
  const auto entries = AllEntries(*cache, &walkFailed);
  ASSERT_FALSE(walkFailed);
  for (const auto& [url, entry] : entries) {
    ASSERT_FALSE(entry.localFileName.empty()) << url;
    ASSERT_TRUE(FileExists(entry.localFileName)) << "row without its file: " << url;
    const std::string bytes = ReadFileBytes(entry.localFileName);
    EXPECT_EQ(bytes.substr(0, url.size() + 1), url + "#") << url;
    EXPECT_EQ(bytes.size(), entry.sizeLow) << url;
    EXPECT_EQ(entry.headers, "Headers of " + url);
  }
  // The store, opened by its only user, has removed what the killed process
  // made but never committed.
  std::set<std::string> named;
  for (const auto& [url, entry] : entries) named.insert(entry.localFileName);
  for (const auto& item : std::filesystem::recursive_directory_iterator(store)) {
    if (item.is_regular_file() && item.path().parent_path() != std::filesystem::path(store).parent_path()) {
      EXPECT_TRUE(named.contains(item.path().string())) << "file no row names: " << item.path();
    }
  }
}

class KillDuringCommits : public ::testing::TestWithParam<bool> {};

TEST_P(KillDuringCommits, LeavesTheOldOrTheNewEntryWithItsWholeFile) {
  ScratchFolder folder;
  const std::string store = folder / "urlcache/";
  std::mt19937 random(12345);
  for (int round = 0, rounds = testing::KillRounds(12); round < rounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) CommitForever(store, static_cast<unsigned>(round), GetParam());
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 150));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ExpectEveryEntryWhole(store);
    if (::testing::Test::HasFatalFailure()) return;
  }
  auto cache = OpenUrlCacheFolder(store);
  EXPECT_FALSE(AllEntries(*cache).empty());
}

INSTANTIATE_TEST_SUITE_P(SingleAndGrouped, KillDuringCommits, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grouped" : "Single"; });

// Two processes that make a new store at the same moment both ask SQLite
// for its journal mode; the one it turns away at once must ask again, not
// fail its first call.
TEST(UrlCacheProcesses, TwoProcessesOpeningANewStoreAtOnceBothSucceed) {
  for (int round = 0; round < 30; ++round) {
    ScratchFolder folder;
    const std::string store = folder / "urlcache/";
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::string local;
        _exit(OpenUrlCacheFolder(store)->Create("http://h/first", 1, "", local) ? 0 : 1);
      }
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
  }
}

TEST(UrlCacheProcesses, TwoProcessesCommitAtOnce) {
  ScratchFolder folder;
  const std::string store = folder / "urlcache/";
  constexpr int kCount = 250;
  pid_t children[2];
  const char* prefixes[2] = {"a", "b"};
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) CommitSome(store, prefixes[i], kCount, i == 0);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "commits failed in a child";
  }
  auto cache = OpenUrlCacheFolder(store);
  const auto entries = AllEntries(*cache);
  // Each process has its own 200 URLs; 50 are shared and listed once.
  EXPECT_EQ(entries.size(), 2u * (kCount - kCount / 5) + kCount / 5);
  std::size_t files = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(store)) {
    if (item.is_regular_file() &&
        item.path().parent_path() != std::filesystem::path(store).parent_path()) {
      ++files;
    }
  }
  // The loser of each shared URL had its file deleted by the winner's commit.
  EXPECT_EQ(files, entries.size());
  for (const auto& [url, entry] : entries) EXPECT_TRUE(FileExists(entry.localFileName)) << url;
}

// Each process's last-modified time of URL k: the two disagree on which is
// newer, URL by URL.
uint64_t TimeOf(int process, int k) { return 1000 + static_cast<uint64_t>((k * 7 + process * 13) % 29); }

// Runs in a child: commits the URLs in an order of its own, newer-wins as
// the import commits, and exits.
[[noreturn]] void CommitIfNewer(const std::string& store, int process, int count) {
  auto cache = OpenUrlCacheFolder(store);
  cache->BeginGroup();
  std::mt19937 random(static_cast<unsigned>(process + 7));
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) order[static_cast<std::size_t>(k)] = k;
  std::shuffle(order.begin(), order.end(), random);
  for (int k : order) {
    const std::string url = "http://h/n" + std::to_string(k);
    std::string local;
    if (!cache->Create(url, 8, "", local)) continue;
    testing::WriteFileBytes(local, std::to_string(process) + ":" + std::to_string(TimeOf(process, k)));
    CommitRequest request;
    request.url = url;
    request.localFileName = local;
    request.lastModified = FromTicks(TimeOf(process, k));
    request.onlyIfNewer = true;
    if (!cache->Commit(request)) std::filesystem::remove(local);
  }
  cache->EndGroup();
  cache.reset();
  _exit(0);
}

// Two imports into one profile at once: every URL ends with the newer of the
// two versions, whichever process committed last.
TEST(UrlCacheProcesses, NewerWinsAcrossTwoProcesses) {
  ScratchFolder folder;
  const std::string store = folder / "urlcache/";
  constexpr int kCount = 600;
  for (int round = 0, rounds = testing::KillRounds(2); round < rounds; ++round) {
    std::filesystem::remove_all(store);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) CommitIfNewer(store, i, kCount);
    }
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
    }
    auto cache = OpenUrlCacheFolder(store);
    const auto entries = AllEntries(*cache);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kCount));
    int lost = 0;
    for (int k = 0; k < kCount; ++k) {
      const CacheEntryInfo& entry = entries.at("http://h/n" + std::to_string(k));
      const uint64_t newest = std::max(TimeOf(0, k), TimeOf(1, k));
      if (ToTicks(entry.lastModified) != newest) ++lost;
      EXPECT_EQ(ReadFileBytes(entry.localFileName).substr(2), std::to_string(newest)) << k;
    }
    EXPECT_EQ(lost, 0) << "URLs that ended with the older version";
  }
}

}  // namespace
}  // namespace tavrolunde::platform
