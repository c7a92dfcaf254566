// The URL history on Linux: one SQLite table of visited URLs with their titles
// and the time each was last added. Adding a URL again refreshes its title and
// time, as the Windows history does.
#include "platform/url_history.h"

#include <chrono>
#include <mutex>

#include "platform/file.h"
#include "platform/filetime.h"
#include "platform/posix/sqlite_db.h"

namespace tavrolunde::platform {

namespace {

constexpr int kBusyMillis = 10000;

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
  explicit SqliteUrlHistory(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}

  bool AddUrl(std::string_view url, std::string_view title) override {
    std::lock_guard lock(mutex_);
    sqlite::Statement upsert(*db_,
                             "INSERT INTO history(url, title, added) VALUES(?, ?, ?) "
                             "ON CONFLICT(url) DO UPDATE SET title = excluded.title, "
                             "added = excluded.added");
    upsert.BindBlob(1, url);
    upsert.BindBlob(2, title);
    upsert.BindInt(3, NowTicks());
    return upsert.Run();
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<sqlite::Database> db_;
};

}  // namespace

std::unique_ptr<UrlHistory> OpenUrlHistory(const std::string& file) {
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

}  // namespace tavrolunde::platform
