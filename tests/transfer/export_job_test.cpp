// The Export job, checked from outside with an independent ZIP reader. The
// quirks covered: skipped entries use no running number; a stop still yields a
// complete archive; the target is replaced only by a complete archive, so a
// failure or an interruption leaves the user's old archive as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "feedback/job_feedback.h"
#include "session/control_ids.h"
#include "platform/last_error.h"
#include "transfer/index_file.h"
#include "transfer/python_zip.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using platform::MessageAnswer;
using platform::MessageIcon;
using testing::FilesIn;
using testing::PyArchive;
using testing::ReadArchiveWithPython;
using testing::ReadFileBytes;
using testing::TestProfile;
using testing::WriteFileBytes;

// The blank line that ends the headers belongs to the value: the export must carry headers over
// byte for byte.
constexpr const char* kHtmlHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

// stem + "_" + n + extension, worked out with the standard library's own idea
// of stem and extension (the same for the plain names the store makes here).
std::string ExpectedName(const std::string& localFile, int n) {
  // The folder part of `localFile` is dropped: "/cache/page.html" with n = 2 gives "page_2.html".
  const std::filesystem::path path(localFile);
  return path.stem().string() + "_" + std::to_string(n) + path.extension().string();
}

// Each test fills the cache of `profile`, runs the job on Target() and reads the outcome from the
// archive, the recording window and the folders.
class ExportTest : public ::testing::Test {
 protected:
  // `profile` is declared last but is already built when this body runs, so OutFolder() may use
  // it.
  ExportTest() { std::filesystem::create_directories(OutFolder()); }

  std::string OutFolder() { return profile.Folder() + "/out"; }
  std::string Target() { return OutFolder() + "/cache.zip"; }
  // When the target exists the job asks about overwriting, so a test that cares about the answer
  // must queue it before this call.
  void Export() { testing::RunJob(profile, JobKind::Export, Target()); }
  // Looks the text up through the session, so an expected text follows the language the session
  // has loaded.
  std::string Text(const char* key) { return LookupText(profile.session(), key); }
  std::string ErrorPrefix() { return Text("Error") + ": "; }

  // Every way out leaves only the target in its folder and nothing in the
  // temporary folder.
  void ExpectNothingLeftBehind(bool targetExists) {
    // The whole listing is compared, so a half-written archive beside the target fails the test as
    // surely as a missing target.
    EXPECT_EQ(FilesIn(OutFolder()),
              targetExists ? std::vector<std::string>{"cache.zip"} : std::vector<std::string>{});
    EXPECT_TRUE(profile.TempFiles().empty());
  }

  TestProfile profile;
};

TEST_F(ExportTest, CarriesEveryTransferableEntryExactly) {
  TAVROLUNDE_NEEDS_PYTHON();
  struct Source {
    std::string url;
    std::string bytes;
    uint32_t type;
    std::string headers;
    uint64_t lastModified;
    uint64_t expires;
    // False marks a row that must not turn up in the archive.
    bool exported;
  };
  std::string binary;
  // 7 and 256 share no factor, so every 256 bytes run through all byte values, zero included. Data
  // cut at a zero or changed as text would show.
  for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(i * 7 % 256));
  // The last four rows must stay out: type 0x10000 (0x10001 above goes in), an ftp URL, an entry
  // without data and a "Visited:" entry. The upper-case HTTPS row shows that the case of the URL
  // does not matter. The explicit length 3 keeps the zero byte inside the headers, where a plain
  // literal would end after "H".
  const std::vector<Source> sources = {
      {"http://h/index.html", "<html><title>Home</title></html>", 0x1, kHtmlHeaders,
       0x01d710b4157aa007, 0x01e32ee3677dd300, true},
      {"HTTPS://H/LOGO.GIF", binary, 0x1, "", 1, 2, true},
      {"Cookie:user@h/", "id=42", 0x100001, "", 3, 0, true},
      {"gopher://g/menu", "gopher text", 0x0, "X: y\r\n", 5, 6, true},
      {"http://h/sparse-plus.js", "js();", 0x10001, std::string("H\0x", 3), 7, 8, true},
      {"http://h/archive.gz", std::string(2000, 'z'), 0x1, "", 9, 10, true},
      {"http://h/sparse.js", "sparse", 0x10000, "", 11, 12, false},
      {"ftp://h/file.txt", "ftp data", 0x1, "", 13, 14, false},
      {"http://h/empty.txt", "", 0x1, "", 15, 16, false},
      {"Visited: user@http://h/", "v", 0x200000, "", 17, 18, false},
  };
  // The pointers lead into `sources`, which is const and so never moves its elements. Looking up
  // by URL keeps the test free of the order in which the cache lists its entries.
  std::map<std::string, const Source*> byUrl;
  for (const Source& s : sources) {
    profile.AddEntry(s.url, s.bytes, s.type, s.headers, FromTicks(s.lastModified),
                     FromTicks(s.expires));
    byUrl[s.url] = &s;
  }
  // Taken before the export, since the names expected in the archive are built from the store's
  // own file names.
  std::map<std::string, std::string> localFiles;
  for (const auto& entry : profile.Entries()) localFiles[entry.url] = entry.localFileName;

  Export();

  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_TRUE(archive.readable);
  ASSERT_EQ(archive.entries.size(), 7u);  // six data entries, then the index
  EXPECT_EQ(archive.entries.back().name, "tavrolunde_index.dat");
  ASSERT_TRUE(archive.hasIndex);
  EXPECT_EQ(archive.tag, "v003");
  EXPECT_EQ(archive.count, 6u);
  EXPECT_EQ(archive.bytesAfterRecords, 0u);
  ASSERT_EQ(archive.records.size(), 6u);

  std::set<std::string> seen;
  // Record k of the index describes entry k of the archive, and both counts were asserted above,
  // so `k` is valid for each. The running number in the name is k + 1.
  for (std::size_t k = 0; k < archive.records.size(); ++k) {
    const testing::PyRecord& record = archive.records[k];
    const testing::PyEntry& entry = archive.entries[k];
    // Must be an ASSERT: for an unknown URL, operator[] below would insert a null pointer, which
    // is then dereferenced.
    ASSERT_TRUE(byUrl.count(record.url)) << record.url;
    const Source& source = *byUrl[record.url];
    EXPECT_TRUE(source.exported) << record.url;
    // insert() reports false for a URL seen before. Six different URLs, each marked as exported,
    // can only be the six rows expected.
    EXPECT_TRUE(seen.insert(record.url).second);
    EXPECT_TRUE(record.urlTerminated);
    EXPECT_EQ(record.headers, source.headers) << record.url;
    EXPECT_EQ(record.type, source.type) << record.url;
    EXPECT_EQ(record.lastModified, source.lastModified) << record.url;
    EXPECT_EQ(record.expires, source.expires) << record.url;
    EXPECT_EQ(record.name, ExpectedName(localFiles[record.url], static_cast<int>(k) + 1));
    EXPECT_EQ(entry.name, record.name);
    EXPECT_EQ(entry.data, source.bytes) << record.url;
    // The length is tested first because size() - 3 would wrap around for a shorter name. In a ZIP
    // file method 0 is stored and 8 is deflated.
    const bool stored = record.name.size() > 3 && record.name.substr(record.name.size() - 3) == ".gz";
    EXPECT_EQ(entry.method, stored ? 0 : 8) << record.name;
    if (!stored) {
      // Bits 1 and 2 of the ZIP flags tell the deflate level; 0x2 alone means maximum compression.
      EXPECT_EQ(entry.flags & 0x6, 0x2) << record.name;
    }
  }
  EXPECT_EQ(profile.window().Status(), "");
  EXPECT_EQ(profile.window().Title(), "Tavrolunde");
  EXPECT_TRUE(profile.window().Messages().empty());
  ExpectNothingLeftBehind(true);
}

TEST_F(ExportTest, ProgressStatusAndTitle) {
  for (int i = 0; i < 4; ++i) profile.AddEntry("http://h/p" + std::to_string(i), "data");
  // The session keeps this value, and the title changes only when the percentage differs from it,
  // so the starting point has to be fixed here.
  profile.session().lastPercentShown = 0;
  Export();
  const auto statuses = profile.window().StatusTexts();
  // Four URLs, the index text, and the empty text that clears the status bar at the end.
  ASSERT_EQ(statuses.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(statuses[i].substr(0, 10), "http://h/p");
  EXPECT_EQ(statuses[4], Text("Adding index file"));
  EXPECT_EQ(statuses[5], "");
  // 0 % is the percentage already shown, so the title moves at 25, 50, 75.
  const std::string job = " - " + Text("TitleExport") + " - Tavrolunde";
  const std::vector<std::string> titles = {"25%" + job, "50%" + job, "75%" + job, "Tavrolunde"};
  EXPECT_EQ(profile.window().Titles(), titles);
  EXPECT_EQ(profile.session().jobTotal, 4);
}

TEST_F(ExportTest, AnEmptyCacheGivesTheIndexAlone) {
  TAVROLUNDE_NEEDS_PYTHON();
  profile.AddEntry("ftp://h/only.txt", "not transferable");
  Export();
  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_TRUE(archive.readable);
  ASSERT_EQ(archive.entries.size(), 1u);
  // The tag and a four-byte count of zero. The length 8 is needed, as the literal would otherwise
  // end at the first zero byte.
  EXPECT_EQ(archive.indexBytes, std::string("v003\0\0\0\0", 8));
  EXPECT_EQ(profile.window().Status(), "");
  EXPECT_EQ(profile.window().Title(), "Tavrolunde");
}

TEST_F(ExportTest, UnreadableEntriesAreSkippedWithoutUsingANumber) {
  TAVROLUNDE_NEEDS_PYTHON();
  const std::string missing = profile.AddEntry("http://h/missing.html", "gone soon");
  const std::string emptied = profile.AddEntry("http://h/emptied.html", "emptied soon");
  const std::string grown = profile.AddEntry("http://h/grown.txt", "12345");
  const std::string shrunk = profile.AddEntry("http://h/shrunk.txt", "1234567890");
  profile.AddEntry("http://h/kept.txt", "kept");
  // The files change after the cache took them in, so its entries still state the old sizes: 5
  // bytes for grown.txt, 10 for shrunk.txt.
  std::filesystem::remove(missing);
  WriteFileBytes(emptied, "");
  WriteFileBytes(grown, "1234567890");  // the cached size bounds the read
  WriteFileBytes(shrunk, "123");        // a shrunk file gives what it holds

  Export();

  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_EQ(archive.records.size(), 3u);
  std::map<std::string, std::string> data;
  for (std::size_t k = 0; k < archive.records.size(); ++k) {
    data[archive.records[k].url] = archive.entries[k].data;
    const std::string& name = archive.records[k].name;
    // The three names must carry _1, _2 and _3 whichever entries were skipped. The dot ends the
    // number, so "_1." cannot match "_10.".
    EXPECT_NE(name.find("_" + std::to_string(k + 1) + "."), std::string::npos) << name;
  }
  EXPECT_EQ(data["http://h/grown.txt"], "12345");
  EXPECT_EQ(data["http://h/shrunk.txt"], "123");
  EXPECT_EQ(data["http://h/kept.txt"], "kept");
  EXPECT_TRUE(profile.window().Messages().empty());
}

// URLs and headers longer than the index allows would make an archive whose
// import stops at "Index is damaged": such entries stay behind.
TEST_F(ExportTest, UrlsAndHeadersTooLongForTheIndexAreSkipped) {
  TAVROLUNDE_NEEDS_PYTHON();
  const std::string fits = "http://h/" + std::string(9999 - 9, 'a');    // 10000 with its zero
  const std::string tooLong = "http://h/" + std::string(10000 - 9, 'b');  // 10001
  profile.AddEntry(fits, "fits", platform::kNormalCacheEntry, std::string(transfer::kMaxHeaderSize, 'h'));
  profile.AddEntry(tooLong, "too long");
  // One byte over the header limit, with a short URL, so only the headers can be the reason for
  // the skip.
  profile.AddEntry("http://h/headers", "headers", platform::kNormalCacheEntry,
                   std::string(transfer::kMaxHeaderSize + 1, 'h'));
  profile.AddEntry("http://h/short", "short");
  Export();
  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_EQ(archive.records.size(), 2u);
  std::set<std::string> urls;
  for (std::size_t k = 0; k < 2; ++k) {
    urls.insert(archive.records[k].url);
    EXPECT_NE(archive.records[k].name.find("_" + std::to_string(k + 1)), std::string::npos);
  }
  EXPECT_EQ(urls, (std::set<std::string>{fits, "http://h/short"}));
  EXPECT_EQ(profile.session().jobTotal, 4);  // counted, then skipped
}

TEST_F(ExportTest, AStopGivesACompleteArchiveOfTheEntriesWritten) {
  TAVROLUNDE_NEEDS_PYTHON();
  for (int i = 0; i < 8; ++i) profile.AddEntry("http://h/page" + std::to_string(i), "page");
  int urlsShown = 0;
  profile.window().OnStatus([&](const std::string& text) {
    // rfind() from position 0 is a "starts with" test. It comes before the increment, so the index
    // text and the empty text are not counted.
    if (text.rfind("http://", 0) == 0 && ++urlsShown == 3) profile.session().job.RequestStop();
  });
  Export();

  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_TRUE(archive.readable);
  // The entry whose URL was showing is still written. The count in the index must be these 3, not
  // the 8 the cache holds.
  EXPECT_EQ(archive.count, 3u);
  EXPECT_EQ(archive.records.size(), 3u);
  EXPECT_EQ(archive.entries.size(), 4u);
  EXPECT_EQ(archive.bytesAfterRecords, 0u);
  EXPECT_EQ(profile.window().Status(), "");
  EXPECT_EQ(profile.window().Title(), "Tavrolunde");
  ExpectNothingLeftBehind(true);

  // An import into a fresh profile shows that the shortened archive is accepted without a message.
  TestProfile other;
  testing::RunJob(other, JobKind::Import, Target());
  EXPECT_EQ(other.Entries().size(), 3u);
  EXPECT_TRUE(other.window().Messages().empty());
}

TEST_F(ExportTest, AStopDuringTheFirstEntryTakesEffectAfterTheSecond) {
  TAVROLUNDE_NEEDS_PYTHON();
  for (int i = 0; i < 5; ++i) profile.AddEntry("http://h/page" + std::to_string(i), "page");
  bool asked = false;
  profile.window().OnStatus([&](const std::string& text) {
    if (!asked && text.rfind("http://", 0) == 0) {
      asked = true;
      profile.session().job.RequestStop();
    }
  });
  Export();
  // A stop asked for at the first URL still lets a second entry in, while one asked for at the
  // third, as in the test above, adds none.
  EXPECT_EQ(ReadArchiveWithPython(Target()).count, 2u);
}

TEST_F(ExportTest, OverwriteQuestion) {
  TAVROLUNDE_NEEDS_PYTHON();
  profile.AddEntry("http://h/a", "a");
  WriteFileBytes(Target(), "old archive");

  profile.window().QueueAnswer(MessageAnswer::No);
  Export();
  ASSERT_EQ(profile.window().Messages().size(), 1u);
  const testing::ShownMessage question = profile.window().Messages()[0];
  EXPECT_EQ(question.text, Text("The file already exists. Overwrite") + "\n" + Target());
  EXPECT_EQ(question.caption, "Tavrolunde");
  EXPECT_EQ(question.icon, MessageIcon::Question);
  EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
  EXPECT_TRUE(question.owned);
  EXPECT_EQ(ReadFileBytes(Target()), "old archive");
  // After a No the job ends before the first entry is shown.
  EXPECT_TRUE(profile.window().StatusTexts().empty());
  ExpectNothingLeftBehind(true);

  profile.window().QueueAnswer(MessageAnswer::Yes);
  Export();
  // Messages add up over both runs, so 2 means the second export showed its question and nothing
  // else.
  EXPECT_EQ(profile.window().Messages().size(), 2u);
  EXPECT_EQ(ReadArchiveWithPython(Target()).records.size(), 1u);
  ExpectNothingLeftBehind(true);
}

TEST_F(ExportTest, ANewTargetIsNotAskedAbout) {
  TAVROLUNDE_NEEDS_PYTHON();
  profile.AddEntry("http://h/a", "a");
  Export();
  EXPECT_TRUE(profile.window().Messages().empty());
  EXPECT_EQ(ReadArchiveWithPython(Target()).records.size(), 1u);
}

TEST_F(ExportTest, ATargetThatCannotBeCreated) {
  profile.AddEntry("http://h/a", "a");
  // A folder that does not exist, and a path that is a folder.
  std::filesystem::create_directories(OutFolder() + "/folder.zip");
  const std::string targets[] = {profile.Folder() + "/no/such/folder/cache.zip",
                                 OutFolder() + "/folder.zip"};
  for (const std::string& target : targets) testing::RunJob(profile, JobKind::Export, target);
  const auto messages = profile.window().Messages();
  // One message for each target: the folder that already exists brings the error straight away,
  // with no overwrite question first.
  ASSERT_EQ(messages.size(), 2u);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& message = messages[i];
    // The message, then the target and why it cannot be created.
    EXPECT_EQ(message.Message(), Text("Cannot create ZIP file"));
    EXPECT_EQ(message.text.rfind(Text("Cannot create ZIP file") + "\n" + targets[i] + ": ", 0), 0u)
        << message.text;
    EXPECT_EQ(message.caption, Text("Error"));
    EXPECT_EQ(message.icon, MessageIcon::Error);
  }
  // ExpectNothingLeftBehind() knows only cache.zip, so the folder made above is checked for here.
  EXPECT_EQ(FilesIn(OutFolder()), std::vector<std::string>{"folder.zip"});
  EXPECT_TRUE(profile.TempFiles().empty());
}

// The target's bytes, looked at while the export runs and after it.
class FailingExportTest : public ExportTest {
 protected:
  // The old archive exists before each test, so every export here shows the overwrite question
  // first and its error comes second. No answer is queued, and the job goes on.
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      profile.AddEntry("http://h/page" + std::to_string(i) + ".html", std::string(5000, 'p'));
    }
    WriteFileBytes(Target(), "the user's old archive");
    // Until the finished archive is moved into place (the last, empty status
    // text comes after that), the target must hold the old bytes.
    profile.window().OnStatus([this](const std::string& text) {
      // By then a successful export has put the new archive in place, and the comparison below
      // would fail.
      if (text.empty()) return;
      EXPECT_EQ(ReadFileBytes(Target()), "the user's old archive") << "touched mid-export";
    });
  }

  // For failures after the walk over the entries has begun. NoTemporaryIndexFile fails earlier,
  // leaves another status, and so makes its own checks.
  void ExpectFailureTail() {
    EXPECT_EQ(profile.window().Status(), "Error");
    EXPECT_TRUE(profile.window().Enabled(ids::kExportButton));
    EXPECT_EQ(ReadFileBytes(Target()), "the user's old archive");
    ExpectNothingLeftBehind(true);
  }

  // Faults are set through free functions, not in the profile, so one left over could reach the
  // next test. Several tests below set one without calling Clear().
  testing::FaultsCleared faultsCleared;
};

TEST_F(FailingExportTest, UnwritableIndexFile) {
  for (int nth : {1, 3}) {  // the header, or a record in the middle of the walk
    // The folder limits the fault to the temporary files: the index fails while writes to the new
    // archive in the out folder go through.
    platform::faults::Fail(platform::faults::FileOp::Write, profile.session().tempDirectory,
                           platform::ErrorDiskFull(), nth);
    Export();
    platform::faults::Clear();
    const auto messages = profile.window().Messages();
    ASSERT_EQ(messages.size(), nth == 1 ? 2u : 4u);  // each run: the question, then the error
    const auto& error = messages.back();
    EXPECT_EQ(error.caption, Text("Error"));
    EXPECT_EQ(error.icon, MessageIcon::Error);
    const std::string system = platform::SystemErrorText(platform::ErrorDiskFull());
    // The system's text ends in two characters that the message leaves out.
    EXPECT_EQ(error.text, ErrorPrefix() + system.substr(0, system.size() - 2));
    ExpectFailureTail();
  }
}

TEST_F(FailingExportTest, CountThatCannotBePatched) {
  // The count stands ahead of the records but is known only when the walk ends, so filling it in
  // takes a seek back. That seek fails here.
  platform::faults::Fail(platform::faults::FileOp::Seek, profile.session().tempDirectory,
                         platform::ErrorDiskFull());
  Export();
  ASSERT_EQ(profile.window().Messages().size(), 2u);
  EXPECT_EQ(profile.window().Messages()[1].text.rfind(ErrorPrefix(), 0), 0u);
  ExpectFailureTail();
}

TEST_F(FailingExportTest, NoTemporaryIndexFile) {
  platform::faults::Fail(platform::faults::FileOp::Open, profile.session().tempDirectory,
                         platform::ErrorDiskFull());
  Export();
  const auto messages = profile.window().Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text.rfind(ErrorPrefix(), 0), 0u);
  EXPECT_EQ(profile.window().Title(), "Tavrolunde");
  // Unlike the other failures, this one comes before any entry is handled, and the status bar does
  // not say "Error".
  EXPECT_NE(profile.window().Status(), "Error");
  EXPECT_EQ(ReadFileBytes(Target()), "the user's old archive");
  ExpectNothingLeftBehind(true);
}

TEST_F(FailingExportTest, IndexEntryThatCannotBeAdded) {
  // The index file cannot be opened again when it is added.
  profile.window().OnStatus([this](const std::string& text) {
    // Set any earlier, the fault would hit the first opening of the index and end the job as in
    // NoTemporaryIndexFile.
    if (text == "Adding index file") {
      platform::faults::Fail(platform::faults::FileOp::Open, profile.session().tempDirectory,
                             platform::ErrorDiskFull());
    }
  });
  Export();
  const auto messages = profile.window().Messages();
  ASSERT_EQ(messages.size(), 2u);
  // This text has no ErrorPrefix(), unlike the failures of writing, seeking or moving.
  EXPECT_EQ(messages[1].Message(), "Couldn't create/open file");
  EXPECT_EQ(messages[1].caption, Text("Error"));
  EXPECT_NE(profile.window().Title(), "Tavrolunde");  // the last percentage stays
  ExpectFailureTail();
}

TEST_F(FailingExportTest, ArchiveThatCannotBeMovedIntoPlace) {
  // The move is the last step, so a complete new archive exists when it fails, and the tail check
  // demands that it is gone too.
  platform::faults::Fail(platform::faults::FileOp::Rename, OutFolder(), platform::ErrorDiskFull());
  Export();
  const auto messages = profile.window().Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].text.rfind(ErrorPrefix(), 0), 0u);
  ExpectFailureTail();
}

TEST_F(FailingExportTest, ASuccessfulExportReplacesTheOldArchiveOnlyAtTheEnd) {
  TAVROLUNDE_NEEDS_PYTHON();
  // The handler from SetUp() compares the target at each status text during this run, which is the
  // proof that it is replaced only at the end.
  Export();
  EXPECT_EQ(ReadArchiveWithPython(Target()).records.size(), 5u);
  ExpectNothingLeftBehind(true);
}

}  // namespace
}  // namespace tavrolunde::transfer
