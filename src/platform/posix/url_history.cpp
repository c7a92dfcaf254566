// The URL history on Linux: one SQLite table of visited URLs with their titles
// and the time each was last added. Adding a URL again refreshes its title and
// time, as the Windows history does. Every commit is flushed to the disk
// (synchronous=FULL), so an import groups its additions: one flush per group,
// made on a commit thread while the import goes on (commit_thread.h).
#include "platform/url_history.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/filetime.h"
#include "platform/last_error.h"
#include "platform/posix/chromium_history.h"
#include "platform/posix/commit_thread.h"
#include "platform/posix/profile_paths.h"
#include "platform/posix/sqlite_db.h"
#include "platform/posix/stores.h"

namespace tavrolunde::platform {

namespace {

constexpr int kBusyMillis = 10000;
// Large, as each group writes out every page of the URL index it touches
// (see the URL cache's groups).
constexpr int kGroupAdditions = 24000;
constexpr std::chrono::milliseconds kGroupMillis{1500};
// While the commit thread is still busy with the group ahead, the next one
// grows up to this size, so that one journal sync covers it.
constexpr int kMostGroupAdditions = 48000;
// Full groups that may wait for their commit while the next one gathers.
constexpr int kGroupsAhead = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS history(url BLOB PRIMARY KEY, title BLOB NOT NULL, "
    "added INTEGER NOT NULL)";

int64_t NowTicks() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int64_t>(
      kUnixEpochTicks +
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() /
                            100));
}

struct Addition {
  std::string url;
  std::string title;
  int64_t added = 0;
};

class SqliteUrlHistory : public UrlHistory {
 public:
  explicit SqliteUrlHistory(std::unique_ptr<sqlite::Database> db)
      : db_(std::move(db)),
        upsert_(*db_,
                "INSERT INTO history(url, title, added) VALUES(?, ?, ?) "
                "ON CONFLICT(url) DO UPDATE SET title = excluded.title, added = excluded.added") {}

  ~SqliteUrlHistory() override { EndGroup(); }

  // A grouped addition is taken at once and written with its group; one that
  // fails then is lost like the rest of a group that cannot commit.
  bool AddUrl(std::string_view url, std::string_view title) override {
    {
      std::unique_lock lock(groupMutex_);
      if (!grouping_) {
        lock.unlock();
        std::lock_guard writing(dbMutex_);
        return Upsert(url, title, NowTicks());
      }
      const auto now = std::chrono::steady_clock::now();
      if (gathering_.empty()) gatheringSince_ = now;
      gathering_.push_back(Addition{std::string(url), std::string(title), NowTicks()});
      const bool due = gathering_.size() >= static_cast<std::size_t>(kGroupAdditions) ||
                       now - gatheringSince_ >= kGroupMillis;
      if (due && (gathering_.size() >= static_cast<std::size_t>(kMostGroupAdditions) ||
                  committer_.Idle())) {
        HandOverLocked();
      }
    }
    committer_.WaitForRoom(kGroupsAhead);
    return true;
  }

  void BeginGroup() override {
    std::lock_guard lock(groupMutex_);
    grouping_ = true;
  }

  void HandOverGroup() override {
    std::lock_guard lock(groupMutex_);
    HandOverLocked();
  }

  void EndGroup() override {
    {
      std::lock_guard lock(groupMutex_);
      HandOverLocked();
      grouping_ = false;
    }
    committer_.Drain();
  }

 private:
  bool Upsert(std::string_view url, std::string_view title, int64_t added) {
    upsert_.Reset();
    upsert_.BindBlob(1, url);
    upsert_.BindBlob(2, title);
    upsert_.BindInt(3, added);
    return upsert_.Run();
  }

  void HandOverLocked() {
    if (gathering_.empty()) return;
    committer_.HandOver(
        [this, group = std::move(gathering_), before = before_] { CommitGroup(group, before); });
    gathering_.clear();
  }

  void SetBeforeGroupCommit(std::function<void()> before) override {
    std::lock_guard lock(groupMutex_);
    before_ = std::move(before);
  }

  // On the commit thread.
  void CommitGroup(const std::vector<Addition>& group, const std::function<void()>& before) {
    if (before) before();
    std::lock_guard lock(dbMutex_);
    sqlite::Transaction transaction(*db_);
    if (!transaction.Began()) return;
    for (const Addition& addition : group) Upsert(addition.url, addition.title, addition.added);
    transaction.Commit();
  }

  // The database and the group being gathered have a lock each, so that
  // additions go on while the commit thread writes and syncs a group.
  std::mutex dbMutex_;
  std::unique_ptr<sqlite::Database> db_;
  sqlite::Statement upsert_;
  std::mutex groupMutex_;
  bool grouping_ = false;
  std::vector<Addition> gathering_;  // the group being gathered, in order
  std::function<void()> before_;     // run before each group's rows
  std::chrono::steady_clock::time_point gatheringSince_;
  // Last, so that its thread ends before anything its commits use.
  CommitThread committer_;
};

}  // namespace

std::unique_ptr<UrlHistory> OpenUrlHistory(const Profile& profile) {
  if (profile.cache.kind == CacheChoice::Kind::Chromium) {
    return OpenChromiumHistory(profile.cache.profileFolder + "/History");
  }
  return OpenUrlHistoryFile(PathsOf(profile).historyFile);
}

std::unique_ptr<UrlHistory> OpenUrlHistoryFile(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0 && !CreateDirectories(file.substr(0, slash))) {
    return nullptr;
  }
  auto db = sqlite::Database::Open(file, kBusyMillis);
  // The schema statement is the first read of the file, so it also finds a
  // file that is not a database.
  if (!db ||
      !db->ExecSettingUp(
          "PRAGMA journal_mode=WAL; PRAGMA cache_size=-16384; PRAGMA wal_autocheckpoint=16384") ||
      !db->Exec(kSchema)) {
    return nullptr;
  }
  return std::make_unique<SqliteUrlHistory>(std::move(db));
}

std::string UrlHistoryFailureText(const Profile& profile) {
  const std::string file = PathsOf(profile).historyFile;
  std::string reason = SystemErrorText(LastError());
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return "Cannot open the URL history " + file + ": " + (reason.empty() ? "unknown reason" : reason);
}

}  // namespace tavrolunde::platform
