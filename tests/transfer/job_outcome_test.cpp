// How each job ends, as its outcome and as the console's closing line and exit
// status: every failure path of both jobs, a stop, a declined overwrite and
// completion. What the window showed on these paths is pinned by the job
// tests; here is what a front-end learns once the job is over.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>

#include "platform/last_error.h"
#include "transfer/python_zip.h"
#include "transfer/transfer_fixture.h"
#include "ui/console/job_result.h"

namespace tavrolunde::transfer {
namespace {

using platform::faults::FileOp;
using testing::Hex;
using testing::RecordingHistory;
using testing::TestProfile;
using testing::WriteFileBytes;

// One job run: a profile holding three transferable entries, and an archive
// of three records for an import.
struct Stage {
  Stage() {
    // The jobs get an existing target folder; a case that wants it missing points archive
    // somewhere else.
    std::filesystem::create_directories(Folder());
    profile.session().history = &history;
    // These URLs are on another host than the archive's records, so an import meets no entry of
    // its own unless a case adds one.
    for (int i = 1; i <= 3; ++i) profile.AddEntry("http://h/p" + std::to_string(i), "page");
  }

  std::string Folder() { return profile.Folder() + "/out"; }
  std::string Temp() { return profile.session().tempDirectory; }
  std::string Cache() { return profile.Paths().cacheFolder; }
  // The data entries come first and the index after them, so in the finished ZIP e_1 to e_3 are
  // entries 0 to 2 and the index is entry 3. Record n has last-modified ticks n, which a case can
  // match to make a cache entry equally new.
  void WriteArchive(std::vector<std::string> more) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 3; ++i) {
      const std::string n = std::to_string(i);
      lines.push_back("DATA e_" + n + ".txt " + Hex("data " + n) + " deflated");
    }
    for (int i = 1; i <= 3; ++i) {
      const std::string n = std::to_string(i);
      lines.push_back("REC " + Hex("http://d/" + n) + " - 1 " + n + " 0 e_" + n + ".txt");
    }
    // Extra lines may come last because the writer reads all lines before it builds anything.
    lines.insert(lines.end(), more.begin(), more.end());
    testing::WriteArchiveWithPython(lines, archive);
  }
  // Requests a stop when the nth URL appears as status text; other status texts are not counted.
  // The job finishes the entry it is on, so StopAtUrl(2) leaves two entries exported, not one.
  void StopAtUrl(int nth) {
    // The counter is shared, so copies of the callback still count together.
    auto seen = std::make_shared<int>(0);
    profile.window().OnStatus([this, seen, nth](const std::string& text) {
      if (text.rfind("http://", 0) == 0 && ++*seen == nth) profile.session().job.RequestStop();
    });
  }

  // Member order matters here. The session points at history, which is therefore declared first
  // and destroyed after the profile, and the initializer of archive calls profile.Folder(), so it
  // must follow the profile.
  RecordingHistory history;
  TestProfile profile;
  std::string archive = Folder() + "/cache.zip";
};

// Which file a failure names. Temporary and cache files are known only by their folder.
enum class FileIs { None, Archive, InTemp, InCache };

// For values that a case leaves open; no real count is negative.
constexpr int kAny = -1;

// A message from the archive layer: its fixed English texts vary with where
// the damage lies.
constexpr const char* kArchiveLayerText = "<archive layer>";

// One row: arrange prepares the stage, and the fields after it are what the outcome and the
// console must then say.
struct OutcomeCase {
  const char* what;
  JobKind kind;
  // Runs on a finished Stage before the job begins, and may also change the archive path that the
  // job is given.
  std::function<void(Stage&)> arrange;
  JobEnd end;
  const char* messageKey;
  FileIs file;
  int systemError;  // 1: an error code, 0: none, kAny
  // entries written (export) or restored (import), kept, skipped, records read
  int done;
  int kept;
  int skipped;
  int recordsRead;
  int exitStatus;
  // "@" stands for the archive's path, "#" for the report's file.
  const char* resultLine;
  const char* notice;
  // Defaulted, so rows without a report leave it out.
  bool reportWritten = false;
};

// Puts the real paths into an expected line. Each search starts again at the beginning and also
// sees text already inserted, so neither path may contain "@" or "#".
std::string Expand(std::string line, const std::string& archive, const std::string& report) {
  for (std::size_t at; (at = line.find_first_of("@#")) != std::string::npos;) {
    line.replace(at, 1, line[at] == '@' ? archive : report);
  }
  return line;
}

// Searching backwards from position 0 can match only at the start, so the two folder cases test
// for a prefix.
void ExpectFile(const std::string& file, FileIs expected, Stage& stage) {
  switch (expected) {
    case FileIs::None: EXPECT_EQ(file, ""); break;
    case FileIs::Archive: EXPECT_EQ(file, stage.archive); break;
    case FileIs::InTemp: EXPECT_EQ(file.rfind(stage.Temp(), 0), 0u) << file; break;
    case FileIs::InCache: EXPECT_EQ(file.rfind(stage.Cache(), 0), 0u) << file; break;
  }
}

// The expected value is signed so that it can hold kAny, which skips the check.
void ExpectCount(uint32_t actual, int expected, const char* what) {
  if (expected != kAny) {
    EXPECT_EQ(actual, static_cast<uint32_t>(expected)) << what;
  }
}

const auto kNothing = [](Stage&) {};

// Builds an arrange step that makes the nth matching operation fail with a full disk. The place is
// passed as a function because the paths exist only once the Stage does. With nth 3, as for "a
// record cannot be written", two writes succeed first.
const auto kFault = [](FileOp op, auto where, int nth = 1) {
  return [op, where, nth](Stage& stage) {
    platform::faults::Fail(op, where(stage), platform::ErrorDiskFull(), nth);
  };
};
const auto kTemp = [](Stage& stage) { return stage.Temp(); };
const auto kCache = [](Stage& stage) { return stage.Cache(); };
const auto kOut = [](Stage& stage) { return stage.Folder(); };

// The test later compares the file with this exact text to prove that it was not touched.
const auto kOldArchive = [](Stage& stage) { WriteFileBytes(stage.archive, "old archive"); };

// Exit status is 0 for completed, also with skipped entries, 130 for stopped, and 1 for failed or
// declined. A failed export has no result line, whatever it had written by then.
std::vector<OutcomeCase> ExportCases() {
  using E = JobEnd;
  const auto X = JobKind::Export;
  return {
      {"completed", X, kNothing, E::Completed, "", FileIs::None, 0, 3, 0, 0, 0, 0,
       "Exported 3 entries to @", ""},
      {"stopped after the second entry", X, [](Stage& s) { s.StopAtUrl(2); }, E::Stopped, "",
       FileIs::None, 0, 2, 0, 0, 0, 130, "Stopped: @ holds the 2 entries exported so far",
       "Stopped."},
      {"stopped while replacing an old archive", X,
       [](Stage& s) {
         // The old archive makes the job ask before it replaces anything, and the queued Yes lets
         // it go on. The stop then leaves the old file in place, so the outcome still counts two
         // entries written while the closing line speaks of the kept archive.
         kOldArchive(s);
         s.profile.window().QueueAnswer(platform::MessageAnswer::Yes);
         s.StopAtUrl(2);
       },
       E::Stopped, "", FileIs::None, 0, 2, 0, 0, 0, 130, "Stopped: the existing archive @ was kept",
       "Stopped."},
      {"an entry whose file is gone is skipped", X,
       [](Stage& s) { std::filesystem::remove(s.profile.Entries()[0].localFileName); },
       E::Completed, "", FileIs::None, 0, 2, 0, 1, 0, 0, "Exported 2 entries to @, skipped 1", ""},
      {"declined when asked", X,
       [](Stage& s) {
         // Same question, answered No: nothing is exported, the result line stays empty and the
         // notice carries the message.
         kOldArchive(s);
         s.profile.window().QueueAnswer(platform::MessageAnswer::No);
       },
       E::Declined, "", FileIs::None, 0, 0, 0, 0, 0, 1, "", "The existing archive @ was kept."},
      {"B: no such folder", X, [](Stage& s) { s.archive = s.Folder() + "/no/such/cache.zip"; },
       E::Failed, "Cannot create ZIP file", FileIs::Archive, 1, 0, 0, 0, 0, 1, "", ""},
      {"B: a target that cannot be written", X,
       [](Stage& s) {
         // The fault is tied to the archive path itself, so the folder stays usable and the old
         // file is present.
         kOldArchive(s);
         platform::faults::Fail(FileOp::Open, s.archive, platform::ErrorDiskFull());
       },
       E::Failed, "Cannot create ZIP file", FileIs::Archive, 1, 0, 0, 0, 0, 1, "", ""},
      {"C: no temporary index file", X, kFault(FileOp::Open, kTemp), E::Failed, "Error",
       FileIs::InTemp, 1, 0, 0, 0, 0, 1, "", ""},
      {"D: the index header cannot be written", X, kFault(FileOp::Write, kTemp), E::Failed,
       "Error", FileIs::InTemp, 1, 0, 0, 0, 0, 1, "", ""},
      {"D: a record cannot be written", X, kFault(FileOp::Write, kTemp, 3), E::Failed, "Error",
       FileIs::InTemp, 1, kAny, 0, 0, 0, 1, "", ""},
      {"D: the count cannot be patched", X, kFault(FileOp::Seek, kTemp), E::Failed, "Error",
       FileIs::InTemp, 1, 3, 0, 0, 0, 1, "", ""},
      {"D: a data entry cannot be written", X, kFault(FileOp::Write, kOut), E::Failed,
       kArchiveLayerText, FileIs::Archive, kAny, kAny, 0, 0, 0, 1, "", ""},
      {"E: the index entry cannot be added", X,
       [](Stage& s) {
         // The fault must wait for this status text. Set from the start, it would hit the creation
         // of the temporary index file, which is the "no temporary index file" case, instead of
         // its later reading.
         s.profile.window().OnStatus([&s](const std::string& text) {
           if (text != "Adding index file") return;
           platform::faults::Fail(FileOp::Open, s.Temp(), platform::ErrorDiskFull());
         });
       },
       E::Failed, "Couldn't create/open file", FileIs::Archive, 1, 3, 0, 0, 0, 1, "", ""},
      {"E: the archive cannot be moved into place", X, kFault(FileOp::Rename, kOut), E::Failed,
       "Error", FileIs::Archive, 1, 3, 0, 0, 0, 1, "", ""},
  };
}

// An import can fail after restoring entries; its result line then still says how many, unlike a
// failed export. A cache file that cannot be opened only skips the entry, while a failing write
// ends the job.
std::vector<OutcomeCase> ImportCases() {
  using E = JobEnd;
  const auto I = JobKind::Import;
  // Extra lines for the writer, such as COUNT or CORRUPT, bend an otherwise good archive.
  const auto archive = [](std::vector<std::string> more = {}) {
    // The list is captured by value because the row outlives this call.
    return [more](Stage& s) { s.WriteArchive(more); };
  };
  // Writes the good archive first and only then applies the change, so faults are armed when the
  // archive is already complete.
  const auto archiveAnd = [](std::function<void(Stage&)> then) {
    return [then](Stage& s) {
      s.WriteArchive({});
      then(s);
    };
  };
  // CORRUPT counts ZIP entries from 0: 3 is the index, and 1 is e_2.txt. In the second case record
  // 1 is restored, record 2 is read and its data fails, which gives 1 restored and 2 records read.
  return {
      {"completed without a report", I, archive(), E::Completed, "", FileIs::None, 0, 3, 0, 0,
       3, 0, "Restored 3 entries from @", ""},
      {"completed with a report", I,
       archiveAnd([](Stage& s) { s.profile.session().options.DontGenerateList = 0; }),
       E::Completed, "", FileIs::None, 0, 3, 0, 0, 3, 0, "Restored 3 entries from @\nReport: #",
       "", true},
      {"the cache holds one entry as new", I,
       archiveAnd([](Stage& s) { s.profile.AddEntry("http://d/2", "mine", 1, "", FromTicks(2)); }),
       E::Completed, "", FileIs::None, 0, 2, 1, 0, 3, 0,
       "Restored 2 entries from @, kept 1 that the cache held as new or newer", ""},
      {"no cache file can be made", I, archiveAnd(kFault(FileOp::Open, kCache)), E::Completed, "",
       FileIs::None, 0, 0, 0, 3, 3, 0, "Restored 0 entries from @, skipped 3", ""},
      {"stopped after the first record", I, archiveAnd([](Stage& s) { s.StopAtUrl(1); }),
       E::Stopped, "", FileIs::None, 0, 1, 0, 0, 1, 130, "Stopped: restored 1 entry from @",
       "Stopped."},
      {"stopped, with a report", I,
       archiveAnd([](Stage& s) {
         // The stop comes while the first record is being handled; that record is still restored,
         // so both counts are 1.
         s.StopAtUrl(1);
         s.profile.session().options.DontGenerateList = 0;
       }),
       E::Stopped, "", FileIs::None, 0, 1, 0, 0, 1, 130,
       "Stopped: restored 1 entry from @\nReport: #", "Stopped.", true},
      {"an index of no records", I, archive({"COUNT 0"}), E::Completed, "", FileIs::None, 0, 0,
       0, 0, 0, 0, "Restored 0 entries from @", ""},
      {"no temporary folder: the import needs none", I, archiveAnd(kFault(FileOp::Open, kTemp)),
       E::Completed, "", FileIs::None, 0, 3, 0, 0, 3, 0, "Restored 3 entries from @", ""},
      {"F: no such archive", I, kNothing, E::Failed, "Cannot open ZIP file", FileIs::Archive, 1,
       0, 0, 0, 0, 1, "", ""},
      {"G: not a ZIP file", I, [](Stage& s) { WriteFileBytes(s.archive, "just some text\r\n"); },
       E::Failed, "Cannot find index file", FileIs::Archive, 0, 0, 0, 0, 0, 1, "", ""},
      {"H: the index cannot be unpacked", I, archive({"CORRUPT 3"}), E::Failed,
       "Cannot unzip index file", FileIs::Archive, kAny, 0, 0, 0, 0, 1, "", ""},
      {"K: another version", I, archive({"TAG v002"}), E::Failed,
       "Incompatible version of cache file", FileIs::Archive, 0, 0, 0, 0, 0, 1, "", ""},
      {"damaged index: more records counted than written", I, archive({"COUNT 5"}), E::Failed, "Index is damaged",
       FileIs::Archive, 0, 3, 0, 0, 3, 1, "Restored 3 entries from @", ""},
      {"damaged index, with the report still written", I,
       [](Stage& s) {
         // The header promises five records but three are written. All three are restored before
         // the missing fourth is noticed, so the job fails with 3 restored and, with the list
         // switched on, still writes its report.
         s.WriteArchive({"COUNT 5"});
         s.profile.session().options.DontGenerateList = 0;
       },
       E::Failed, "Index is damaged", FileIs::Archive, 0, 3, 0, 0, 3, 1,
       "Restored 3 entries from @\nReport: #", "", true},
      {"L: entry 2 cannot be extracted", I, archive({"CORRUPT 1"}), E::Failed, kArchiveLayerText,
       FileIs::Archive, kAny, 1, 0, 0, 2, 1, "Restored 1 entry from @", ""},
      {"M: a cache file cannot be written", I, archiveAnd(kFault(FileOp::Write, kCache)),
       E::Failed, "Error", FileIs::InCache, 1, 0, 0, 0, 1, 1, "Restored 0 entries from @", ""},
  };
}

// The jobs that never began their work: no power-off follows them.
const std::set<std::string_view> kNeverRan = {
    "declined when asked", "B: no such folder", "B: a target that cannot be written",
    "C: no temporary index file", "F: no such archive", "G: not a ZIP file",
    "H: the index cannot be unpacked", "K: another version"};

class JobOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {
 protected:
  testing::FaultsCleared faultsCleared;
};

// Runs the job body directly, compares the outcome field by field, then turns that same outcome
// into the console's lines, so a mismatch shows which of the two steps went wrong.
TEST_P(JobOutcomeTest, EndsAsTheConsoleSaysIt) {
  const OutcomeCase& c = GetParam();
  Stage stage;
  // Must come before the job starts: it sets up the files, answers, faults and status callback
  // that the job will meet.
  c.arrange(stage);
  Session& session = stage.profile.session();
  // End needs the number that Begin returns, so the two calls stay paired around the job.
  const uint64_t job = session.job.Begin();
  const JobOutcome outcome = c.kind == JobKind::Export ? RunExportBody(session, stage.archive)
                                                       : RunImportBody(session, stage.archive);
  session.job.End(job);
  // The checks below read files themselves, and a fault still armed could hit them.
  platform::faults::Clear();

  EXPECT_EQ(outcome.end, c.end);
  // The set is searched by the row's text, so renaming such a row means renaming it there as well.
  EXPECT_EQ(outcome.Ran(), !kNeverRan.contains(c.what)) << "decides the power-off";
  if (outcome.oldArchiveKept) {
    EXPECT_EQ(testing::ReadFileBytes(stage.archive), "old archive");
    // The distance to a default-made end iterator is the number of items in the folder; the old
    // archive must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stage.Folder()),
                            std::filesystem::directory_iterator()),
              1)
        << "the partial archive is gone";
  }
  // Compared as a string_view so that the text counts and not the pointer.
  if (c.messageKey == std::string_view(kArchiveLayerText)) {
    // The exact text may vary, but it must be present and more specific than the general "Error".
    EXPECT_NE(outcome.failure.messageKey, "");
    EXPECT_NE(outcome.failure.messageKey, "Error");
  } else {
    EXPECT_EQ(outcome.failure.messageKey, c.messageKey);
  }
  ExpectFile(outcome.failure.file, c.file, stage);
  if (c.systemError != kAny) {
    // Checks only whether there is an error code, not which one, as codes differ by platform.
    EXPECT_EQ(outcome.failure.systemError != 0, c.systemError == 1);
  }
  // The done column means written for an export and restored for an import. Records read are
  // checked for imports only.
  if (c.kind == JobKind::Export) {
    ExpectCount(outcome.entriesWritten, c.done, "written");
  } else {
    ExpectCount(outcome.entriesRestored, c.done, "restored");
    ExpectCount(outcome.recordsRead, c.recordsRead, "records read");
  }
  ExpectCount(outcome.entriesKept, c.kept, "kept");
  ExpectCount(outcome.entriesSkipped, c.skipped, "skipped");
  // An export names the first entry it could not read, with the reason.
  if (c.kind == JobKind::Export && c.skipped > 0) {
    // The entry is recognised by its URL, and the reason comes from the file that the case
    // removed.
    EXPECT_NE(outcome.firstSkipped.find("://"), std::string::npos) << outcome.firstSkipped;
    EXPECT_NE(outcome.firstSkipped.find(": No such file or directory"), std::string::npos)
        << outcome.firstSkipped;
  }
  EXPECT_EQ(!outcome.reportFile.empty(), c.reportWritten);
  if (c.reportWritten) {
    EXPECT_TRUE(std::filesystem::exists(outcome.reportFile)) << outcome.reportFile;
    // The report has to be in the cache folder, not next to the archive.
    EXPECT_EQ(outcome.reportFile.rfind(stage.Cache(), 0), 0u) << outcome.reportFile;
  }

  const console::JobResult result = console::ResultOfJob(session, c.kind, outcome, stage.archive);
  EXPECT_EQ(result.exitStatus, c.exitStatus);
  std::string lines;
  // Joined without a trailing line break, so a single line matches as it stands and a report line
  // follows after "\n", as the rows write it.
  for (const std::string& line : result.resultLines) lines += (lines.empty() ? "" : "\n") + line;
  EXPECT_EQ(lines, Expand(c.resultLine, stage.archive, outcome.reportFile));
  EXPECT_EQ(result.notice, Expand(c.notice, stage.archive, outcome.reportFile));
}

// GoogleTest takes only letters, digits and underscores in these names and wants them unique
// within a suite. "B: no such folder" becomes "Bnosuchfolder", so two rows must differ in more
// than spaces and punctuation.
std::string CaseName(const ::testing::TestParamInfo<OutcomeCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

// Exports and imports are separate suites, so a row name has to be unique only within its own
// list.
INSTANTIATE_TEST_SUITE_P(Export, JobOutcomeTest, ::testing::ValuesIn(ExportCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Import, JobOutcomeTest, ::testing::ValuesIn(ImportCases()), CaseName);

}  // namespace
}  // namespace tavrolunde::transfer
