// A Chromium-family browser profile as a cache to choose: where the caches of
// each browser are found, how a name or folder picks one, when the browser's
// lock blocks a write, and how restored pages enter its History (the tables
// as Chromium 156 made them, schema version 70).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/browser_caches.h"
#include "platform/browser_lock.h"
#include "platform/posix/chromium_history.h"
#include "support/scratch.h"

namespace tavrolunde::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::ScratchFolder;

// The History tables the writer touches, as Chromium 156 created them.
constexpr const char* kHistory156 =
    "CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);"
    "INSERT INTO meta VALUES('version', '70'), ('last_compatible_version', '16');"
    "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,"
    "visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,"
    "last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);"
    "CREATE INDEX urls_url_index ON urls (url);"
    "CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,"
    "visit_time INTEGER NOT NULL,from_visit INTEGER,external_referrer_url TEXT,"
    "transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 "
    "NOT NULL,incremented_omnibox_typed_score BOOLEAN DEFAULT FALSE NOT NULL,opener_visit "
    "INTEGER,originator_cache_guid TEXT,originator_visit_id INTEGER,originator_from_visit "
    "INTEGER,originator_opener_visit INTEGER,is_known_to_sync BOOLEAN DEFAULT FALSE NOT NULL,"
    "consider_for_ntp_most_visited BOOLEAN DEFAULT FALSE NOT NULL,visited_link_id INTEGER "
    "DEFAULT 0 NOT NULL,app_id TEXT);";

// Runs SQL on the file; with a query, its rows as "a|b|c" lines.
std::vector<std::string> Sql(const std::string& file, const std::string& sql) {
  // Return codes of SQLite are dropped, so a file that is no database or a statement that fails
  // gives just the rows gathered before the error, often none.
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  // sqlite3_open creates a missing file, which is how each test gets its History. For the same
  // reason a test that wants a file to stay missing must not look at it through this helper.
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int columns, char** values, char**) {
        // The lambda captures nothing, because sqlite3_exec takes a plain C function pointer. The
        // rows travel through the void pointer instead, and any return value but 0 would abort the
        // query.
        std::string row;
        for (int i = 0; i < columns; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

TEST(ChromiumHistory, AddsTypedVisitsInOneTransaction) {
  ScratchFolder folder;
  const std::string file = folder / "History";
  Sql(file, kHistory156);
  // This row gets id 1 with the counts 2 and 1 and the time 5. Adding the same URL below must
  // raise the counts to 3 and 2 and replace both title and time, without a second row.
  Sql(file, "INSERT INTO urls(url, title, visit_count, typed_count, last_visit_time) "
            "VALUES('http://site.test/old.html', 'Old', 2, 1, 5)");
  {
    auto history = OpenChromiumHistory(file);
    EXPECT_FALSE(history->Skipped());
    // Sql opens a connection of its own for each call, so inside the group it sees just what has
    // been committed, not what the writer still holds in its transaction.
    history->BeginGroup();
    // The title is UTF-8. The literal is split before the "e" because a hex escape takes every hex
    // digit that follows, and "\x9Fe" would be read as one escape.
    EXPECT_TRUE(history->AddUrl("http://site.test/", "Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_TRUE(history->AddUrl("http://site.test/old.html", "New"));
    // Nothing is visible before the group ends.
    EXPECT_TRUE(Sql(file, "SELECT 1 FROM visits").empty());
    history->EndGroup();
  }
  // Chromium counts time in microseconds since 1601, so a present time lies above 13e15. A Unix
  // time in microseconds, about 1.7e15, or the old row's 5 would give 0 in the last column.
  EXPECT_EQ(Sql(file, "SELECT url, title, visit_count, typed_count, hidden, last_visit_time > 13e15 "
                      "FROM urls ORDER BY id"),
            (std::vector<std::string>{"http://site.test/old.html|New|3|2|0|1",
                                      "http://site.test/|Gr\xC3\xBC\xC3\x9F" "e|1|1|0|1"}));
  // Visits come in the order they were added: the new page has URL id 2, the old one id 1.
  // 939524097 is 0x38000001, whose low byte 1 is Chromium's typed transition. The last column
  // checks that a visit and its URL row carry the very same time.
  EXPECT_EQ(Sql(file, "SELECT url, transition, from_visit, incremented_omnibox_typed_score, "
                      "visit_time = (SELECT last_visit_time FROM urls WHERE id = visits.url) "
                      "FROM visits ORDER BY id"),
            (std::vector<std::string>{"2|939524097|0|1|1", "1|939524097|0|1|1"}));
}

TEST(ChromiumHistory, WritesNothingWhenAnyRowFails) {
  ScratchFolder folder;
  const std::string file = folder / "History";
  Sql(file, kHistory156);
  // The first page gets URL id 1 and passes; the second gets id 2 and its visit is refused.
  // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open, so the empty
  // tables at the end show that the writer gave up the first page as well.
  Sql(file, "CREATE TRIGGER refuse BEFORE INSERT ON visits WHEN new.url = 2 "
            "BEGIN SELECT RAISE(ABORT, 'no'); END");
  {
    auto history = OpenChromiumHistory(file);
    history->BeginGroup();
    history->AddUrl("http://a.test/", "A");
    history->AddUrl("http://b.test/", "B");
    history->EndGroup();
  }
  EXPECT_TRUE(Sql(file, "SELECT * FROM urls").empty());
  EXPECT_TRUE(Sql(file, "SELECT * FROM visits").empty());
}

TEST(ChromiumHistory, SkipsUnknownSchemasAndMissingFiles) {
  ScratchFolder folder;
  const std::string newer = folder / "History";
  Sql(newer, kHistory156);
  // The tables stay as they were and the version alone changes, so nothing else can be the reason
  // for skipping this file.
  Sql(newer, "UPDATE meta SET value = '71' WHERE key = 'version'");
  const std::string notDatabase = folder / "Broken";
  std::ofstream(notDatabase) << "not a database";
  const std::string missing = folder / "Missing";
  for (const std::string& file : {newer, notDatabase, missing}) {
    SCOPED_TRACE(file);
    auto history = OpenChromiumHistory(file);
    EXPECT_TRUE(history->Skipped());
    // No group is begun here: a skipped history must refuse a page by itself, and the caller
    // learns it from the result.
    EXPECT_FALSE(history->AddUrl("http://a.test/", "A"));
  }
  EXPECT_TRUE(Sql(newer, "SELECT * FROM urls").empty());
  // This asks the file system and not Sql, whose open would create the file and hide the answer.
  EXPECT_FALSE(fs::exists(missing));
}

std::string ThisHost() {
  // The array is zeroed and one byte is held back from gethostname, so the name ends in a null
  // even if the call fills all the room it was given.
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// The lock is a symbolic link whose target is the text "host-pid". The result is the pid of the
// holder, or 0 when nobody holds the folder.
TEST(BrowserLock, OnlyALiveProcessOfThisHostHolds) {
  // The test's own pid is the one process sure to be alive during the test.
  const long self = static_cast<long>(getpid());
  struct Case {
    const char* what;
    std::string target;  // empty: no lock
    long holder;
  };
  // Each case differs from the live one in a single point. "Other host" keeps the living pid, so
  // the host name alone must rule it out, and 999999999 is above the highest pid Linux gives out.
  // "12x" begins with digits, so a parser that stops at the first letter would wrongly see pid 12.
  const Case cases[] = {
      {"live process", ThisHost() + "-" + std::to_string(self), self},
      {"dead process", ThisHost() + "-999999999", 0},
      {"other host", "elsewhere.example-" + std::to_string(self), 0},
      {"no pid", ThisHost() + "-", 0},
      {"not a number", ThisHost() + "-12x", 0},
      {"no lock", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    // The link dangles on purpose: its target is a text to read, not a file to follow, so a check
    // that follows links would find no lock. A new folder for each case keeps an earlier link out
    // of the way.
    if (!c.target.empty()) fs::create_symlink(c.target, fs::path(folder.Path()) / "SingletonLock");
    EXPECT_EQ(BrowserHoldingFolder(folder.Path()), c.holder);
  }
}

class BrowserCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five profiles get a Preferences file, but the next loop makes cache folders for four of
    // them, leaving Vivaldi without one. Brave lies one folder deeper than the others.
    for (const char* folder : {"chromium/Default", "chromium/Profile 2", "google-chrome/Default",
                               "BraveSoftware/Brave-Browser/Default", "vivaldi/Default"}) {
      MakeFolder(config_ + "/" + folder);
      std::ofstream(config_ + "/" + folder + "/Preferences") << "{}";
    }
    for (const char* folder : {"chromium/Default", "chromium/Profile 2", "google-chrome/Default",
                               "BraveSoftware/Brave-Browser/Default"}) {
      MakeFolder(cache_ + "/" + folder + "/Cache/Cache_Data/index-dir");
    }
    // These four files give the numbers the listing test expects. The two names ending in _0 are
    // two entries; the _s file shares its hash with the second and adds no entry, nor does the
    // index. All four count as bytes: 100 + 50 + 10 + 24 = 184.
    const std::string data = cache_ + "/chromium/Default/Cache/Cache_Data/";
    std::ofstream(data + "3d67a22440a7c633_0") << std::string(100, 'x');
    std::ofstream(data + "0123456789abcdef_0") << std::string(50, 'x');
    std::ofstream(data + "0123456789abcdef_s") << std::string(10, 'x');
    std::ofstream(data + "index") << std::string(24, 'x');
  }

  static void MakeFolder(const std::string& folder) { fs::create_directories(folder); }

  // The order of these members matters: the paths are built from home_, and the variables from the
  // paths. Destruction runs the other way, so the variables go before the folder they point to.
  ScratchFolder home_;
  std::string config_ = home_ / "config";
  std::string cache_ = home_ / "cache";
  ScopedEnv homeVariable_{"HOME", home_.Path()};
  ScopedEnv configVariable_{"XDG_CONFIG_HOME", config_};
  ScopedEnv cacheVariable_{"XDG_CACHE_HOME", cache_};
};

TEST_F(BrowserCaches, ListsEveryProfileCacheWithItsPlaces) {
  ScratchFolder own;
  const std::vector<FoundCache> found = FindCaches(Profile{own.Path()});
  std::vector<std::string> names;
  for (const FoundCache& cache : found) names.push_back(cache.choice.name);
  // Vivaldi has a profile but no cache yet.
  EXPECT_EQ(names, (std::vector<std::string>{"tavrolunde", "chromium", "chromium:Profile 2", "chrome", "brave"}));
  // The indexes follow the list of names above: 0 is the own store, 1 is Chromium's Default
  // profile, which is listed without a profile name, and 4 is Brave.
  const FoundCache& chromium = found[1];
  EXPECT_EQ(chromium.choice.browser, "Chromium");
  EXPECT_EQ(chromium.choice.profileName, "Default");
  EXPECT_EQ(chromium.entries, 2u);
  EXPECT_EQ(chromium.bytes, 184u);
  EXPECT_EQ(chromium.choice.cacheFolder, cache_ + "/chromium/Default/Cache/Cache_Data");
  EXPECT_EQ(chromium.choice.profileFolder, config_ + "/chromium/Default");
  EXPECT_EQ(chromium.choice.userDataFolder, config_ + "/chromium");
  EXPECT_EQ(found[4].choice.userDataFolder, config_ + "/BraveSoftware/Brave-Browser");
  // The listing made no folder of the own store.
  EXPECT_TRUE(fs::is_empty(own.Path()));
}

TEST_F(BrowserCaches, ANameOrFolderChoosesTheCacheAndItsProfile) {
  ScratchFolder elsewhere;  // a browser run with --user-data-dir
  const std::string userData = elsewhere / "ud";
  MakeFolder(userData + "/Default/Cache/Cache_Data");
  std::ofstream(userData + "/Local State") << "{}";
  // An existing but empty folder is accepted as the user data folder of a browser that has not run
  // yet. The expected paths below it do not exist at this point.
  const std::string fresh = elsewhere / "fresh";
  MakeFolder(fresh);
  struct Case {
    std::string typed;
    std::string cacheFolder;
    std::string profileFolder;
    std::string userDataFolder;
  };
  const std::string chromiumCache = cache_ + "/chromium/Profile 2/Cache/Cache_Data";
  // A profile name, a cache folder with or without a trailing slash, a profile folder and a user
  // data folder must all lead to the same kind of triple. Under the XDG folders cache and profile
  // lie in separate trees; with a user data folder elsewhere, the cache lies inside the profile.
  const Case cases[] = {
      {"chromium:Profile 2", chromiumCache, config_ + "/chromium/Profile 2", config_ + "/chromium"},
      {chromiumCache + "/", chromiumCache, config_ + "/chromium/Profile 2", config_ + "/chromium"},
      {config_ + "/chromium/Profile 2", chromiumCache, config_ + "/chromium/Profile 2", config_ + "/chromium"},
      {userData, userData + "/Default/Cache/Cache_Data", userData + "/Default", userData},
      {userData + "/Default/Cache/Cache_Data", userData + "/Default/Cache/Cache_Data", userData + "/Default", userData},
      {fresh, fresh + "/Default/Cache/Cache_Data", fresh + "/Default", fresh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CacheChoice choice;
    std::string error;
    ASSERT_TRUE(ChooseCache(c.typed, choice, error)) << error;
    EXPECT_EQ(choice.kind, CacheChoice::Kind::Chromium);
    EXPECT_EQ(choice.cacheFolder, c.cacheFolder);
    EXPECT_EQ(choice.profileFolder, c.profileFolder);
    EXPECT_EQ(choice.userDataFolder, c.userDataFolder);
  }
  CacheChoice own;
  std::string error;
  ASSERT_TRUE(ChooseCache("tavrolunde", own, error));
  EXPECT_EQ(own.kind, CacheChoice::Kind::Own);
  // Vivaldi has a profile but no cache, "chromium:" names no profile, and "firefox" is not a known
  // name. The config folder exists but is neither empty, like the fresh one above, nor a cache,
  // profile or user data folder itself.
  for (const std::string& wrong : {std::string("vivaldi"), std::string("chromium:"), std::string("firefox"),
                                   std::string(home_ / "config")}) {
    SCOPED_TRACE(wrong);
    CacheChoice choice;
    // Without this, the message of the case before would satisfy the check that each refusal
    // explains itself.
    error.clear();
    EXPECT_FALSE(ChooseCache(wrong, choice, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace tavrolunde::platform
