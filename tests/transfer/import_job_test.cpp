// The Import job. The quirks covered: a cache entry as new as the record, or
// newer, is never replaced, whatever the size of its headers; the old entry
// stays until the new one is committed; every way the archive can be damaged
// ends with its message and keeps what was restored before it.
#include <gtest/gtest.h>


#include <filesystem>
#include <map>
#include <set>

#include "feedback/job_feedback.h"
#include "platform/last_error.h"
#include "report/site_report.h"
#include "transfer/python_zip.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using platform::CacheEntryInfo;
using testing::FilesIn;
using testing::Hex;
using testing::ReadFileBytes;
using testing::RecordingHistory;
using testing::TestProfile;
using testing::WriteArchiveWithPython;
using testing::WriteFileBytes;

// Marks an entry as HTML, so that its title reaches the history, but names no character set.
constexpr const char* kHtmlHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

// One cache entry as a test compares it: everything an archive carries.
struct Carried {
  // The content of the local file and not its name: the store hands out the name in Create, so it
  // may differ between two profiles that hold the same entry.
  std::string bytes;
  uint32_t type = 0;
  std::string headers;
  uint64_t lastModified = 0;
  uint64_t expires = 0;
  // Compares every field, so a field added here counts at once; Contents has to fill it, or it
  // compares equal by its default.
  friend bool operator==(const Carried&, const Carried&) = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Carried.
// Only 40 bytes of content and the size of the headers are printed, because entries here run to
// 100000 bytes and headers to 70000.
std::ostream& operator<<(std::ostream& out, const Carried& c) {
  return out << "{bytes " << ::testing::PrintToString(c.bytes.substr(0, 40)) << " type " << c.type
             << " headers " << c.headers.size() << " lm " << c.lastModified << " ex " << c.expires
             << "}";
}

// Reads the files at once, so the result stays valid as a picture of the profile when a later
// import changes it. Keying by URL makes two profiles comparable whatever order their entries come
// in.
std::map<std::string, Carried> Contents(TestProfile& profile) {
  std::map<std::string, Carried> contents;
  for (const CacheEntryInfo& entry : profile.Entries()) {
    contents[entry.url] = Carried{ReadFileBytes(entry.localFileName), entry.entryType,
                                  entry.headers, ToTicks(entry.lastModified),
                                  ToTicks(entry.expires)};
  }
  return contents;
}

// Every file the store holds, for telling that no orphan was left.
std::set<std::string> StoreFiles(TestProfile& profile) {
  std::set<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(profile.CacheFolder())) {
    if (item.is_regular_file()) files.insert(item.path().string());
  }
  return files;
}

// Writes the lowest byte first, whatever the byte order of the machine: 260 becomes 04 01 00 00.
std::string U32(uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
  return out;
}

// Entries are put into the source profile, exported to an archive in its folder, and imported into
// the target or a profile of the test's own. Only the target is given the recording history, so
// what it records comes from imports.
class ImportTest : public ::testing::Test {
 protected:
  ImportTest() {
    std::filesystem::create_directories(Folder());
    target.session().history = &history;
  }

  std::string Folder() { return source.Folder() + "/out"; }
  std::string Archive() { return Folder() + "/cache.zip"; }
  // Looks the text up as the program does, so expectations hold in whatever language the session
  // uses.
  std::string Text(const char* key) { return LookupText(target.session(), key); }

  // Lets the real Export job write the archive. The check for messages keeps a failed export from
  // passing as a fault of the import.
  void ExportSource() {
    testing::RunJob(source, JobKind::Export, Archive());
    ASSERT_TRUE(source.window().Messages().empty());
  }
  void Import(TestProfile& profile) { testing::RunJob(profile, JobKind::Import, Archive()); }
  void Import() { Import(target); }

  std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& message : target.window().Messages()) texts.push_back(message.text);
    return texts;
  }

  TestProfile source;
  TestProfile target;
  // Keeps each call in order, repeats included, which shows titles that were added needlessly.
  RecordingHistory history;
};

TEST_F(ImportTest, RoundTripGivesTheSameEntriesAndHistoryTitles) {
  std::string binary;
  // The product wraps modulo 2^32 and its top byte is kept: 0 gives 00, 1 gives 9E. The bytes are
  // the same on each run, and zero bytes occur among them.
  for (int i = 0; i < 100000; ++i) binary.push_back(static_cast<char>((i * 2654435761u) >> 24));
  source.AddEntry("http://h/index.html", "<html><title>Home&nbsp;page</title></html>", 0x1,
                  kHtmlHeaders, FromTicks(0x01d710b4157aa007), FromTicks(0x01e32ee3677dd300));
  // Differs from the page above in its type bits, its bare "text/htm" header and its capital tags,
  // all of which must survive or be recognised.
  source.AddEntry("http://h/about.htm", "<TITLE>About</TITLE>", 0x10001,
                  "Content-Type: text/htm\r\n", FromTicks(2), FromTicks(3));
  source.AddEntry("http://h/notitle.html", "<p>none</p>", 0x1, kHtmlHeaders, FromTicks(4), {});
  source.AddEntry("http://h/style.css", "body{}", 0x1, "Content-Type: text/css\r\n",
                  FromTicks(5), FromTicks(6));
  source.AddEntry("Cookie:user@h/", "id=1", 0x100001, "", FromTicks(7), FromTicks(8));
  source.AddEntry("https://h/logo.png", binary, 0x1, "", FromTicks(9), FromTicks(10));
  source.AddEntry("http://h/long-headers", "x", 0x1, std::string(6000, 'h'), FromTicks(11),
                  FromTicks(12));
  ExportSource();

  // Into an empty profile with a history that keeps one title per URL.
  TestProfile real;
  // Uses a profile of its own because the fixture has replaced the target's history with the
  // recording one.
  Import(real);

  EXPECT_EQ(Contents(real), Contents(source));
  // Two of the seven entries qualify: the others have no title, are not HTML, or carry no content
  // type.
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"http://h/about.htm", "About"}, {"http://h/index.html", "Home page"}};
  EXPECT_EQ(real.MemoryHistory().Pages(), titles);
  EXPECT_TRUE(real.window().Messages().empty());
  EXPECT_EQ(real.window().Status(), "");
  EXPECT_EQ(real.window().Title(), "Tavrolunde");
  // One per exported entry, including those that give no history title.
  EXPECT_EQ(real.session().jobTotal, 7);
  EXPECT_TRUE(real.TempFiles().empty());

  // A second import finds every record as new as the cache's entry.
  const std::vector<CacheEntryInfo> before = real.Entries();
  // The profile's own history keeps one title per URL and would hide a title added a second time;
  // this one records each call.
  RecordingHistory second;
  real.session().history = &second;
  const std::size_t statusesBefore = real.window().StatusTexts().size();
  Import(real);
  const std::vector<CacheEntryInfo> after = real.Entries();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The contents would be equal even after a needless replacement, since the records match the
    // entries. An unchanged file name shows that the entry was left alone, because a replacement
    // is written to a new file while the old one still exists.
    EXPECT_EQ(after[i].localFileName, before[i].localFileName) << after[i].url;
  }
  EXPECT_TRUE(second.Added().empty());
  const auto statuses = real.window().StatusTexts();
  // Starts after the texts of the first import, which showed the same URLs and would satisfy the
  // check by themselves.
  const std::set<std::string> shown(statuses.begin() + static_cast<std::ptrdiff_t>(statusesBefore),
                                    statuses.end());
  // A record that is skipped as not newer still has its URL shown.
  for (const CacheEntryInfo& entry : before) EXPECT_TRUE(shown.count(entry.url)) << entry.url;
  EXPECT_EQ(real.window().Status(), "");
}

struct NewerWinsCase {
  const char* what;
  bool inCache;
  uint64_t cacheTime;
  // Bytes added to the ordinary headers of the cache entry, to make its look-up need a large
  // result.
  std::size_t cacheHeaderBytes;
  uint64_t recordTime;
  bool replaced;
};

// Each row gets a URL of its own, so one export and one import cover them all. With the cache at
// 200 and the record at 100 the cache's page stays; at 100 against 200 it is replaced; at 150
// against 150 it stays, because only a strictly newer record wins.
TEST_F(ImportTest, NewerWins) {
  const NewerWinsCase cases[] = {
      {"cache newer", true, 200, 10, 100, false},
      {"cache older", true, 100, 10, 200, true},
      {"equal times", true, 150, 10, 150, false},
      {"cache newer, long headers", true, 200, 6000, 100, false},
      {"cache older, long headers", true, 100, 6000, 200, true},
      {"equal times, long headers", true, 150, 70000, 150, false},
      {"absent", false, 0, 0, 100, true},
  };
  const std::string html = std::string(kHtmlHeaders);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const NewerWinsCase& c = cases[i];
    const std::string url = "http://h/case" + std::to_string(i) + ".html";
    source.AddEntry(url, "<title>archive</title>", 0x1, html, FromTicks(c.recordTime));
    if (c.inCache) {
      target.AddEntry(url, "<title>cache</title>", 0x1,
                      html + std::string(c.cacheHeaderBytes, 'c'), FromTicks(c.cacheTime));
    }
  }
  ExportSource();
  Import();

  auto contents = Contents(target);
  std::set<std::string> historyUrls;
  for (const auto& [url, title] : history.Added()) historyUrls.insert(url);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const NewerWinsCase& c = cases[i];
    const std::string url = "http://h/case" + std::to_string(i) + ".html";
    // For a URL that is missing, the index operator makes an empty entry, which then fails the
    // comparison of the bytes below.
    const Carried& entry = contents[url];
    EXPECT_EQ(entry.bytes, c.replaced ? "<title>archive</title>" : "<title>cache</title>") << c.what;
    EXPECT_EQ(entry.lastModified, c.replaced ? c.recordTime : c.cacheTime) << c.what;
    // Both versions of the page have a title, so the history must follow the replacement and not
    // the mere presence of a titled record.
    EXPECT_EQ(historyUrls.count(url), c.replaced ? 1u : 0u) << c.what;
  }
  EXPECT_TRUE(target.window().Messages().empty());
}

// A store whose look-ups or commits fail, around the real one.
class FaultyCache : public platform::UrlCache {
 public:
  // Keeps a reference only, so the real store has to outlive this one.
  explicit FaultyCache(platform::UrlCache& real) : real_(real) {}
  // Reports Failed, which is not the same answer as an absent entry, and leaves the caller's entry
  // unfilled.
  bool failLookup = false;
  // Affects Commit alone: Create still makes its file in the real store, so the job is left with a
  // file to clear away.
  bool failCommit = false;

  std::unique_ptr<platform::CacheWalk> Walk() override { return real_.Walk(); }
  platform::LookupResult Lookup(std::string_view url, CacheEntryInfo& entry) override {
    if (failLookup) return platform::LookupResult::Failed;
    return real_.Lookup(url, entry);
  }
  bool Remove(std::string_view url) override { return real_.Remove(url); }
  bool Create(std::string_view url, uint64_t size, std::string_view extension,
              std::string& localFileName) override {
    return real_.Create(url, size, extension, localFileName);
  }
  bool Commit(const platform::CommitRequest& request) override {
    if (failCommit) return false;
    return real_.Commit(request);
  }

 private:
  platform::UrlCache& real_;
};

// The record is newer, 500 against 100, and would win if the look-up worked. A failed look-up must
// not be read as "absent", or an entry of unknown age would be overwritten.
TEST_F(ImportTest, AnEntryTheStoreCannotLookUpIsNeverOverwritten) {
  source.AddEntry("http://h/a.html", "new", 0x1, kHtmlHeaders, FromTicks(500));
  target.AddEntry("http://h/a.html", "old", 0x1, kHtmlHeaders, FromTicks(100));
  ExportSource();
  FaultyCache faulty(target.cache());
  faulty.failLookup = true;
  target.session().cache = &faulty;
  Import();
  EXPECT_EQ(Contents(target)["http://h/a.html"].bytes, "old");
  EXPECT_EQ(target.window().Status(), "");
  const auto statuses = target.window().StatusTexts();
  // The URL is shown even though its record is then passed over.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "http://h/a.html"), statuses.end());
}

TEST_F(ImportTest, AFailedCommitKeepsTheOldEntryAndLeavesNoFile) {
  source.AddEntry("http://h/a.html", "<title>new</title>", 0x1, kHtmlHeaders, FromTicks(500));
  target.AddEntry("http://h/a.html", "old", 0x1, kHtmlHeaders, FromTicks(100));
  ExportSource();
  // Kept as full paths, so an equal set afterwards means both that the old file is still there and
  // that the new one has been removed.
  const std::set<std::string> filesBefore = StoreFiles(target);
  FaultyCache faulty(target.cache());
  faulty.failCommit = true;
  target.session().cache = &faulty;
  Import();
  EXPECT_EQ(Contents(target)["http://h/a.html"].bytes, "old");
  EXPECT_EQ(StoreFiles(target), filesBefore);
  // The page has a title, but a title may be added only once its entry has been committed.
  EXPECT_TRUE(history.Added().empty());
  EXPECT_TRUE(target.window().Messages().empty());
}

TEST_F(ImportTest, AFailedWriteKeepsTheOldEntryAndWhatWasRestored) {
  for (int i = 0; i < 3; ++i) {
    source.AddEntry("http://h/p" + std::to_string(i), "new " + std::to_string(i), 0x1, "",
                    FromTicks(500));
    target.AddEntry("http://h/p" + std::to_string(i), "old " + std::to_string(i), 0x1, "",
                    FromTicks(100));
  }
  ExportSource();
  const std::set<std::string> filesBefore = StoreFiles(target);
  // Declared before the fault is set, so that it lives to the end of the test and covers an early
  // return from the ASSERT below.
  testing::FaultsCleared cleared;
  // With 2 as the last argument the first record gets through and the second fails, as the counts
  // at the end show.
  platform::faults::Fail(platform::faults::FileOp::Write, target.CacheFolder(),
                         platform::ErrorDiskFull(), 2);
  Import();

  const auto messages = target.window().Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string system = platform::SystemErrorText(platform::ErrorDiskFull());
  // The system's text ends in two characters that the message leaves out.
  EXPECT_EQ(messages[0].text, Text("Error") + ": " + system.substr(0, system.size() - 2));
  // A failed write ends the job and leaves "Error" in the status, unlike records that are skipped
  // silently, after which the status is empty.
  EXPECT_EQ(target.window().Status(), Text("Error"));
  EXPECT_EQ(target.window().Title(), "Tavrolunde");
  // One record restored, the failing one kept as it was, the third not reached.
  int restored = 0, old = 0;
  for (const auto& [url, entry] : Contents(target)) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // Counting restored and old entries makes the result independent of the order in which the
    // export wrote the three records.
    if (entry.bytes.rfind("new", 0) == 0) ++restored;
    if (entry.bytes.rfind("old", 0) == 0) ++old;
  }
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(old, 2);
  // Only the number is compared: the restored entry has a new file in place of its old one, so the
  // paths differ, but nothing may be left over from the failed write.
  EXPECT_EQ(StoreFiles(target).size(), filesBefore.size());
  EXPECT_TRUE(target.TempFiles().empty());
}

// Failing to create a file costs only the record concerned, with no message, whereas a failed
// write in the test above ends the job. Neither entry arrives, yet the import finishes as usual.
TEST_F(ImportTest, EntriesThatCannotBeCreatedAreSkippedSilently) {
  source.AddEntry("http://h/a", "a");
  source.AddEntry("http://h/b", "b");
  ExportSource();
  testing::FaultsCleared cleared;
  platform::faults::Fail(platform::faults::FileOp::Open, target.CacheFolder(),
                         platform::ErrorDiskFull(), 1);
  Import();
  EXPECT_TRUE(target.window().Messages().empty());
  EXPECT_TRUE(target.Entries().empty());
  EXPECT_EQ(target.window().Status(), "");
}

TEST_F(ImportTest, AStopKeepsWhatWasRestoredAndStillReports) {
  for (int i = 0; i < 6; ++i) source.AddEntry("http://h/p" + std::to_string(i) + ".html", "page");
  ExportSource();
  target.session().options.DontGenerateList = 0;
  int urlsShown = 0;
  target.window().OnStatus([&](const std::string& text) {
    // The counter moves only for texts that are URLs, since the prefix is tested first, and equals
    // 2 just once, so the stop is requested a single time. It comes while the second record is in
    // hand; that record is still completed, hence two restored entries.
    if (text.rfind("http://h/", 0) == 0 && ++urlsShown == 2) target.session().job.RequestStop();
  });
  Import();
  std::size_t restored = 0;
  for (const CacheEntryInfo& entry : target.Entries()) {
    // The report is itself stored as a cache entry and must not be counted as a restored page.
    if (entry.url != report::ReportUrl) ++restored;
  }
  EXPECT_EQ(restored, 2u);
  const auto actions = target.system().Actions();
  ASSERT_EQ(actions.size(), 1u);
  // Compares the start of the action only, since more text may follow the report's URL. The report
  // is opened although the job was stopped.
  EXPECT_EQ(actions[0].rfind("OpenCachedPage(" + std::string(report::ReportUrl), 0), 0u);
  EXPECT_EQ(target.window().Status(), "");
  EXPECT_EQ(target.window().Title(), "Tavrolunde");
}

TEST_F(ImportTest, NoReportWhenDontGenerateList) {
  source.AddEntry("http://h/p.html", "page");
  ExportSource();
  // With 0, as in the test above, the report is made; with this value it is neither opened nor
  // stored, which leaves the restored page as the only entry.
  target.session().options.DontGenerateList = 8;
  Import();
  EXPECT_TRUE(target.system().Actions().empty());
  EXPECT_EQ(target.Entries().size(), 1u);
}

TEST_F(ImportTest, ArchivesOfAnIndependentWriter) {
  TAVROLUNDE_NEEDS_PYTHON();
  const std::string page = "<html><title>Written elsewhere</title></html>";
  // The length 9 covers "GIF89a" and three bytes of which the first is zero; without it the text
  // would end there.
  const std::string picture = std::string("GIF89a\0\1\2", 9) + std::string(500, '\xff');
  // DATA lines give name, content in hex and method; REC lines give URL, headers, type,
  // last-modified time, expiry time and entry name, with "-" for empty bytes. The entries cover
  // both methods, an empty file, headers with a zero byte and an expiry of 0. The index name is in
  // capitals, which the import must accept.
  WriteArchiveWithPython(
      {"DATA page_1.html " + Hex(page) + " deflated",
       "DATA pic_2.gif " + Hex(picture) + " stored",
       "DATA empty_3 - stored",
       "REC " + Hex("http://w/page.html") + " " + Hex(kHtmlHeaders) + " 1 1000 2000 page_1.html",
       "REC " + Hex("https://w/pic.gif") + " - 65537 3000 0 pic_2.gif",
       "REC " + Hex("Cookie:me@w/") + " " + Hex(std::string("A\0B", 3)) + " 1048577 4000 5000 empty_3",
       "INDEX TAVROLUNDE_INDEX.DAT"},
      Archive());
  Import();
  std::map<std::string, Carried> expected = {
      {"http://w/page.html", {page, 1, kHtmlHeaders, 1000, 2000}},
      {"https://w/pic.gif", {picture, 65537, "", 3000, 0}},
      {"Cookie:me@w/", {"", 1048577, std::string("A\0B", 3), 4000, 5000}},
  };
  EXPECT_EQ(Contents(target), expected);
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"http://w/page.html", "Written elsewhere"}};
  EXPECT_EQ(history.Added(), titles);
  EXPECT_TRUE(target.window().Messages().empty());
  EXPECT_EQ(target.window().Status(), "");
}

TEST_F(ImportTest, HostileUrlsStayInsideTheStore) {
  TAVROLUNDE_NEEDS_PYTHON();
  // The URLs hold parent folders in both slash styles and percent-encoded, control bytes, markup
  // and shell characters. The one with 9990 slashes has 9999 bytes, or 10000 with its final zero,
  // one short of the length the damage cases expect to be refused.
  const std::vector<std::string> urls = {
      "http://h/../../../../../../tmp/tavrolunde-evil.html",
      "http://h/..\\..\\..\\tavrolunde-evil",
      "Cookie:../../../tavrolunde-evil",
      "http://h/%2e%2e%2f%2e%2e%2fevil",
      "http://h/a\r\nb\x01\x7f.html",
      "http://h/" + std::string(9990, '/'),
      "http://h/x?<script>alert(1)</script>",
      "http://h/$(touch tavrolunde-evil)`id`;|&.sh",
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    lines.push_back("DATA e_" + std::to_string(i) + " " + Hex("bytes " + std::to_string(i)) +
                    " deflated");
  }
  // A second loop, so that all entries precede the records and entry i belongs to record i;
  // records are matched to entries by position as well as by name.
  for (std::size_t i = 0; i < urls.size(); ++i) {
    lines.push_back("REC " + Hex(urls[i]) + " " + Hex(kHtmlHeaders) + " 1 1 0 e_" +
                    std::to_string(i));
  }
  WriteArchiveWithPython(lines, Archive());
  Import();

  // Both paths are made canonical before they are compared, so that links and ".." parts cannot
  // make a file outside the store look as if it were inside.
  const std::filesystem::path store =
      std::filesystem::weakly_canonical(target.CacheFolder());
  std::set<std::string> restored;
  for (const CacheEntryInfo& entry : target.Entries()) {
    restored.insert(entry.url);
    const std::filesystem::path file = std::filesystem::weakly_canonical(entry.localFileName);
    const auto relative = file.lexically_relative(store).string();
    // For a store /s/c, the file /s/c/x gives "x" and /s/x gives "../x". An empty result means
    // that no relative path exists, which counts as outside too.
    EXPECT_FALSE(relative.empty() || relative.rfind("..", 0) == 0) << entry.localFileName;
  }
  // The URLs must come back byte for byte: refusing or rewriting one of them would fail here even
  // if its file lay inside the store.
  EXPECT_EQ(restored, std::set<std::string>(urls.begin(), urls.end()));
  EXPECT_FALSE(std::filesystem::exists(target.Folder() + "/tavrolunde-evil"));
  EXPECT_TRUE(target.window().Messages().empty());
}

// One damaged or foreign archive: what it is made of, the message it must end
// with, and which of its records are restored before that.
struct DamageCase {
  const char* what;
  std::vector<std::string> lines;  // for the Python writer; empty: see `file`
  std::string file;                // raw bytes instead of a ZIP file; "missing": no file
  // Empty means that no message may appear. With several, exactly one message is shown and it may
  // be any of them.
  std::vector<const char*> messages;  // looked-up keys or exact archive texts
  std::set<std::string> restored;
  // A null pointer is different from "": it says that no status text was set at all.
  const char* status;  // looked-up key, "" for an empty status text
};

// The three DATA lines come first and entry n belongs to record n. The cases rely on this:
// positions count from 0, so "CORRUPT 1" hits the second entry and "CORRUPT 3" the index that
// follows the three. The records have no headers, an expiry of 0 and their own number as
// last-modified time.
std::vector<std::string> ThreeRecords() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("DATA e_" + n + ".txt " + Hex("data " + n) + " deflated");
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("REC " + Hex("http://d/" + n) + " - 1 " + n + " 0 e_" + n + ".txt");
  }
  return lines;
}

// Three records whose headers are 40000 bytes that deflate cannot shrink, so
// that the index spans two pieces and a damaged byte in it is found only by
// the CRC-32 at its end, while record 2 is read.
std::vector<std::string> ThreeLongRecords() {
  std::vector<std::string> lines;
  // A fixed start value, so that the index and the place of its damaged byte are the same on each
  // run.
  uint32_t seed = 1;
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back("DATA e_" + n + ".txt " + Hex("data " + n) + " deflated");
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    std::string headers(40000, '\0');
    for (char& byte : headers) {
      // Unsigned arithmetic wraps modulo 2^32 as intended, and the top byte of each state becomes
      // the next header byte.
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<char>(seed >> 24);
    }
    lines.push_back("REC " + Hex("http://d/" + n) + " " + Hex(headers) + " 1 " + n + " 0 e_" + n +
                    ".txt");
  }
  return lines;
}

// Takes its lists by value, so the caller's lines stay as they are; the added commands come after
// the records they change.
std::vector<std::string> With(std::vector<std::string> lines, std::vector<std::string> more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A fourth record, written by hand, whose lengths break the limits.
std::string RawRecord(uint32_t urlLength, uint32_t headerSize, uint32_t nameLength,
                      std::size_t headerBytesPresent) {
  std::string url = "http://d/4";
  url.resize(urlLength > 0 ? urlLength - 1 : 0, 'u');
  std::string record = U32(urlLength) + url + (urlLength > 0 ? std::string(1, '\0') : "");
  record += U32(headerSize) + std::string(headerBytesPresent, 'h');
  // If fewer header bytes are present than claimed, the record stops there, so that the index
  // really ends before the claimed size is reached.
  if (headerBytesPresent == headerSize) {
    // Type 1, then last-modified 4 and expiry 0, each as two 32-bit halves with the low one first,
    // then the name length and the name without a final zero. With the two lengths before them,
    // these fields make up the 32 fixed bytes of a record.
    record += U32(1) + U32(4) + U32(0) + U32(0) + U32(0) + U32(nameLength) +
              std::string(nameLength, 'n');
  }
  return Hex(record);
}

TEST_F(ImportTest, DamagedAndForeignArchives) {
  TAVROLUNDE_NEEDS_PYTHON();
  const std::set<std::string> none;
  const std::set<std::string> first = {"http://d/1"};
  const std::set<std::string> two = {"http://d/1", "http://d/2"};
  const std::set<std::string> all = {"http://d/1", "http://d/2", "http://d/3"};
  const std::string data4 = "DATA e_4.txt " + Hex("data 4") + " deflated";
  // The new entry goes to index 3, right behind the three DATA lines, so that it is the fourth in
  // the archive as its record is the fourth in the index. The explicit count makes the import go
  // on to the raw record; the three before it must still be restored.
  auto fourth = [&](const std::string& raw) {
    std::vector<std::string> lines = ThreeRecords();
    lines.insert(lines.begin() + 3, data4);
    return With(lines, {"RAW " + raw, "COUNT 4"});
  };
  // Offset of record 2 in the index: the header, then record 1 (32 fixed bytes,
  // an 11-byte URL and a 7-byte name).
  const int record2 = 8 + 32 + 11 + 7;
  // The status tells how far the import got. Failures before the first record leave "Extracting
  // index file" standing, a record that does not fit its entry or the index ends with an empty
  // status, and data that fails to unzip among the records ends with "Error". A count of 0 and an
  // index too short for its header end without a message. Entry names must match in case, although
  // the name of the index need not.
  const std::vector<DamageCase> cases = {
      {"complete", ThreeRecords(), "", {}, all, ""},
      {"text file", {}, "just some text\r\n", {"Cannot find index file"}, none, "Extracting index file"},
      {"missing file", {}, "missing", {"Cannot open ZIP file"}, none, nullptr},
      {"no index entry", With(ThreeRecords(), {"NOINDEX"}), "", {"Cannot find index file"}, none,
       "Extracting index file"},
      {"tag v002", With(ThreeRecords(), {"TAG v002"}), "", {"Incompatible version of cache file"},
       none, "Extracting index file"},
      {"tag V003", With(ThreeRecords(), {"TAG V003"}), "", {"Incompatible version of cache file"},
       none, "Extracting index file"},
      {"corrupt index", With(ThreeRecords(), {"CORRUPT 3"}), "", {"Cannot unzip index file"}, none,
       "Extracting index file"},
      {"index damaged past its first piece", With(ThreeLongRecords(), {"CORRUPT 3"}), "",
       {"Cannot unzip index file"}, first, "Error"},
      {"count 0", With(ThreeRecords(), {"COUNT 0"}), "", {}, none, "Extracting index file"},
      {"index of 6 bytes", With(ThreeRecords(), {"CUT 6"}), "", {}, none, "Extracting index file"},
      {"more records than entries",
       {"DATA e_1.txt " + Hex("data 1") + " deflated", "DATA e_2.txt " + Hex("data 2") + " deflated",
        "REC " + Hex("http://d/1") + " - 1 1 0 e_1.txt", "REC " + Hex("http://d/2") + " - 1 2 0 e_2.txt",
        "REC " + Hex("http://d/3") + " - 1 3 0 e_3.txt"},
       "", {"Index is damaged"}, two, ""},
      {"count beyond the records", With(ThreeRecords(), {"COUNT 5"}), "", {"Index is damaged"}, all, ""},
      {"cut inside record 2", With(ThreeRecords(), {"CUT " + std::to_string(record2 + 20)}), "",
       {"Index is damaged"}, first, ""},
      {"cut at record 2", With(ThreeRecords(), {"CUT " + std::to_string(record2)}), "",
       {"Index is damaged"}, first, ""},
      {"corrupt entry 2", With(ThreeRecords(), {"CORRUPT 1"}), "",
       {"Zipfile is corrupt or not a zipfile", "Zip-bug: an internal error during flation"}, first,
       "Error"},
      {"entry 2 claims 4 GB", With(ThreeRecords(), {"SIZE 1 4000000000"}), "", {"Index is damaged"},
       first, ""},
      {"entry 2 claims 100 MB", With(ThreeRecords(), {"SIZE 1 100000000"}), "", {"Index is damaged"},
       first, ""},
      {"name differs in case",
       {"DATA E_1.txt " + Hex("data 1") + " deflated", "REC " + Hex("http://d/1") + " - 1 1 0 e_1.txt"},
       "", {"Index is damaged"}, none, ""},
      {"name of another position",
       {"DATA e_2.txt " + Hex("data 2") + " deflated", "DATA e_1.txt " + Hex("data 1") + " deflated",
        "REC " + Hex("http://d/1") + " - 1 1 0 e_1.txt", "REC " + Hex("http://d/2") + " - 1 2 0 e_2.txt"},
       "", {"Index is damaged"}, none, ""},
      {"UrlLength 10001", fourth(RawRecord(10001, 0, 7, 0)), "", {"Index is damaged"}, all, ""},
      {"UrlLength 0", fourth(RawRecord(0, 0, 7, 0)), "", {"Index is damaged"}, all, ""},
      {"NameLength 260", fourth(RawRecord(11, 0, 260, 0)), "", {"Index is damaged"}, all, ""},
      {"HeaderSize beyond the file", fourth(RawRecord(11, 0x7FFFFFFF, 7, 10)), "",
       {"Index is damaged"}, all, ""},
  };

  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All rows share one path; without this the "missing file" row would find the archive of the
    // row before it.
    std::filesystem::remove(Archive());
    if (!c.lines.empty()) {
      WriteArchiveWithPython(c.lines, Archive());
    } else if (c.file != "missing") {
      WriteFileBytes(Archive(), c.file);
    }
    // A new profile for each row, so that restored entries, messages and status texts cannot carry
    // over from the one before.
    TestProfile profile;
    profile.session().history = &history;
    Import(profile);

    std::vector<std::string> shown;
    for (const auto& message : profile.window().Messages()) shown.push_back(message.Message());
    if (!c.messages.empty()) {
      // ASSERT rather than EXPECT, because the lines below read the first message.
      ASSERT_EQ(shown.size(), 1u);
      std::set<std::string> allowed;
      for (const char* key : c.messages) allowed.insert(LookupText(profile.session(), key));
      EXPECT_TRUE(allowed.count(shown[0])) << shown[0];
      EXPECT_EQ(profile.window().Messages()[0].caption, LookupText(profile.session(), "Error"));
      EXPECT_EQ(profile.window().Messages()[0].icon, platform::MessageIcon::Error);
    } else {
      // The streamed part is evaluated only when the check fails, and then there is a first
      // element to print.
      EXPECT_TRUE(shown.empty()) << shown[0];
    }
    std::set<std::string> restored;
    for (const CacheEntryInfo& entry : profile.Entries()) restored.insert(entry.url);
    // The whole set is compared: records ahead of the damage must be kept, and none from the
    // damaged one onwards may appear.
    EXPECT_EQ(restored, c.restored);
    if (c.status == nullptr) {
      EXPECT_TRUE(profile.window().StatusTexts().empty());
    } else {
      EXPECT_EQ(profile.window().Status(), *c.status ? LookupText(profile.session(), c.status) : "");
    }
    // However the import ends, whether complete, refused at the index or broken off among the
    // records, its temporary files must be gone.
    EXPECT_TRUE(profile.TempFiles().empty());
  }
}

}  // namespace
}  // namespace tavrolunde::transfer
