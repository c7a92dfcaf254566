// The export and import jobs over a Chromium cache. The quirks covered: a
// cache goes through an archive into another Chromium cache under exactly
// its own keys (every partition, so the same file names); it goes into any
// other cache with its key as a header line, and comes back under that key;
// cookies of an archive are read through and counted, never written; an
// entry whose body fails its CRC (a browser still writing it) is skipped;
// the report finds the titles of pages that are slices of their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "chromium/chromium_fixture.h"
#include "platform/cache_walk.h"
#include "platform/chromium/chromium_cache.h"
#include "transfer/jobs.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde {
namespace {

using platform::CacheEntryInfo;
using testing::TestProfile;

// URL -> body of every entry.
std::map<std::string, std::string> Bodies(platform::UrlCache& cache) {
  std::map<std::string, std::string> bodies;
  platform::WalkCacheEntries(
      cache,
      [&bodies](const CacheEntryInfo& entry) {
        bodies[entry.url] =
            testing::ReadFileBytes(entry.localFileName).substr(entry.dataOffset, entry.sizeLow);
      },
      [] {});
  return bodies;
}

std::vector<std::string> EntryFiles(const std::string& folder) {
  std::vector<std::string> names = testing::FilesIn(folder);
  std::erase_if(names, [](const std::string& name) { return !name.ends_with("_0"); });
  return names;
}

class ChromiumTransferTest : public ::testing::Test {
 protected:
  ChromiumTransferTest() { testing::CopyFixtureCache(sourceFolder_); }

  JobOutcome Run(TestProfile& profile, platform::UrlCache* cache, JobKind kind) {
    if (cache) profile.session().cache = cache;
    Session& session = profile.session();
    const uint64_t job = session.job.Begin();
    JobOutcome outcome = kind == JobKind::Export ? transfer::RunExportBody(session, archive_)
                                                 : transfer::RunImportBody(session, archive_);
    session.job.End(job);
    return outcome;
  }

  testing::ScratchFolder scratch_;
  std::string sourceFolder_ = scratch_.Path() + "/source/Cache_Data/";
  std::string targetFolder_ = scratch_.Path() + "/target/Cache_Data/";
  std::string archive_ = scratch_.Path() + "/cache.zip";
  std::unique_ptr<platform::UrlCache> source_ = platform::OpenChromiumCache(sourceFolder_);
  std::unique_ptr<platform::UrlCache> target_ = platform::OpenChromiumCache(targetFolder_);
};

TEST_F(ChromiumTransferTest, ChromiumToChromiumKeepsEveryKeyAndBody) {
  TestProfile from, to;
  from.session().options.DontGenerateList = 8;
  const JobOutcome exported = Run(from, source_.get(), JobKind::Export);
  ASSERT_FALSE(exported.Failed());
  EXPECT_EQ(exported.entriesWritten, 6u);

  to.session().options.DontGenerateList = 8;
  const JobOutcome imported = Run(to, target_.get(), JobKind::Import);
  ASSERT_FALSE(imported.Failed());
  EXPECT_EQ(imported.entriesRestored, 6u);
  EXPECT_EQ(EntryFiles(targetFolder_), EntryFiles(sourceFolder_));
  EXPECT_EQ(Bodies(*target_), Bodies(*source_));

  // Again: the cache holds every entry as new.
  const JobOutcome again = Run(to, target_.get(), JobKind::Import);
  EXPECT_EQ(again.entriesRestored, 0u);
  EXPECT_EQ(again.entriesKept, 6u);
}

TEST_F(ChromiumTransferTest, TheKeyTravelsThroughAnotherCacheAsAHeaderLine) {
  TestProfile from, middle, to;
  middle.session().options.DontGenerateList = 8;
  to.session().options.DontGenerateList = 8;
  ASSERT_EQ(Run(from, source_.get(), JobKind::Export).entriesWritten, 6u);
  ASSERT_EQ(Run(middle, nullptr, JobKind::Import).entriesRestored, 6u);
  for (const CacheEntryInfo& entry : middle.Entries()) {
    EXPECT_NE(entry.headers.find("\r\nX-Tavrolunde-Cache-Key: 1/0/_dk_http://site.test "), std::string::npos)
        << entry.url;
  }
  ASSERT_EQ(Run(middle, nullptr, JobKind::Export).entriesWritten, 6u);
  ASSERT_EQ(Run(to, target_.get(), JobKind::Import).entriesRestored, 6u);
  EXPECT_EQ(EntryFiles(targetFolder_), EntryFiles(sourceFolder_));
}

TEST_F(ChromiumTransferTest, CookiesAreLeftOutAndCounted) {
  TestProfile from, to;
  from.AddEntry("Cookie:user@site.test/", "id=1", platform::kCookieCacheEntry | platform::kNormalCacheEntry);
  from.AddEntry("http://site.test/page.html", "<title>Page</title>", platform::kNormalCacheEntry,
                "HTTP/1.1 200 OK\r\n\r\n");
  ASSERT_EQ(Run(from, nullptr, JobKind::Export).entriesWritten, 2u);
  to.session().options.DontGenerateList = 8;
  const JobOutcome imported = Run(to, target_.get(), JobKind::Import);
  EXPECT_EQ(imported.entriesRestored, 1u);
  EXPECT_EQ(imported.cookiesLeftOut, 1u);
  EXPECT_EQ(imported.entriesSkipped, 0u);
  EXPECT_EQ(EntryFiles(targetFolder_).size(), 1u);
}

TEST_F(ChromiumTransferTest, EntriesThatFailTheirChecksAreSkippedByTheExport) {
  const std::vector<std::string> names = EntryFiles(sourceFolder_);
  std::string bytes = testing::ReadFileBytes(sourceFolder_ + names[0]);
  bytes[24 + testing::GetLittleEndian32(bytes, 12)] ^= 1;  // the body's first byte: its CRC fails
  testing::WriteFileBytes(sourceFolder_ + names[0], bytes);
  bytes = testing::ReadFileBytes(sourceFolder_ + names[1]);
  testing::WriteFileBytes(sourceFolder_ + names[1], bytes.substr(0, bytes.size() - 1));
  TestProfile from;
  const JobOutcome exported = Run(from, source_.get(), JobKind::Export);
  ASSERT_FALSE(exported.Failed());
  EXPECT_EQ(exported.entriesWritten, 4u);
  EXPECT_EQ(exported.entriesSkipped, 2u);
}

TEST_F(ChromiumTransferTest, TheReportFindsTitlesInsideEntryFiles) {
  TestProfile from, to;
  ASSERT_EQ(Run(from, source_.get(), JobKind::Export).entriesWritten, 6u);
  to.session().options.DontGenerateList = 0;
  const JobOutcome imported = Run(to, target_.get(), JobKind::Import);
  ASSERT_FALSE(imported.reportFile.empty());
  const std::string report = testing::ReadFileBytes(imported.reportFile);
  EXPECT_NE(report.find("Harbour Index"), std::string::npos);
  EXPECT_NE(report.find("About the harbour"), std::string::npos);
  // The report lies beside the entries, under a name the browser ignores.
  EXPECT_EQ(std::filesystem::path(imported.reportFile).parent_path(),
            std::filesystem::path(targetFolder_).parent_path());
  EXPECT_EQ(EntryFiles(targetFolder_).size(), 6u);
}

}  // namespace
}  // namespace tavrolunde
