// The URL cache store keeps what was committed exactly (types, header bytes of
// any size, both times to the tick), lists committed entries only, replaces on
// a second commit without losing the old entry on failure, refuses files that
// are not its own, and keeps a walk steady while entries change beside it.
#include "platform/posix/stores.h"
#include "platform/url_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/posix/cache_test_support.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "support/scratch.h"

namespace tavrolunde::platform {
namespace {

using namespace std::literals;
using testing::AllEntries;
using testing::PutEntry;
using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::WriteFileBytes;

class UrlCacheTest : public ::testing::Test {
 protected:
  std::string Store() const { return folder_ / "urlcache/"; }
  std::string NewFile(std::string_view url, std::string_view bytes) {
    std::string local;
    EXPECT_TRUE(cache_->Create(url, bytes.size(), "", local));
    WriteFileBytes(local, bytes);
    return local;
  }

  ScratchFolder folder_;
  std::unique_ptr<UrlCache> cache_ = OpenUrlCacheFolder(Store());
};

TEST_F(UrlCacheTest, CommittedFieldsComeBackExactly) {
  const struct {
    std::string url;
    uint32_t type;
    std::string headers;
    uint64_t modified;
    uint64_t expires;
  } cases[] = {
      {"http://h/zero", 0, "", 0, 0},
      {"http://h/sparse", kSparseCacheEntry, "X: y\r\n", 1, 0xFFFFFFFFFFFFFFFFull},
      {"http://h/cookie-type", kCookieCacheEntry, "HTTP/", 0x01d710b4157aa007ull,
       0x01e32ee3677dd301ull},  // odd ticks: no 2-second rounding
      {"http://h/nul", 0x10005, "HTTP/1.1 200 OK\r\n\r\n\0"s, 123456789, 987654321},
      {"http://h/binary", 1, std::string("\0\xFF\x01\x80", 4) + std::string(5000, '\x7F'), 5, 6},
      {"http://h/huge-headers", 1, std::string(200000, 'h'), 7, 8},
      {"http://h/with\0nul"s, 1, "", 9, 10},
  };
  for (const auto& item : cases) {
    CommitRequest request;
    request.url = item.url;
    const std::string local = NewFile(item.url, "body of " + item.url);
    request.localFileName = local;
    request.entryType = item.type;
    request.headers = item.headers;
    request.lastModified = FromTicks(item.modified);
    request.expires = FromTicks(item.expires);
    request.extension = "htm";
    ASSERT_TRUE(cache_->Commit(request)) << item.url;
  }
  const auto entries = AllEntries(*cache_);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (const auto& item : cases) {
    CacheEntryInfo looked;
    ASSERT_EQ(cache_->Lookup(item.url, looked), LookupResult::Found) << item.url;
    for (const CacheEntryInfo& entry : {looked, entries.at(item.url)}) {
      EXPECT_EQ(entry.url, item.url);
      EXPECT_EQ(entry.entryType, item.type);
      EXPECT_EQ(entry.headers, item.headers);
      EXPECT_EQ(ToTicks(entry.lastModified), item.modified);
      EXPECT_EQ(ToTicks(entry.expires), item.expires);
      EXPECT_EQ(entry.sizeLow, ("body of " + item.url).size());
      EXPECT_EQ(entry.sizeHigh, 0u);
      EXPECT_EQ(entry.fileExtension, "htm");
      EXPECT_EQ(entry.hitRate, 1u);
      EXPECT_EQ(entry.useCount, 0u);
      EXPECT_NE(ToTicks(entry.lastAccess), 0u);
      EXPECT_EQ(ReadFileBytes(entry.localFileName), "body of " + item.url);
    }
  }
}

TEST_F(UrlCacheTest, LookupIsByteExactAndCaseSensitive) {
  ASSERT_TRUE(PutEntry(*cache_, "http://h/Page.html", "x"));
  CacheEntryInfo entry;
  EXPECT_EQ(cache_->Lookup("http://h/Page.html", entry), LookupResult::Found);
  for (std::string_view other : {"http://h/page.html"sv, "HTTP://H/Page.html"sv,
                                 "http://h/Page.html/"sv, "http://h/Page.html\0"sv, ""sv}) {
    SetLastError(0);
    EXPECT_EQ(cache_->Lookup(other, entry), LookupResult::Absent) << other;
    EXPECT_EQ(LastError(), ErrorFileNotFound());
  }
}

TEST_F(UrlCacheTest, SizeIsTheFileSizeAtCommitIncludingTheHighHalf) {
  const std::string local = NewFile("http://h/big", "");
  ASSERT_EQ(truncate(local.c_str(), (5LL << 30) + 70000), 0);  // sparse: no disk used
  CommitRequest request;
  request.url = "http://h/big";
  request.localFileName = local;
  ASSERT_TRUE(cache_->Commit(request));
  WriteFileBytes(local, "now small");  // a later change is not seen: the size is of the commit
  CacheEntryInfo entry;
  ASSERT_EQ(cache_->Lookup("http://h/big", entry), LookupResult::Found);
  EXPECT_EQ(entry.sizeHigh, 1u);
  EXPECT_EQ(entry.sizeLow, (1u << 30) + 70000u);
}

TEST_F(UrlCacheTest, OnlyCommittedEntriesAreListed) {
  EXPECT_TRUE(AllEntries(*cache_).empty());
  const std::string pending = NewFile("http://h/pending", "p");
  ASSERT_TRUE(PutEntry(*cache_, "http://h/done", "d"));
  const auto entries = AllEntries(*cache_);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first, "http://h/done");
  CacheEntryInfo entry;
  EXPECT_EQ(cache_->Lookup("http://h/pending", entry), LookupResult::Absent);
  EXPECT_TRUE(FileExists(pending));  // made by Create, waiting to be committed
}

TEST_F(UrlCacheTest, RecommitReplacesTheEntryAndDeletesTheOldFile) {
  std::string first, second;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/r.html", "old", &first, "H1"));
  ASSERT_TRUE(PutEntry(*cache_, "http://h/r.html", "newer", &second, "H2"));
  EXPECT_NE(first, second);
  EXPECT_FALSE(FileExists(first));
  const auto entries = AllEntries(*cache_);
  ASSERT_EQ(entries.size(), 1u);
  const CacheEntryInfo& entry = entries.at("http://h/r.html");
  EXPECT_EQ(entry.localFileName, second);
  EXPECT_EQ(entry.headers, "H2");
  EXPECT_EQ(entry.sizeLow, 5u);
  EXPECT_EQ(entry.hitRate, 2u);

  // Committing the entry's own file again keeps the file (it is not "the old one").
  CommitRequest request;
  request.url = "http://h/r.html";
  request.localFileName = second;
  ASSERT_TRUE(cache_->Commit(request));
  EXPECT_EQ(ReadFileBytes(second), "newer");
}

TEST_F(UrlCacheTest, RefusedCommitsLeaveThePreviousEntry) {
  std::string kept;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/keep", "kept", &kept));
  std::string other;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/other", "other", &other));
  const std::string outside = folder_ / "outside.txt";
  WriteFileBytes(outside, "outside");
  const std::string inStore = NewFile("http://h/x", "x");
  const std::string folderOf = inStore.substr(0, inStore.rfind('/') + 1);
  std::filesystem::create_symlink(outside, folderOf + "link.txt");
  std::filesystem::create_directory(folderOf + "sub");
  WriteFileBytes(folderOf + "sub/deep.txt", "deep");
  WriteFileBytes(Store() + "loose.txt", "loose");

  const struct {
    std::string path;
    ErrorCode error;
  } refused[] = {
      {outside, EINVAL},
      {folderOf + "../../outside.txt", EINVAL},
      {folderOf + "..", EINVAL},
      {folderOf + "sub/deep.txt", EINVAL},
      {Store() + "loose.txt", EINVAL},
      {Store() + "index.sqlite", EINVAL},
      {folderOf + "link.txt", EINVAL},  // a link could point anywhere
      {folderOf + "sub", EINVAL},       // not a plain file
      {folderOf + "missing.txt", ENOENT},
      {other, EINVAL},  // another entry's file
  };
  for (const auto& item : refused) {
    CommitRequest request;
    request.url = "http://h/keep";
    request.localFileName = item.path;
    SetLastError(0);
    EXPECT_FALSE(cache_->Commit(request)) << item.path;
    EXPECT_EQ(LastError(), item.error) << item.path;
  }
  CacheEntryInfo entry;
  ASSERT_EQ(cache_->Lookup("http://h/keep", entry), LookupResult::Found);
  EXPECT_EQ(entry.localFileName, kept);
  EXPECT_EQ(ReadFileBytes(kept), "kept");
  EXPECT_EQ(ReadFileBytes(other), "other");
  EXPECT_EQ(ReadFileBytes(outside), "outside");
}

TEST_F(UrlCacheTest, RemoveDeletesTheEntryAndItsFile) {
  std::string local;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/del.html", "d", &local));
  EXPECT_TRUE(cache_->Remove("http://h/del.html"));
  EXPECT_FALSE(FileExists(local));
  EXPECT_TRUE(AllEntries(*cache_).empty());
  SetLastError(0);
  EXPECT_FALSE(cache_->Remove("http://h/del.html"));
  EXPECT_EQ(LastError(), ErrorFileNotFound());
  EXPECT_FALSE(cache_->Remove("HTTP://H/DEL.HTML"));
}

TEST_F(UrlCacheTest, EntryWhoseFileVanishedIsReportedAsCommitted) {
  std::string local;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/gone.gif", "1234", &local));
  ASSERT_TRUE(DeleteFile(local));
  const auto entries = AllEntries(*cache_);
  ASSERT_EQ(entries.count("http://h/gone.gif"), 1u);
  EXPECT_EQ(entries.at("http://h/gone.gif").localFileName, local);
  EXPECT_EQ(entries.at("http://h/gone.gif").sizeLow, 4u);
  EXPECT_TRUE(cache_->Remove("http://h/gone.gif"));  // and it can still be removed
}

TEST_F(UrlCacheTest, EntryWithoutFile) {
  CommitRequest request;
  request.url = "http://h/nofile";
  request.headers = "HTTP/1.1 200 OK\r\n\r\n";
  ASSERT_TRUE(cache_->Commit(request));
  CacheEntryInfo entry;
  ASSERT_EQ(cache_->Lookup("http://h/nofile", entry), LookupResult::Found);
  EXPECT_EQ(entry.localFileName, "");
  EXPECT_EQ(entry.sizeLow, 0u);
  EXPECT_EQ(entry.headers, request.headers);
  EXPECT_TRUE(cache_->Remove("http://h/nofile"));
}

TEST_F(UrlCacheTest, CreateMakesAFolderRemovedByHandAgain) {
  ASSERT_TRUE(PutEntry(*cache_, "http://h/first", "1"));
  for (const auto& item : std::filesystem::directory_iterator(Store())) {
    if (item.is_directory()) std::filesystem::remove_all(item.path());
  }
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(PutEntry(*cache_, "http://h/again" + std::to_string(i), "2"));
  }
}

TEST_F(UrlCacheTest, SecondConnectionSeesCommitsAndTheStoreSurvivesReopening) {
  auto other = OpenUrlCacheFolder(Store());
  ASSERT_TRUE(PutEntry(*cache_, "http://h/a", "a"));
  ASSERT_TRUE(PutEntry(*other, "http://h/b", "b"));
  EXPECT_EQ(AllEntries(*other).size(), 2u);
  cache_.reset();
  other.reset();
  auto reopened = OpenUrlCacheFolder(Store());
  EXPECT_EQ(AllEntries(*reopened).size(), 2u);
  ASSERT_TRUE(PutEntry(*reopened, "http://h/c", "c"));
  EXPECT_EQ(AllEntries(*reopened).size(), 3u);
}

// Grouped commits are seen at once by the connection that made them and by
// others only when the group ends; a replaced file stays until then, so the
// rows other connections see always name files that exist.
TEST_F(UrlCacheTest, GroupedCommitsShowWhenTheGroupEnds) {
  auto other = OpenUrlCacheFolder(Store());
  std::string first, second;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/g.html", "old", &first));
  cache_->BeginGroup();
  ASSERT_TRUE(PutEntry(*cache_, "http://h/g.html", "newer", &second));
  ASSERT_TRUE(PutEntry(*cache_, "http://h/added", "added"));
  CacheEntryInfo entry;
  ASSERT_EQ(cache_->Lookup("http://h/g.html", entry), LookupResult::Found);
  EXPECT_EQ(entry.localFileName, second);
  EXPECT_EQ(AllEntries(*other).at("http://h/g.html").localFileName, first);
  EXPECT_EQ(AllEntries(*other).count("http://h/added"), 0u);
  EXPECT_TRUE(FileExists(first));

  cache_->EndGroup();
  const auto entries = AllEntries(*other);
  EXPECT_EQ(entries.at("http://h/g.html").localFileName, second);
  EXPECT_EQ(entries.count("http://h/added"), 1u);
  EXPECT_FALSE(FileExists(first));
  // A removal inside a group commits the group first, then itself.
  cache_->BeginGroup();
  ASSERT_TRUE(PutEntry(*cache_, "http://h/late", "late"));
  ASSERT_TRUE(cache_->Remove("http://h/added"));
  EXPECT_EQ(AllEntries(*other).count("http://h/late"), 1u);
  cache_->EndGroup();
  EXPECT_EQ(AllEntries(*other).size(), 2u);
}

// A group that is full goes to be flushed and committed while the next one
// gathers: until its rows are in, lookups find its commits (the newest commit
// of a URL wins, whichever group holds it), and a URL committed again in a
// later group ends with the later file, the earlier one removed.
TEST_F(UrlCacheTest, FullGroupsCommitInTheOrderTheyWereMade) {
  // More than two full groups of 24,000 (at least two groups even when the
  // commit thread lags and a group grows to 48,000).
  constexpr int kCommitsOverTwoGroups = 48500;
  std::string first, second;
  cache_->BeginGroup();
  ASSERT_TRUE(PutEntry(*cache_, "http://h/again.html", "first", &first));
  for (int i = 0; i < kCommitsOverTwoGroups; ++i) {
    ASSERT_TRUE(PutEntry(*cache_, "http://h/p" + std::to_string(i), "page " + std::to_string(i)));
    CacheEntryInfo entry;
    ASSERT_EQ(cache_->Lookup("http://h/p" + std::to_string(i / 2), entry), LookupResult::Found) << i;
    ASSERT_EQ(ReadFileBytes(entry.localFileName), "page " + std::to_string(i / 2));
  }
  ASSERT_TRUE(PutEntry(*cache_, "http://h/again.html", "second", &second));
  CacheEntryInfo again;
  ASSERT_EQ(cache_->Lookup("http://h/again.html", again), LookupResult::Found);
  EXPECT_EQ(again.localFileName, second);
  EXPECT_EQ(again.sizeLow, 6u);
  cache_->EndGroup();

  auto other = OpenUrlCacheFolder(Store());
  const auto entries = AllEntries(*other);
  EXPECT_EQ(entries.size(), kCommitsOverTwoGroups + 1u);
  EXPECT_EQ(entries.at("http://h/again.html").localFileName, second);
  EXPECT_FALSE(FileExists(first));
  const std::string last = std::to_string(kCommitsOverTwoGroups - 1);
  EXPECT_EQ(ReadFileBytes(entries.at("http://h/p" + last).localFileName), "page " + last);
}

// An import into a store that lacks most of its URLs soon answers lookups
// from a set of the store's URLs instead of its index. The set must know the
// entries made before the grouping and in it, and must give way to the index
// once another connection has committed (seen when the next group begins).
TEST_F(UrlCacheTest, LookupsWhileGroupingFindTheEntriesOfEveryConnection) {
  constexpr int kManyNewUrls = 1100;
  auto other = OpenUrlCacheFolder(Store());
  ASSERT_TRUE(PutEntry(*cache_, "http://h/before", "before"));
  cache_->BeginGroup();
  CacheEntryInfo entry;
  for (int i = 0; i < kManyNewUrls; ++i) {
    const std::string url = "http://h/new" + std::to_string(i);
    ASSERT_EQ(cache_->Lookup(url, entry), LookupResult::Absent) << url;
    ASSERT_TRUE(PutEntry(*cache_, url, "new"));
  }
  // A removal hands the group over and waits for the commit thread, which by
  // then has read the set.
  const auto waitForCommitThread = [&] { EXPECT_FALSE(cache_->Remove("http://h/never")); };
  waitForCommitThread();
  EXPECT_EQ(cache_->Lookup("http://h/before", entry), LookupResult::Found);
  EXPECT_EQ(cache_->Lookup("http://h/new7", entry), LookupResult::Found);
  EXPECT_EQ(cache_->Lookup("http://h/never", entry), LookupResult::Absent);

  ASSERT_TRUE(PutEntry(*other, "http://h/other", "other"));
  ASSERT_TRUE(PutEntry(*cache_, "http://h/next", "next"));
  waitForCommitThread();
  EXPECT_EQ(cache_->Lookup("http://h/other", entry), LookupResult::Found);
  EXPECT_EQ(cache_->Lookup("http://h/next", entry), LookupResult::Found);
  cache_->EndGroup();
}

// A row whose file was deleted by hand still names it, and a new file of
// another URL may get that name. Committing it in a group must neither give
// the old row the new bytes nor leave them lying without an entry.
TEST_F(UrlCacheTest, AGroupedFileNamedByARowWhoseFileVanishedIsRefusedAndRemoved) {
  std::string vanished;
  ASSERT_TRUE(PutEntry(*cache_, "Cookie:u@h/a.txt", "old", &vanished));
  ASSERT_TRUE(DeleteFile(vanished));
  cache_ = OpenUrlCacheFolder(Store());  // forgets which names it gave out
  cache_->BeginGroup();
  const std::string fresh = NewFile("Cookie:v@h/a.txt", "new");
  ASSERT_EQ(fresh, vanished) << "both URLs' files take the first free name";
  CommitRequest request;
  request.url = "Cookie:v@h/a.txt";
  request.localFileName = fresh;
  EXPECT_TRUE(cache_->Commit(request));
  cache_->EndGroup();

  const auto entries = AllEntries(*cache_);
  EXPECT_EQ(entries.count("Cookie:v@h/a.txt"), 0u);
  EXPECT_EQ(entries.at("Cookie:u@h/a.txt").localFileName, vanished);
  EXPECT_FALSE(FileExists(vanished));
}

// A file that no row names is what a killed run left between Create and
// Commit. The store removes such files when it opens, but only while no other
// user has it open: that user may be about to commit them.
TEST_F(UrlCacheTest, FilesNoRowNamesGoWhenTheStoreOpensUnshared) {
  std::string committed;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/kept.html", "kept", &committed));
  const std::string pending = NewFile("http://h/pending.html", "pending");
  const std::string folder = committed.substr(0, committed.rfind('/') + 1);
  const std::string stray = folder + "stray.tmp";
  WriteFileBytes(stray, "left by hand");
  std::filesystem::create_directory(folder + "subfolder");

  auto other = OpenUrlCacheFolder(Store());
  CacheEntryInfo entry;
  EXPECT_EQ(other->Lookup("http://h/kept.html", entry), LookupResult::Found);
  EXPECT_TRUE(FileExists(pending)) << "the first user may still commit it";
  CommitRequest request;
  request.url = "http://h/pending.html";
  request.localFileName = pending;
  ASSERT_TRUE(cache_->Commit(request));

  cache_.reset();
  other.reset();
  auto reopened = OpenUrlCacheFolder(Store());
  std::string abandoned;
  ASSERT_TRUE(reopened->Create("http://h/abandoned.html", 1, "", abandoned));
  EXPECT_EQ(AllEntries(*reopened).size(), 2u);
  reopened.reset();

  auto last = OpenUrlCacheFolder(Store());
  EXPECT_EQ(last->Lookup("http://h/kept.html", entry), LookupResult::Found);
  EXPECT_TRUE(FileExists(committed));
  EXPECT_TRUE(FileExists(pending));
  EXPECT_FALSE(FileExists(stray));
  EXPECT_FALSE(FileExists(abandoned));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "subfolder"));
}

// A run that ended well leaves nothing for the next opener to sweep, so a
// large cache is not walked again after every import; a run that may have
// left a file without a row (or an older version's mark) makes it sweep.
TEST_F(UrlCacheTest, OnlyARunThatMayHaveLeftFilesMakesTheNextOpenerSweep) {
  std::string committed;
  ASSERT_TRUE(PutEntry(*cache_, "http://h/kept.html", "kept", &committed));
  cache_.reset();
  const std::string stray = committed.substr(0, committed.rfind('/') + 1) + "stray.tmp";
  const struct {
    const char* run;
    std::function<void(UrlCache&)> steps;
    bool sweeps;
  } cases[] = {
      {"commits, replacements and a removal",
       [](UrlCache& cache) {
         for (const char* url : {"http://h/a", "http://h/b", "http://h/a"}) PutEntry(cache, url, url);
         cache.Remove("http://h/b");
       },
       false},
      {"grouped commits",
       [](UrlCache& cache) {
         cache.BeginGroup();
         for (int k = 0; k < 50; ++k) PutEntry(cache, "http://h/g" + std::to_string(k), "g");
         cache.EndGroup();
       },
       false},
      {"a file made and dropped again by its caller",
       [](UrlCache& cache) {
         std::string local;
         ASSERT_TRUE(cache.Create("http://h/dropped", 1, "", local));
         std::filesystem::remove(local);
       },
       false},
      {"a file made and left uncommitted",
       [](UrlCache& cache) {
         std::string local;
         ASSERT_TRUE(cache.Create("http://h/left", 1, "", local));
       },
       true},
      {"an older version's mark",
       [this](UrlCache&) { WriteFileBytes(Store() + "sweep.pending", ""); },
       true},
  };
  // The store opens with its first use.
  const auto openAndClose = [this] {
    CacheEntryInfo entry;
    OpenUrlCacheFolder(Store())->Lookup("http://h/kept.html", entry);
  };
  for (const auto& c : cases) {
    openAndClose();  // sweeps what an earlier case left
    c.steps(*OpenUrlCacheFolder(Store()));
    WriteFileBytes(stray, "left by hand");
    openAndClose();
    EXPECT_EQ(FileExists(stray), !c.sweeps) << c.run;
    EXPECT_TRUE(FileExists(committed)) << c.run;
  }
}

TEST_F(UrlCacheTest, AStoreThatCannotBeMadeFailsEveryCall) {
  WriteFileBytes(folder_ / "blocker", "a file where the store folder should be");
  auto broken = OpenUrlCacheFolder(folder_ / "blocker/urlcache");
  CacheEntryInfo entry;
  std::string local;
  SetLastError(0);
  EXPECT_EQ(broken->Walk()->Next(entry), WalkStep::Failed);
  EXPECT_EQ(LastError(), static_cast<ErrorCode>(ENOTDIR));
  EXPECT_EQ(broken->Lookup("http://h/", entry), LookupResult::Failed);
  EXPECT_FALSE(broken->Create("http://h/x", 0, "", local));
  EXPECT_FALSE(broken->Remove("http://h/x"));
  CommitRequest request;
  request.url = "http://h/x";
  EXPECT_FALSE(broken->Commit(request));
}

TEST_F(UrlCacheTest, ADamagedIndexFailsTheWalk) {
  ASSERT_TRUE(PutEntry(*cache_, "http://h/a", "a"));
  cache_.reset();
  std::filesystem::remove(Store() + "index.sqlite-wal");
  std::filesystem::remove(Store() + "index.sqlite-shm");
  WriteFileBytes(Store() + "index.sqlite", std::string(8192, 'x'));
  auto damaged = OpenUrlCacheFolder(Store());
  CacheEntryInfo entry;
  SetLastError(0);
  EXPECT_EQ(damaged->Walk()->Next(entry), WalkStep::Failed);
  EXPECT_NE(SystemErrorText(LastError()), "");
}

// Commits, replacements and removals made between the steps of a walk: every
// entry is listed at most once, entries not removed exactly once, and entries
// removed well before the walk reached them not at all. (The walk reads a
// batch at a time, so an entry removed after its batch was read may still be
// listed, as if the removal had come a moment later.)
TEST_F(UrlCacheTest, WalkStaysSteadyWhileEntriesChange) {
  constexpr int kEntries = 1100;  // more than two batches
  constexpr int kNewEntries = 200;
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_TRUE(PutEntry(*cache_, "http://h/e" + std::to_string(i), "x"));
  }
  std::set<std::string> seen;
  std::set<std::string> removed;
  std::set<std::string> touched;
  auto walk = cache_->Walk();
  CacheEntryInfo entry;
  int step = 0;
  WalkStep result;
  while ((result = walk->Next(entry)) == WalkStep::Entry) {
    EXPECT_TRUE(seen.insert(entry.url).second) << "listed twice: " << entry.url;
    EXPECT_FALSE(removed.count(entry.url)) << "listed after removal: " << entry.url;
    ++step;
    // Early in the walk, remove entries near the end, far past any batch read.
    if (step <= 90) {
      const std::string ahead = "http://h/e" + std::to_string(kEntries - step);
      ASSERT_TRUE(cache_->Remove(ahead));
      removed.insert(ahead);
    }
    const std::string replaced = "http://h/e" + std::to_string((step * 13 + 1) % kEntries);
    if (step % 5 == 0 && !removed.count(replaced)) {
      ASSERT_TRUE(PutEntry(*cache_, replaced, "replaced"));
      touched.insert(replaced);
    }
    // New entries come after the walk's position; it lists them too, so stop
    // adding them at some point or the walk would never end.
    if (step <= kNewEntries) {
      ASSERT_TRUE(PutEntry(*cache_, "http://h/new" + std::to_string(step), "n"));
    }
  }
  EXPECT_EQ(result, WalkStep::End);
  for (int i = 0; i < kEntries; ++i) {
    const std::string url = "http://h/e" + std::to_string(i);
    if (!removed.count(url)) {
      EXPECT_TRUE(seen.count(url)) << "missed: " << url;
    }
  }
  for (int i = 1; i <= kNewEntries; ++i) {
    EXPECT_TRUE(seen.count("http://h/new" + std::to_string(i))) << "missed new entry " << i;
  }
  EXPECT_FALSE(touched.empty());
}

}  // namespace
}  // namespace tavrolunde::platform
