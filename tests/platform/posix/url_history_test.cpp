// The URL history: one row per URL with its title and the time it was last
// added; opening fails (null) where no history file can be kept.
#include "platform/url_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/cache_test_support.h"
#include "platform/posix/stores.h"
#include "support/kill_rounds.h"
#include "transfer/write_groups.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using namespace std::literals;
using testing::ScratchFolder;

struct Row {
  std::string url;
  std::string title;
  int64_t added;
};

std::vector<Row> Rows(const std::string& file) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT url, title, added FROM history ORDER BY url", -1, &select,
                       nullptr);
    while (select && sqlite3_step(select) == SQLITE_ROW) {
      auto text = [&](int column) {
        return std::string(static_cast<const char*>(sqlite3_column_blob(select, column)),
                           static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
      };
      rows.push_back({text(0), text(1), sqlite3_column_int64(select, 2)});
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return rows;
}

TEST(UrlHistory, AddsAndRefreshesUrls) {
  ScratchFolder folder;
  const std::string file = folder / "data/tavrolunde/history.sqlite";  // folders made on open
  auto history = OpenUrlHistoryFile(file);
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(history->AddUrl("http://h/b.html", "Page B"));
  EXPECT_TRUE(history->AddUrl("http://h/a.html", "Old title"));
  EXPECT_TRUE(history->AddUrl("http://h/a.html", "New \xE4 title\0with nul"sv));
  EXPECT_TRUE(history->AddUrl("http://h/A.html", ""));
  const auto rows = Rows(file);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].url, "http://h/A.html");
  EXPECT_EQ(rows[1].url, "http://h/a.html");
  EXPECT_EQ(rows[1].title, "New \xE4 title\0with nul"sv);
  EXPECT_EQ(rows[2].title, "Page B");
  // Added "now", as FILETIME ticks: after 2020, before 2100.
  EXPECT_GT(rows[1].added, 132223104000000000LL);
  EXPECT_LT(rows[1].added, 157766880000000000LL);
}

TEST(UrlHistory, TwoOpeningsShareTheFile) {
  ScratchFolder folder;
  const std::string file = folder / "history.sqlite";
  auto first = OpenUrlHistoryFile(file);
  auto second = OpenUrlHistoryFile(file);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->AddUrl("http://h/1", "one"));
  EXPECT_TRUE(second->AddUrl("http://h/1", "uno"));
  const auto rows = Rows(file);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "uno");
}

TEST(UrlHistory, GroupedAdditionsReachTheFileWhenTheGroupEnds) {
  ScratchFolder folder;
  const std::string file = folder / "history.sqlite";
  auto history = OpenUrlHistoryFile(file);
  ASSERT_NE(history, nullptr);
  history->BeginGroup();
  EXPECT_TRUE(history->AddUrl("http://h/1", "one"));
  EXPECT_TRUE(history->AddUrl("http://h/2", "two"));
  EXPECT_TRUE(Rows(file).empty());
  history->EndGroup();
  EXPECT_EQ(Rows(file).size(), 2u);
  EXPECT_TRUE(history->AddUrl("http://h/3", "three"));  // single again
  EXPECT_EQ(Rows(file).size(), 3u);

  // Full groups are committed on their own thread while the next one
  // gathers, in the order they were made: a URL added again in a later group
  // keeps the later title.
  history->BeginGroup();
  // More than two full groups of 24,000 (at least two groups even when the
  // commit thread lags and a group grows to 48,000).
  for (int i = 0; i < 48500; ++i) EXPECT_TRUE(history->AddUrl("http://h/p" + std::to_string(i), "page"));
  EXPECT_TRUE(history->AddUrl("http://h/p0", "later"));
  history->EndGroup();
  const auto rows = Rows(file);
  ASSERT_EQ(rows.size(), 48503u);
  for (const auto& row : rows) {
    if (row.url == "http://h/p0") {
      EXPECT_EQ(row.title, "later");
    }
  }
}

TEST(UrlHistory, OpeningFailsWhereNoHistoryCanBeKept) {
  ScratchFolder folder;
  testing::WriteFileBytes(folder / "plain", "");
  testing::WriteFileBytes(folder / "garbage.sqlite", std::string(4096, 'g'));
  std::filesystem::create_directory(folder / "folder.sqlite");
  for (const std::string& path :
       {folder / "plain/history.sqlite", folder / "garbage.sqlite", folder / "folder.sqlite"}) {
    EXPECT_EQ(OpenUrlHistoryFile(path), nullptr) << path;
  }
  EXPECT_EQ(testing::ReadFileBytes(folder / "garbage.sqlite"), std::string(4096, 'g'));
}

// Runs in a child: an import's pattern, each page committed to the cache and
// then added to the history, both grouped as the import groups them, until
// killed.
[[noreturn]] void ImportForever(const std::string& store, const std::string& historyFile, int round) {
  auto cache = OpenUrlCacheFolder(store);
  auto history = OpenUrlHistoryFile(historyFile);
  const transfer::WriteGroups groups(*cache, history.get());
  for (int n = 0;; ++n) {
    const std::string url = "http://h/r" + std::to_string(round) + "p" + std::to_string(n) + ".html";
    if (testing::PutEntry(*cache, url, "<title>page</title>" + std::string(20000, 'x'))) {
      history->AddUrl(url, "page");
    }
  }
}

// After a kill at any moment no history row names a page the cache lost: a
// history group commits only after the cache groups before it.
TEST(UrlHistory, NoRowOutlivesItsPageAfterAKill) {
  ScratchFolder folder;
  const std::string store = folder / "urlcache/";
  const std::string historyFile = folder / "history.sqlite";
  std::mt19937 random(4242);
  std::size_t rows = 0;
  for (int round = 0, rounds = testing::KillRounds(2); round < rounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) ImportForever(store, historyFile, round);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500 + random() % 1500));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    auto cache = OpenUrlCacheFolder(store);
    const auto entries = testing::AllEntries(*cache);
    const std::vector<Row> history = Rows(historyFile);
    for (const Row& row : history) ASSERT_TRUE(entries.contains(row.url)) << row.url;
    rows = history.size();
  }
  EXPECT_GT(rows, 0u);
}

}  // namespace
}  // namespace tavrolunde::platform
