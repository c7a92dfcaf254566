// Every way a console run can fail ends with exit status 1, the job's message
// as one "Caption: text" line on standard error, and no temporary file left
// behind. Wrong usage is 2, whatever the job would have done.
#include <filesystem>

#include "cli/cli_fixture.h"
#include "platform/paths.h"

namespace tavrolunde::testing {
namespace {

// Python: writes a ZIP at argv[1] holding only an index entry whose bytes are
// argv[2] (a Python bytes literal).
constexpr const char* kWriteIndexOnly = R"(
import ast, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('tavrolunde_index.dat', ast.literal_eval(sys.argv[2]))
)";

// Python: copies the archive argv[1] to argv[2] with every data entry renamed,
// so that no index record names the entry at its position any more.
constexpr const char* kRenameDataEntries = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], 'w') as target:
    names = source.namelist()
    for name in names[:-1]:
        target.writestr('renamed_' + name, source.read(name))
    target.writestr(names[-1], source.read(names[-1]))
)";

// Python: writes the archives that are cut short, empty, or whose index
// entry fails its CRC-32, from the archive argv[1] into the folder argv[2].
constexpr const char* kWriteDamaged = R"(
import os, sys, zipfile
source, folder = sys.argv[1:3]
data = open(source, 'rb').read()
open(os.path.join(folder, 'cut.zip'), 'wb').write(data[:-100])
zipfile.ZipFile(os.path.join(folder, 'empty.zip'), 'w').close()
crc_index = os.path.join(folder, 'crcindex.zip')
with zipfile.ZipFile(source) as z, zipfile.ZipFile(crc_index, 'w') as out:
    for info in z.infolist():
        out.writestr(info.filename, z.read(info))
    index = out.getinfo('tavrolunde_index.dat')
with open(crc_index, 'r+b') as f:
    f.seek(index.header_offset + 30 + len(index.filename) + 9)
    byte = f.read(1)[0]
    f.seek(-1, 1)
    f.write(bytes([byte ^ 0x01]))
)";

class ErrorPathsTest : public CliTest {
 protected:
  void SetUp() override {
    source_.AddEntry("http://example.org/a.html", "<title>A</title>");
    source_.AddEntry("http://example.org/b.html", "<title>B</title>");
    const ProgramResult exported = Run(source_, {"export", Work("good.zip")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
  }

  FolderProfile source_;
  FolderProfile target_;
};

struct BrokenArchive {
  const char* name;
  const char* message;  // the key of the job's message
  const char* reason;   // what follows the archive's path; empty: the path alone
};

// Each broken archive is imported twice: with the English language file and
// with the key texts themselves, the wording the program is written with.
TEST_F(ErrorPathsTest, ImportOfABrokenArchiveFailsWithItsMessage) {
  WriteFileBytes(Work("text.zip"), "This is a plain text file, not an archive.\n");
  ASSERT_EQ(RunPython(kWriteIndexOnly, {Work("v002.zip"), "b'v002\\x00\\x00\\x00\\x00'"}).exitCode, 0);
  ASSERT_EQ(RunPython(kRenameDataEntries, {Work("good.zip"), Work("damaged.zip")}).exitCode, 0);
  ASSERT_EQ(RunPython(kWriteDamaged, {Work("good.zip"), Work("")}).exitCode, 0);

  const BrokenArchive cases[] = {
      {"missing.zip", "Cannot open ZIP file", ": No such file or directory"},
      {"text.zip", "Cannot find index file", ": Not a ZIP file"},
      {"cut.zip", "Cannot find index file", ": The archive is damaged or incomplete"},
      {"empty.zip", "Cannot find index file", ": It holds no cache archive index"},
      // The reason is the archive's, not an error left over from reading the
      // profile's missing settings file.
      {"crcindex.zip", "Cannot unzip index file", ": The archive is damaged or incomplete"},
      {"v002.zip", "Incompatible version of cache file", nullptr},
      {"damaged.zip", "Index is damaged", nullptr},
  };
  FolderProfile keyTexts;
  UseKeyTexts(keyTexts);
  for (const BrokenArchive& archive : cases) {
    SCOPED_TRACE(archive.name);
    const ProgramResult result = Run(target_, {"import", Work(archive.name)});
    EXPECT_EQ(result.exitCode, 1);
    // The message first, then the file and the system's reason where known.
    const std::string details =
        archive.reason ? ": " + Work(archive.name) + archive.reason : std::string();
    EXPECT_EQ(result.err,
              EnglishText("Error") + ": " + EnglishText(archive.message) + details + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(target_.Entries().empty());
    EXPECT_TRUE(TempFiles().empty());

    const ProgramResult keyed = Run(keyTexts, {"import", Work(archive.name)});
    EXPECT_EQ(keyed.exitCode, 1);
    EXPECT_EQ(keyed.err, std::string("Error: ") + archive.message + details + "\n");
  }
}

TEST_F(ErrorPathsTest, ExportIntoAMissingFolderFails) {
  UseKeyTexts(source_);
  const ProgramResult result = Run(source_, {"export", Work("no/such/folder/cache.zip")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Error: Cannot create ZIP file: " + Work("no/such/folder/cache.zip") +
                            ": No such file or directory\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ErrorPathsTest, UnusableHistoryEndsTheProgramAtStart) {
  // A folder where the history database should be cannot be opened as one.
  const platform::ProfilePaths blocked = platform::ProfileUnder(Work("blocked"));
  std::filesystem::create_directories(blocked.historyFile);
  ProgramSetup setup = Setup(target_, {"import", Work("good.zip")});
  setup.arguments[1] = Work("blocked");
  const ProgramResult result = RunToEnd(setup);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.rfind("Error: Cannot open the URL history " + blocked.historyFile + ": ", 0), 0u)
      << result.err;
  EXPECT_EQ(result.err.find("CoCreateInstance"), std::string::npos);
  EXPECT_EQ(result.out, "");
}

struct Usage {
  std::vector<std::string> arguments;
  const char* complaint;
};

TEST_F(ErrorPathsTest, WrongUsageExitsWithTwoAndDoesNothing) {
  const Usage cases[] = {
      {{"export"}, "export needs an ARCHIVE path"},
      {{"import", Work("good.zip"), "--yes"}, "--yes does not go with import"},
      {{"export", Work("new.zip"), "--report"}, "--report does not go with export"},
      {{"import", Work("good.zip"), "--report", "--no-report"}, "contradict"},
      {{"transfer", Work("good.zip")}, "unknown command 'transfer'"},
      {{"size", "--fast"}, "unknown option '--fast'"},
      {{"size", "extra"}, "unexpected argument 'extra'"},
  };
  for (const Usage& usage : cases) {
    SCOPED_TRACE(usage.complaint);
    const ProgramResult result = Run(target_, usage.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(usage.complaint), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Try 'tavrolunde --help'."), std::string::npos);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Work("new.zip")));
  EXPECT_TRUE(target_.Entries().empty());
}

}  // namespace
}  // namespace tavrolunde::testing
