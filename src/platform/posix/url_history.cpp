// The URL history on Linux: one SQLite table of visited URLs with their titles
// and the time each was last added. Adding a URL again refreshes its title and
// time, as the Windows history does. Every commit is flushed to the disk
// (synchronous=FULL), so an import groups its additions: one flush per group.
#include "platform/url_history.h"

#include <chrono>
#include <mutex>

#include "platform/file.h"
#include "platform/filetime.h"
#include "platform/last_error.h"
#include "platform/posix/profile_paths.h"
#include "platform/posix/sqlite_db.h"
#include "platform/posix/stores.h"

namespace tavrolunde::platform {

namespace {

constexpr int kBusyMillis = 10000;
constexpr int kGroupAdditions = 500;
constexpr std::chrono::milliseconds kGroupMillis{250};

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

class SqliteUrlHistory : public UrlHistory {
 public:
  explicit SqliteUrlHistory(std::unique_ptr<sqlite::Database> db)
      : db_(std::move(db)),
        upsert_(*db_,
                "INSERT INTO history(url, title, added) VALUES(?, ?, ?) "
                "ON CONFLICT(url) DO UPDATE SET title = excluded.title, added = excluded.added"),
        group_(*db_, kGroupAdditions, kGroupMillis) {}

  ~SqliteUrlHistory() override { EndGroup(); }

  bool AddUrl(std::string_view url, std::string_view title) override {
    std::lock_guard lock(mutex_);
    if (grouping_ && !group_.Open()) return false;
    upsert_.Reset();
    upsert_.BindBlob(1, url);
    upsert_.BindBlob(2, title);
    upsert_.BindInt(3, NowTicks());
    if (!upsert_.Run()) return false;
    group_.CountWrite();
    return !group_.Due() || group_.Commit();
  }

  void BeginGroup() override {
    std::lock_guard lock(mutex_);
    grouping_ = true;
  }

  void EndGroup() override {
    std::lock_guard lock(mutex_);
    group_.Commit();
    grouping_ = false;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<sqlite::Database> db_;
  sqlite::Statement upsert_;
  sqlite::WriteGroup group_;
  bool grouping_ = false;
};

}  // namespace

std::unique_ptr<UrlHistory> OpenUrlHistory(const Profile& profile) {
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
  if (!db || !db->Exec("PRAGMA journal_mode=WAL") || !db->Exec(kSchema)) return nullptr;
  return std::make_unique<SqliteUrlHistory>(std::move(db));
}

std::string UrlHistoryFailureText(const Profile& profile) {
  const std::string file = PathsOf(profile).historyFile;
  std::string reason = SystemErrorText(LastError());
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return "Cannot open the URL history " + file + ": " + (reason.empty() ? "unknown reason" : reason);
}

}  // namespace tavrolunde::platform
