// `tavrolunde report` writes a site report on demand: into a given file, or as
// the profile's newest report with the one before it kept; the cache's own
// report entry and the browser are left alone, and a report that cannot be
// written is an error with the file's name.
#include <filesystem>

#include "cli/cli_fixture.h"
#include "report/site_report.h"

namespace tavrolunde::testing {
namespace {

// Runs the report command against a small cache and checks the exit status, the printed line and
// the files left behind. SetUp stores one titled page and one image before each test, so a default
// report, which lists the page alone, can be told from one made with --show-all-urls. Kept builds
// paths in the profile's reports folder, where a report without a given file name ends up.
class ReportCommandTest : public CliTest {
 protected:
  void SetUp() override {
    profile_.AddEntry("http://example.org/", "<html><head><title>Example home</title></head></html>");
    profile_.AddEntry("http://example.org/logo.gif", "GIF89a and more bytes");
  }

  std::string Kept(const std::string& name) const { return profile_.Profile().folder + "/reports/" + name; }

  FolderProfile profile_;
};

TEST_F(ReportCommandTest, ToTheProfileKeepsTheNewestAndThePrevious) {
  const ProgramResult first = Run(profile_, {"report"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "Report: " + Kept("site-report.htm") + "\n");
  // Held in memory because the second run replaces this file; the same bytes must then turn up
  // under the previous name.
  const std::string firstBytes = ReadFileBytes(Kept("site-report.htm"));
  EXPECT_NE(firstBytes.find(">Example home</a>"), std::string::npos);
  EXPECT_EQ(firstBytes.find("logo.gif"), std::string::npos) << "not a page, not asked for";
  EXPECT_FALSE(std::filesystem::exists(Kept("site-report-previous.htm")));

  const ProgramResult second = Run(profile_, {"report", "--show-all-urls"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // The first report had no logo.gif, so finding it here also proves that the newest file was
  // really rewritten.
  EXPECT_NE(ReadFileBytes(Kept("site-report.htm")).find("logo.gif"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Kept("site-report-previous.htm")), firstBytes);
  // Kept("") is the reports folder itself. Two files are expected, the newest and the previous; a
  // leftover temporary file would make it three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Kept("")), {}), 2) << "no pending file left";

  // On demand: no cache entry, nothing opened.
  platform::CacheEntryInfo entry;
  // Only the lookup result counts here. An import with --report does store this entry, as the
  // transfer tests check.
  EXPECT_EQ(profile_.cache().Lookup(report::ReportUrl, entry), platform::LookupResult::Absent);
  EXPECT_EQ(OpenedPages(), "");
}

TEST_F(ReportCommandTest, ToAGivenFileAndItsFailures) {
  // The space in the name shows that the path is used and printed as one piece.
  const std::string file = Work("my report.htm");
  const ProgramResult written = Run(profile_, {"report", file});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "Report: " + file + "\n");
  EXPECT_NE(ReadFileBytes(file).find(">Example home</a>"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Kept("site-report.htm")));

  // The parent folder does not exist and the command does not make it, so this is a failure at run
  // time with status 1, unlike the wrong usage below with status 2.
  const std::string nowhere = Work("missing/report.htm");
  const ProgramResult failed = Run(profile_, {"report", nowhere});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Error: Cannot create the report file: " + nowhere + ": No such file or directory\n");

  // Each case breaks one rule of the command line: an option that does not fit the command, a
  // second file, or standard output as the target.
  const struct {
    std::vector<std::string> arguments;
    std::string complaint;
  } misuses[] = {
      {{"report", "--no-report"}, "--no-report does not go with report"},
      {{"report", "--open"}, "--open does not go with report"},
      {{"report", "a.htm", "b.htm"}, "unexpected argument 'b.htm'"},
      {{"report", "-"}, "FILE must be a file; '-' (standard output) is not possible"},
  };
  for (const auto& misuse : misuses) {
    const ProgramResult result = Run(profile_, misuse.arguments);
    EXPECT_EQ(result.exitCode, 2) << misuse.complaint;
    // Searches for the complaint instead of comparing the whole text, so other words may stand
    // around it.
    EXPECT_NE(result.err.find(misuse.complaint), std::string::npos) << result.err;
  }
}

TEST_F(ReportCommandTest, AnEmptyCacheWritesNoReport) {
  // A profile of its own is needed, because SetUp has already filled profile_.
  FolderProfile empty;
  const ProgramResult result = Run(empty, {"report"});
  // Having nothing to report counts as success, so a script can tell it from a failed write only
  // by the printed line.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "The cache holds no web entries: no report was written.\n");
  EXPECT_FALSE(std::filesystem::exists(empty.Profile().folder + "/reports/site-report.htm"));
}

}  // namespace
}  // namespace tavrolunde::testing
