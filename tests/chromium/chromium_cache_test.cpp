// The URL-cache port over a Cache_Data folder. The quirks covered: a walk
// lists only entries whose files check out and counts the others (a file the
// browser is still writing, a damaged one), never `todelete_` files or ours;
// a written entry is one Chromium's own layout, found again by its key, with
// headers that keep it fresh; a key carried in the headers is used only when
// it names the record's URL; an `index` of another backend version stops
// every write; no name from a key or a URL becomes a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "chromium/chromium_fixture.h"
#include "transfer/transfer_fixture.h"
#include "platform/cache_walk.h"
#include "platform/chromium/cache_key.h"
#include "platform/chromium/chromium_cache.h"
#include "platform/chromium/entry_file.h"
#include "platform/chromium/http_headers.h"
#include "platform/chromium/response_info.h"
#include "platform/last_error.h"

namespace tavrolunde {
namespace {

using platform::CacheEntryInfo;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Has to equal the port in the URLs of the fixture cache, since the walk test looks its entries up
// by full URL.
constexpr std::string_view kPort = "35107";

std::string SiteUrl(std::string_view path) {
  return "http://site.test:" + std::string(kPort) + "/" + std::string(path);
}

// Copies the visited entries, so they can be examined after the walk. An end other than Complete
// marks the test as failed but still returns what was collected.
std::vector<CacheEntryInfo> Walk(platform::UrlCache& cache) {
  std::vector<CacheEntryInfo> entries;
  const platform::WalkEnd end = platform::WalkCacheEntries(
      cache, [&entries](const CacheEntryInfo& entry) { entries.push_back(entry); }, [] {});
  EXPECT_EQ(end, platform::WalkEnd::Complete);
  return entries;
}

// The body is a slice of the entry file, not a file of its own; key and headers share that file,
// so reading it whole would give more than the body.
std::string DataOf(const CacheEntryInfo& entry) {
  return ReadFileBytes(entry.localFileName).substr(entry.dataOffset, entry.sizeLow);
}

// Writes one entry through Create and Commit, as the import does.
bool WriteEntry(platform::UrlCache& cache, std::string_view url, std::string_view body,
                std::string_view headers, uint32_t type = platform::kNormalCacheEntry,
                FileTime lastModified = {}) {
  // The body's size is announced before any byte is written, and the same headers go into both
  // request and commit, because a key carried in them takes part in choosing the entry.
  platform::EntryRequest request{url, body.size(), "", headers, type};
  std::string localFileName;
  platform::File file;
  if (!cache.CreateAndOpen(request, localFileName, file)) return false;
  // The file is closed before Commit is called, and a failed step ends the sequence without a
  // commit. The refusal tests rely on the false returned from any of these steps.
  if (!file.IsOpen() || !file.Write(body.data(), body.size()) || !file.Close()) return false;
  platform::CommitRequest commit;
  commit.url = url;
  commit.localFileName = localFileName;
  commit.headers = headers;
  commit.entryType = type;
  commit.lastModified = lastModified;
  return cache.Commit(commit);
}

class ChromiumCacheTest : public ::testing::Test {
 protected:
  // Must stay declared before folder_, whose initialiser calls scratch_.Path(); members are
  // initialised in the order of declaration.
  testing::ScratchFolder scratch_;
  // The trailing slash matters because the tests append file names directly. The folder is not
  // created here, so tests that skip the fixture copy start without one.
  std::string folder_ = scratch_.Path() + "/Cache_Data/";
};

TEST_F(ChromiumCacheTest, AWalkListsChromiumsEntriesWithTheirUrlsHeadersAndBodies) {
  testing::CopyFixtureCache(folder_);
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  const std::vector<CacheEntryInfo> entries = Walk(*cache);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(cache->EntriesPassedOver(), 0u);
  // The pointers refer into the vector above, which must not change while the map is in use.
  std::map<std::string, const CacheEntryInfo*> byUrl;
  for (const CacheEntryInfo& entry : entries) byUrl[entry.url] = &entry;
  // Checked with an assertion because operator[] would insert a null pointer for a missing URL,
  // and the next line dereferences it.
  ASSERT_TRUE(byUrl.count(SiteUrl("style.css")));
  const CacheEntryInfo& style = *byUrl[SiteUrl("style.css")];
  EXPECT_EQ(DataOf(style), "body{color:#123}\n");
  EXPECT_EQ(style.entryType, platform::kNormalCacheEntry);
  EXPECT_TRUE(style.headers.starts_with("HTTP/1.0 200 OK\r\nServer: "));
  EXPECT_NE(style.headers.find("\r\nContent-type: text/css\r\n"), std::string::npos);
  // The port adds the cache key as the last header line, which lets a later import put the entry
  // back under the same key. The key is a prefix, two sites and the resource's URL, separated by
  // spaces.
  EXPECT_TRUE(style.headers.ends_with(
      "\r\nX-Tavrolunde-Cache-Key: 1/0/_dk_http://site.test http://site.test " + SiteUrl("style.css") +
      "\r\n\r\n"));
  // Last-Modified is the file's time on the server; max-age=86400 counts from the response.
  EXPECT_NE(ToTicks(style.lastModified), 0u);
  EXPECT_GT(ToTicks(style.expires), ToTicks(style.lastModified));
  // A resource from another host is listed under its own URL, the last part of its key, not under
  // the site of the page that loaded it.
  EXPECT_TRUE(byUrl.count("http://other.test:" + std::string(kPort) + "/cross.png"));
  const CacheEntryInfo& about = *byUrl[SiteUrl("about.html")];
  EXPECT_EQ(about.headers.find("Set-Cookie"), std::string::npos);  // Chromium never stored it
}

// Damages two of the six fixture entries and adds three files that are no entries for this walk:
// one marked for deletion, one with the suffix _1 and one under our own temporary name.
TEST_F(ChromiumCacheTest, FilesThatFailAChecksArePassedOverAndCounted) {
  testing::CopyFixtureCache(folder_);
  // The test relies on an order that puts entry files before `index`, as the first three names are
  // used as entries.
  const std::vector<std::string> names = testing::FilesIn(folder_);
  const std::string victim = folder_ + names[0];
  std::string bytes = ReadFileBytes(victim);
  // The shortened copy is taken before the version byte is changed, so the version plays no part
  // in its rejection.
  WriteFileBytes(folder_ + names[1], bytes.substr(0, bytes.size() - 30));  // being written
  bytes[8] = 4;  // another entry version
  WriteFileBytes(victim, bytes);
  WriteFileBytes(folder_ + "todelete_" + names[2], ReadFileBytes(folder_ + names[2]));
  WriteFileBytes(folder_ + "0123456789abcdef_1", "stream 2");
  WriteFileBytes(folder_ + "tavrolunde-new-1", "half an import");
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  // Six entries less the two damaged ones leave 4. The three added files are neither listed nor
  // counted, so the count stays at 2.
  EXPECT_EQ(Walk(*cache).size(), 4u);
  EXPECT_EQ(cache->EntriesPassedOver(), 2u);
}

// Follows one entry through write, lookup, raw layout check and removal.
TEST_F(ChromiumCacheTest, AWrittenEntryIsFoundByItsKeyAndReadsBackAsWritten) {
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  // Chosen to exercise the key: a public suffix of two labels, subdomains, a port, a query and a
  // fragment.
  const std::string url = "http://www.shop.example.co.uk:8080/a/page.html?x=1#top";
  const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nSet-Cookie: a=b\r\n"
                              "Date: Mon, 01 Jan 2024 00:00:00 GMT\r\nCache-Control: no-cache\r\n\r\n";
  const FileTime lastModified = FromTicks(133500000000000000ULL);  // 2024-01-17 21:20:00
  ASSERT_TRUE(WriteEntry(*cache, url, "<title>Shop</title>", headers, platform::kNormalCacheEntry,
                         lastModified));

  // The index is v9, no entry list is left for the browser to trust, and only the entry is new.
  EXPECT_EQ(ReadFileBytes(folder_ + "index").size(), 24u);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "index-dir/the-real-index"));
  // The site loses subdomains and port, giving example.co.uk and not co.uk, while the URL part
  // keeps port and query. The fragment "#top" is dropped, as it is never sent to a server.
  const std::string key = "1/0/_dk_http://example.co.uk http://example.co.uk "
                          "http://www.shop.example.co.uk:8080/a/page.html?x=1";
  const std::string name = platform::chromium::EntryHashName(key) + "_0";
  // Comparing the whole list also proves that no temporary file of the import remains.
  EXPECT_EQ(testing::FilesIn(folder_), (std::vector<std::string>{name, "index"}));

  CacheEntryInfo entry;
  ASSERT_EQ(cache->Lookup(url, entry), platform::LookupResult::Found);
  EXPECT_EQ(entry.url, "http://www.shop.example.co.uk:8080/a/page.html?x=1");
  EXPECT_EQ(DataOf(entry), "<title>Shop</title>");
  EXPECT_EQ(entry.lastModified, lastModified);
  // Headers the browser never stores and stale freshness are gone; the entry is fresh.
  EXPECT_EQ(entry.headers.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(entry.headers.find("no-cache"), std::string::npos);
  EXPECT_EQ(entry.headers.find("Date:"), std::string::npos);
  // 2592000 seconds are 30 days. This line takes the place of the no-cache directive, which would
  // make the browser ask the server again before using the entry.
  EXPECT_NE(entry.headers.find("Cache-Control: max-age=2592000\r\n"), std::string::npos);
  // The input had no Content-Length; 19 is the length of "<title>Shop</title>".
  EXPECT_NE(entry.headers.find("Content-Length: 19\r\n"), std::string::npos);
  EXPECT_NE(entry.headers.find("Last-Modified: Wed, 17 Jan 2024 21:20:00 GMT\r\n"), std::string::npos);

  // The whole file is Chromium's layout, with both CRCs and the key's digest.
  platform::File file(entry.localFileName, platform::FileMode::ReadPlain);
  platform::chromium::EntryLayout layout;
  // Reads the file with the lower-level parser and not through the cache, so the layout is checked
  // apart from Lookup.
  ASSERT_EQ(platform::chromium::ReadEntryLayout(file, ReadFileBytes(entry.localFileName).size(), layout),
            platform::chromium::EntryCheck::Ok);
  EXPECT_EQ(layout.key, key);
  ASSERT_TRUE(entry.dataCrc32.has_value());

  // The first removal succeeds and the second returns false, so callers can tell a removed entry
  // from one that was not there.
  ASSERT_TRUE(cache->Remove(url));
  EXPECT_EQ(cache->Lookup(url, entry), platform::LookupResult::Absent);
  EXPECT_FALSE(cache->Remove(url));
}

TEST_F(ChromiumCacheTest, ACarriedKeyIsUsedOnlyWhenItNamesTheRecordsUrl) {
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  const std::string url = "http://other.test:81/frame.html";
  const std::string iframeKey = "1/0/_dk_s_http://site.test http://other.test " + url;
  const struct {
    const char* what;
    std::string carried;
    std::string keptUnder;
  } cases[] = {
      {"iframe key", iframeKey, iframeKey},
      {"key of another URL", "1/0/_dk_http://a.test http://a.test http://a.test/x", ""},
      {"path in the key", "1/0/_dk_http://a.test/../.. http://a.test " + url, ""},
      {"unknown prefix", "9/0/_dk_http://site.test http://site.test " + url, ""},
      {"no key line", "", ""},
  };
  for (const auto& c : cases) {
    const std::string headers = "HTTP/1.1 200 OK\r\n" +
                                (c.carried.empty() ? "" : "X-Tavrolunde-Cache-Key: " + c.carried + "\r\n") +
                                "\r\n";
    ASSERT_TRUE(WriteEntry(*cache, url, "frame", headers)) << c.what;
    const std::string key = c.keptUnder.empty() ? platform::chromium::TypedNavigationKey(url) : c.keptUnder;
    const std::string path = folder_ + platform::chromium::EntryHashName(key) + "_0";
    EXPECT_TRUE(std::filesystem::exists(path)) << c.what;
    // The lookup gets the same headers as the write, so both arrive at the same key. The URL alone
    // could not tell that an entry belongs to a frame on another site.
    platform::EntryRequest request{url, 5, "", headers, platform::kNormalCacheEntry};
    CacheEntryInfo entry;
    ASSERT_EQ(cache->LookupFor(request, entry), platform::LookupResult::Found) << c.what;
    // A rejected key must not survive in the headers either: the line read back names the key
    // actually used.
    EXPECT_NE(entry.headers.find("X-Tavrolunde-Cache-Key: " + key + "\r\n"), std::string::npos);
    // The carried line is not stored twice.
    EXPECT_EQ(entry.headers.find("X-Tavrolunde-Cache-Key"), entry.headers.rfind("X-Tavrolunde-Cache-Key"));
    // Four of the five cases end under the same file name, so a file left here would let the next
    // case pass without a write.
    std::filesystem::remove(path);
  }
}

TEST_F(ChromiumCacheTest, CookiesAndUrlsWithoutASiteAreNotWritten) {
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  // The cookie bit decides even when the normal bit is set beside it.
  EXPECT_FALSE(cache->KeepsEntryType(platform::kCookieCacheEntry | platform::kNormalCacheEntry));
  EXPECT_TRUE(cache->KeepsEntryType(platform::kNormalCacheEntry));
  EXPECT_FALSE(WriteEntry(*cache, "http://site.test/", "a=b", "", platform::kCookieCacheEntry));
  // Here the type is the normal one, so the refusal has to come from the URL, which has no host to
  // derive a site from.
  EXPECT_FALSE(WriteEntry(*cache, "Cookie:user@site.test/", "a=b", ""));
  EXPECT_FALSE(WriteEntry(*cache, "Visited: user@http://site.test/", "x", ""));
  // The folder may not exist at all, which is tested first; if it does, one file is tolerated, as
  // opening a cache may leave an `index`.
  EXPECT_FALSE(std::filesystem::exists(folder_) && testing::FilesIn(folder_).size() > 1);
}

TEST_F(ChromiumCacheTest, AnIndexOfAnotherVersionStopsEveryReadAndWrite) {
  testing::CopyFixtureCache(folder_);
  std::string index = ReadFileBytes(folder_ + "index");
  // The version is the little-endian number at byte 8. It is set to 10, one above the 9 this port
  // writes.
  testing::PutLittleEndian32(index, 8, 10);
  WriteFileBytes(folder_ + "index", index);
  // Listed after the index is altered and before the cache is opened, so any file the cache adds
  // or removes shows at the end.
  const std::vector<std::string> before = testing::FilesIn(folder_);
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  std::size_t visited = 0;
  EXPECT_EQ(platform::WalkCacheEntries(*cache, [&visited](const CacheEntryInfo&) { ++visited; }, [] {}),
            platform::WalkEnd::Failed);
  EXPECT_EQ(visited, 0u);
  EXPECT_FALSE(WriteEntry(*cache, SiteUrl("new.html"), "new", ""));
  // Read straight after the refused write, before another call can replace the last error.
  EXPECT_EQ(platform::LastError(), platform::ErrorNotSupported());
  CacheEntryInfo entry;
  // Failed and not Absent: the entry is in the folder, and a caller must not conclude that it is
  // missing.
  EXPECT_EQ(cache->Lookup(SiteUrl("style.css"), entry), platform::LookupResult::Failed);
  EXPECT_EQ(testing::FilesIn(folder_), before);
}

// Writes the same URL twice, with a planted file of sparse data in between. If that file outlived
// the replacement, ranges of the old body would stand beside the new one.
TEST_F(ChromiumCacheTest, ReplacingAnEntryKeepsOneFileAndDropsItsOtherStreams) {
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder_);
  const std::string url = "http://site.test/big.bin";
  ASSERT_TRUE(WriteEntry(*cache, url, "first", ""));
  // The files of one entry share this hash of the key and differ in the suffix, _0 for the main
  // file and _s for sparse data.
  const std::string stem = folder_ + platform::chromium::EntryHashName(platform::chromium::TypedNavigationKey(url));
  WriteFileBytes(stem + "_s", "sparse ranges of the old body");
  ASSERT_TRUE(WriteEntry(*cache, url, "second body", ""));
  CacheEntryInfo entry;
  ASSERT_EQ(cache->Lookup(url, entry), platform::LookupResult::Found);
  EXPECT_EQ(DataOf(entry), "second body");
  EXPECT_FALSE(std::filesystem::exists(stem + "_s"));
  // The two files are the entry's _0 file and `index`.
  EXPECT_EQ(testing::FilesIn(folder_).size(), 2u);
}

TEST(CacheKey, SitesComeFromThePublicSuffixList) {
  using platform::chromium::SiteOfUrl;
  // A site is the scheme and the registrable domain in lower case, without user, port or path.
  // Addresses and "localhost" have no public suffix and stand whole. An empty result means that no
  // key can be formed, which is how cookie records are kept out.
  const struct {
    std::string_view url;
    std::string_view site;
  } cases[] = {
      {"http://site.test:8081/index.html", "http://site.test"},
      {"https://WWW.Example.COM/a#b", "https://example.com"},
      {"http://a.b.example.co.uk/", "http://example.co.uk"},
      {"http://user:pw@host.example.org:1/", "http://example.org"},
      {"http://127.0.0.1:8000/x", "http://127.0.0.1"},
      {"http://localhost/", "http://localhost"},
      {"Cookie:user@site.test/", ""},
      {"http:///nohost", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SiteOfUrl(c.url), c.site) << c.url;
  // The port is missing from both sites but stays in the URL, so two ports of one host share a
  // site and still have separate entries.
  EXPECT_EQ(platform::chromium::TypedNavigationKey("http://site.test:8081/style.css#x"),
            "1/0/_dk_http://site.test http://site.test http://site.test:8081/style.css");
}

}  // namespace
}  // namespace tavrolunde
