// Restored pages in a Chromium-family profile's History database, written as
// the browser writes a page opened by typing its address: a `urls` row (one
// visit, one typed) and a `visits` row. The tables change between browser
// versions, so only a schema version checked against a History file the
// browser made is written; another is left alone. All the pages of an import
// go into one transaction, rolled back if any row fails.
#include "platform/posix/chromium_history.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/posix/sqlite_db.h"

namespace tavrolunde::platform {

namespace {

// The meta table's "version" of the History files checked here (Chromium 156).
constexpr int64_t kKnownVersions[] = {70};
constexpr int kBusyMillis = 10000;

// core type TYPED with CHAIN_START | CHAIN_END | FROM_API, as 156 recorded a
// page opened from its command line.
constexpr int64_t kTypedTransition = 0x38000001;

// base::Time: microseconds since 1601-01-01 UTC.
int64_t NowMicros() {
  constexpr int64_t kUnixEpochMicros = 11644473600LL * 1000000;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochMicros + std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

int64_t SchemaVersion(sqlite::Database& db) {
  sqlite::Statement query(db, "SELECT value FROM meta WHERE key = 'version'");
  if (!query.Ok() || !query.Step()) return -1;
  const std::string text = query.Blob(0);
  return text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })
             ? -1
             : std::stoll(text.substr(0, 9));
}

struct Page {
  std::string url;
  std::string title;
};

class ChromiumHistory : public UrlHistory {
 public:
  explicit ChromiumHistory(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}
  ~ChromiumHistory() override { EndGroup(); }

  bool AddUrl(std::string_view url, std::string_view title) override {
    pages_.push_back(Page{std::string(url), std::string(title)});
    if (!grouping_) EndGroup();
    return true;
  }
  void BeginGroup() override { grouping_ = true; }
  void EndGroup() override {
    grouping_ = false;
    if (pages_.empty()) return;
    WriteAll();
    pages_.clear();
  }

 private:
  bool WriteAll() {
    sqlite::Transaction transaction(*db_);
    if (!transaction.Began()) return false;
    sqlite::Statement find(*db_, "SELECT id FROM urls WHERE url = ?");
    sqlite::Statement insertUrl(*db_,
                                "INSERT INTO urls(url, title, visit_count, typed_count, "
                                "last_visit_time, hidden) VALUES(?, ?, 1, 1, ?, 0)");
    sqlite::Statement updateUrl(*db_,
                                "UPDATE urls SET title = ?, visit_count = visit_count + 1, "
                                "typed_count = typed_count + 1, last_visit_time = ? WHERE id = ?");
    sqlite::Statement insertVisit(
        *db_,
        "INSERT INTO visits(url, visit_time, from_visit, external_referrer_url, transition, "
        "segment_id, visit_duration, incremented_omnibox_typed_score, opener_visit, "
        "originator_cache_guid, originator_visit_id, originator_from_visit, "
        "originator_opener_visit, is_known_to_sync, consider_for_ntp_most_visited, "
        "visited_link_id, app_id) VALUES(?, ?, 0, '', ?, 0, 0, 1, 0, '', 0, 0, 0, 0, 1, 0, '')");
    if (!find.Ok() || !insertUrl.Ok() || !updateUrl.Ok() || !insertVisit.Ok()) return false;
    const int64_t now = NowMicros();
    for (const Page& page : pages_) {
      find.Reset();
      find.BindText(1, page.url);
      int64_t id = 0;
      if (find.Step()) {
        id = find.Int(0);
        updateUrl.Reset();
        updateUrl.BindText(1, page.title);
        updateUrl.BindInt(2, now);
        updateUrl.BindInt(3, id);
        if (!updateUrl.Run()) return false;
      } else {
        if (find.Failed()) return false;
        insertUrl.Reset();
        insertUrl.BindText(1, page.url);
        insertUrl.BindText(2, page.title);
        insertUrl.BindInt(3, now);
        if (!insertUrl.Run()) return false;
        find.Reset();
        find.BindText(1, page.url);
        if (!find.Step()) return false;
        id = find.Int(0);
      }
      insertVisit.Reset();
      insertVisit.BindInt(1, id);
      insertVisit.BindInt(2, now);
      insertVisit.BindInt(3, kTypedTransition);
      if (!insertVisit.Run()) return false;
    }
    return transaction.Commit();
  }

  std::unique_ptr<sqlite::Database> db_;
  bool grouping_ = false;
  std::vector<Page> pages_;
};

// Pages of a profile whose History cannot be written are dropped.
class SkippedHistory : public UrlHistory {
 public:
  bool AddUrl(std::string_view, std::string_view) override { return false; }
  bool Skipped() const override { return true; }
};

}  // namespace

std::unique_ptr<UrlHistory> OpenChromiumHistory(const std::string& historyFile) {
  struct stat info;
  // A History file is the browser's to create: without one there is nothing
  // whose schema is known.
  if (::stat(historyFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::make_unique<SkippedHistory>();
  }
  auto db = sqlite::Database::Open(historyFile, kBusyMillis);
  if (!db) return std::make_unique<SkippedHistory>();
  const int64_t version = SchemaVersion(*db);
  if (std::find(std::begin(kKnownVersions), std::end(kKnownVersions), version) == std::end(kKnownVersions)) {
    return std::make_unique<SkippedHistory>();
  }
  return std::make_unique<ChromiumHistory>(std::move(db));
}

}  // namespace tavrolunde::platform
