// Export and Import over Wine's own WinINet URL cache: a cache filled through
// CommitUrlCacheEntryA travels through an archive into the emptied cache and
// comes back whole (URL, data, headers, type bits of cookies and sticky
// entries, times), what the export must leave behind stays out, and an import
// keeps what the cache holds as new or newer. WinINet keeps expiry times to
// 2 seconds, so expiries are compared within that.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/file.h"
#include "platform/url_cache.h"
#include "transfer/jobs.h"
#include "transfer/transfer_fixture.h"
#include "current_user.h"

namespace tavrolunde::transfer {
namespace {

using platform::CacheEntryInfo;
using platform::LookupResult;
using testing::ReadFileBytes;

// Cache times count steps of 100 nanoseconds, so a second is ten million of them.
constexpr uint64_t kSecond = 10'000'000;
// Counted from 1601, the Windows epoch: 13,348,540,800 seconds times kSecond.
constexpr uint64_t kJanuary2024 = 133'485'408'000'000'000;  // 2024-01-01 00:00:00 UTC
constexpr uint32_t kSticky = 0x00000004;
constexpr uint32_t kHistory = 0x00200000;

// Negative seconds work although the product is unsigned: it wraps, and adding the base wraps it
// back. At(-3'600) is 23:00:00 on the last day of 2023.
FileTime At(int64_t seconds) { return FromTicks(kJanuary2024 + seconds * kSecond); }

// Positive when a is the later time. The division drops fractions toward zero, so times less than
// a second apart give 0 whichever comes first. The high half is widened before the shift, which
// would otherwise push its bits out of 32.
int64_t SecondsApart(FileTime a, FileTime b) {
  const auto ticks = [](FileTime t) { return static_cast<int64_t>(uint64_t{t.high} << 32 | t.low); };
  // The cast keeps the division signed. Dividing by the unsigned constant would turn a negative
  // difference into a huge positive one.
  return (ticks(a) - ticks(b)) / static_cast<int64_t>(kSecond);
}

// One entry to put into the cache, which is also the expectation for what the import brings back,
// type bits included.
struct CacheCase {
  const char* url;
  std::string data;
  uint32_t type;
  const char* headers;
  FileTime lastModified;
  FileTime expires;
  // Whether the export is expected to write the entry. Fill ignores it, so entries that stay
  // behind are committed like the others.
  bool travels;
};

const char kPageHeaders[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 40\r\n\r\n";

// Other tests take rows 0 and 1 as two ordinary entries that travel, so those must stay in front.
// The picture's bytes need their explicit length of 16, since a plain literal would end at the
// first zero byte, after 8. The odd expiries, such as At(86'401), make the 2-second rounding show,
// and the row with empty times checks that an entry without dates travels too.
const std::vector<CacheCase> kCases = {
    {"http://www.example.test/index.html", "<html><title>Home</title>welcome</html>",
     platform::kNormalCacheEntry, kPageHeaders, At(0), At(86'401), true},
    {"https://secure.example.test/app.js?v=2", "function f() { return 2; }",
     platform::kNormalCacheEntry, "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\n\r\n",
     At(-3'600), At(7'200), true},
    {"HTTP://UPPER.EXAMPLE.TEST/style.css", "body { color: red }", platform::kNormalCacheEntry,
     "HTTP/1.1 200 OK\r\n\r\n", At(60), At(120), true},
    {"gopher://old.example.test/1/menu", "1Menu\t/\told.example.test\t70\r\n",
     platform::kNormalCacheEntry, "", At(5), At(0), true},
    {"http://www.example.test/pinned.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
     platform::kNormalCacheEntry | kSticky, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n",
     At(10), At(31'536'000), true},
    {"Cookie:tester@example.test/", "session\nabc123\nexample.test/\n1024\n0\n0\n0\n0\n*\n",
     platform::kCookieCacheEntry | platform::kNormalCacheEntry, "", At(20), At(2'592'001), true},
    // Wine's commit adds the normal bit to a sparse entry, so an entry of the
    // sparse type alone, which the export leaves behind, cannot be made here.
    {"http://sparse-plus.example.test/part", "more than sparse",
     platform::kSparseCacheEntry | platform::kNormalCacheEntry, "", At(30), At(40), true},
    {"http://bare.example.test/", "no headers, no times", platform::kNormalCacheEntry, "", {}, {},
     true},
    // Left behind by the export.
    {"ftp://files.example.test/a.bin", "ftp data", platform::kNormalCacheEntry, "", At(0), At(0),
     false},
    {"http://empty.example.test/", "", platform::kNormalCacheEntry, "", At(0), At(0), false},
    {"Visited: tester@http://www.example.test/index.html", "visited",
     kHistory | platform::kNormalCacheEntry, "", At(0), At(0), false},
};

class WinInetTransferTest : public testing::WinInetTest {
 protected:
  // Export and import share this one path, so an import reads what the last export in the same
  // test wrote.
  std::string Archive() const { return profile.Folder() + "/cache.zip"; }

  void Fill(const std::vector<CacheCase>& cases) {
    for (const CacheCase& c : cases) {
      profile.AddEntry(c.url, c.data, c.type, c.headers, c.lastModified, c.expires);
    }
  }

  // Calls the job's body directly and hands back its outcome, with the session's job open around
  // it. The number from Begin is what End needs to close that same job.
  JobOutcome Run(JobKind kind) {
    Session& session = profile.session();
    const uint64_t job = session.job.Begin();
    const JobOutcome outcome =
        kind == JobKind::Export ? RunExportBody(session, Archive()) : RunImportBody(session, Archive());
    session.job.End(job);
    return outcome;
  }

  // The cache's entry of the URL with its file's bytes.
  std::pair<LookupResult, std::string> Find(const char* url, CacheEntryInfo& entry) {
    // The lookup has to finish before the next line, which takes the file name it fills in.
    // Without an entry the data is empty, just as for an empty file, so callers check the result
    // first.
    const LookupResult found = profile.cache().Lookup(url, entry);
    return {found, found == LookupResult::Found ? ReadFileBytes(entry.localFileName) : ""};
  }
};

TEST_F(WinInetTransferTest, ExportedCacheComesBackWholeIntoTheEmptiedCache) {
  Fill(kCases);
  // Each flag adds 0 or 1; with the table as it stands the sum is 8, and 3 entries stay behind.
  uint32_t travelling = 0;
  for (const CacheCase& c : kCases) travelling += c.travels;

  const JobOutcome exported = Run(JobKind::Export);
  ASSERT_EQ(exported.end, JobEnd::Completed) << exported.failure.messageKey;
  EXPECT_EQ(exported.entriesWritten, travelling);

  testing::EmptyCache(profile.cache());
  // Entries still in the cache would be as new as the archived ones and be kept, and the
  // comparisons below would then pass on the originals.
  ASSERT_TRUE(profile.Entries().empty());
  const JobOutcome imported = Run(JobKind::Import);
  ASSERT_EQ(imported.end, JobEnd::Completed) << imported.failure.messageKey;
  EXPECT_EQ(imported.entriesRestored, travelling);
  EXPECT_EQ(imported.entriesKept, 0u);

  for (const CacheCase& c : kCases) {
    SCOPED_TRACE(c.url);
    CacheEntryInfo entry;
    const auto [found, data] = Find(c.url, entry);
    if (!c.travels) {
      // The cache was emptied, so an entry found here could only have come out of the archive.
      EXPECT_EQ(found, LookupResult::Absent);
      continue;
    }
    ASSERT_EQ(found, LookupResult::Found);
    // The lookup's success alone does not show the stored spelling; the address in capitals must
    // come back in capitals.
    EXPECT_EQ(entry.url, c.url);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(entry.headers, c.headers);
    EXPECT_EQ(entry.entryType, c.type);
    EXPECT_EQ(entry.lastModified, c.lastModified);
    // Together the two checks let the expiry come back up to 2 seconds early but not a full second
    // late. At(86'401) returned as At(86'400) gives 1 and passes.
    EXPECT_LE(SecondsApart(c.expires, entry.expires), 1);
    EXPECT_GE(SecondsApart(c.expires, entry.expires), 0);
  }
}

TEST_F(WinInetTransferTest, ImportKeepsWhatTheCacheHoldsAsNewOrNewer) {
  // The pages share type, headers and expiry, so only the modification time can decide between the
  // archived and the cached one.
  const auto page = [](const char* url, std::string data, FileTime time) {
    return CacheCase{url, std::move(data), platform::kNormalCacheEntry, kPageHeaders, time, At(0), true};
  };
  Fill({page("http://a.example.test/", "archived a", At(100)),
        page("http://b.example.test/", "archived b", At(100)),
        page("http://c.example.test/", "archived c", At(100)),
        page("http://d.example.test/", "archived d", At(100))});
  ASSERT_EQ(Run(JobKind::Export).entriesWritten, 4u);

  testing::EmptyCache(profile.cache());
  // The cache now holds one page newer than its archived copy, one equally new and one older,
  // while d is absent.
  Fill({page("http://a.example.test/", "newer in cache", At(101)),
        page("http://b.example.test/", "as new in cache", At(100)),
        page("http://c.example.test/", "older in cache", At(99))});
  const JobOutcome imported = Run(JobKind::Import);
  ASSERT_EQ(imported.end, JobEnd::Completed) << imported.failure.messageKey;
  // Kept are a (101 against 100) and b (100 against 100). Restored are c (99 against 100) and d,
  // which the cache lacks.
  EXPECT_EQ(imported.entriesKept, 2u);
  EXPECT_EQ(imported.entriesRestored, 2u);

  // For b both times are equal, so only the data tells a kept entry from an overwritten one.
  const struct {
    const char* url;
    const char* data;
    FileTime lastModified;
  } expected[] = {{"http://a.example.test/", "newer in cache", At(101)},
                  {"http://b.example.test/", "as new in cache", At(100)},
                  {"http://c.example.test/", "archived c", At(100)},
                  {"http://d.example.test/", "archived d", At(100)}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.url);
    CacheEntryInfo entry;
    const auto [found, data] = Find(e.url, entry);
    ASSERT_EQ(found, LookupResult::Found);
    EXPECT_EQ(data, e.data);
    EXPECT_EQ(entry.lastModified, e.lastModified);
  }
  // Replacing c must not leave a second entry beside it.
  EXPECT_EQ(profile.Entries().size(), 4u);
}

// Archives in folders of any name, and deeper than 260 characters: the names
// cross the system as wide text, so none is lost to a code page.
TEST_F(WinInetTransferTest, ArchivesInFoldersOfAnyNameAndLength) {
  Fill({kCases[0], kCases[1]});
  // Four characters and six levels of 46, separator included, make 280, so the path passes 260
  // wherever the profile lies. Each name has 45 characters, well within the limit for a single
  // folder name.
  const std::string deep = [] {
    std::string path = "deep";
    for (int level = 0; level < 6; ++level) path += "\\" + std::string(45, static_cast<char>('a' + level));
    return path;
  }();
  const struct {
    const char* what;
    std::string folder;
  } cases[] = {
      {"accented Latin", "J\xC3\xBCrgen"},
      {"accented Latin 2", "caf\xC3\xA9"},
      {"Greek", "\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF"},
      {"CJK", "\xE6\xA1\xA3\xE6\xA1\x88"},
      {"over 260 characters", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = profile.Folder() + "\\" + c.folder;
    ASSERT_TRUE(platform::CreateDirectories(folder));
    const std::string archive = folder + "\\cache.zip";
    if (c.folder == deep) EXPECT_GT(archive.size(), 260u);
    Session& session = profile.session();
    // Run is bound to the fixture's own archive path, so the two jobs are opened and closed by
    // hand here.
    uint64_t job = session.job.Begin();
    const JobOutcome exported = RunExportBody(session, archive);
    session.job.End(job);
    ASSERT_EQ(exported.end, JobEnd::Completed) << exported.failure.messageKey << " " << exported.failure.file;
    EXPECT_EQ(exported.entriesWritten, 2u);
    EXPECT_TRUE(platform::FileExists(archive));
    job = session.job.Begin();
    const JobOutcome imported = RunImportBody(session, archive);
    session.job.End(job);
    ASSERT_EQ(imported.end, JobEnd::Completed) << imported.failure.messageKey;
    // Nothing is emptied between the jobs, so the import finds both entries as new as the archived
    // ones. Counting two as kept shows that it read both from the archive.
    EXPECT_EQ(imported.entriesKept, 2u);
  }
}

// A cached file that another program holds open without sharing is skipped,
// and the outcome names it with the system's reason.
TEST_F(WinInetTransferTest, AnEntryHeldLockedIsNamedWithItsReason) {
  Fill({kCases[0], kCases[1]});
  CacheEntryInfo entry;
  ASSERT_EQ(profile.cache().Lookup(kCases[1].url, entry), LookupResult::Found);
  // Share mode 0 makes every other open of the file fail while this handle is open, even from the
  // same process.
  const HANDLE lock = ::CreateFileA(entry.localFileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // The handle is closed before the checks, so the file is free again however they turn out.
  const JobOutcome exported = Run(JobKind::Export);
  ::CloseHandle(lock);
  EXPECT_EQ(exported.end, JobEnd::Completed);
  EXPECT_EQ(exported.entriesWritten, 1u);
  EXPECT_EQ(exported.entriesSkipped, 1u);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(exported.firstSkipped.rfind(std::string(kCases[1].url) + ": ", 0), 0u) << exported.firstSkipped;
  // Something must follow the URL, the colon and the space. The reason's wording belongs to the
  // system and is not compared.
  EXPECT_GT(exported.firstSkipped.size(), std::string(kCases[1].url).size() + 2) << exported.firstSkipped;
}

}  // namespace
}  // namespace tavrolunde::transfer
