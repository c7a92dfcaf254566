// Export asks before it replaces a file. On a terminal the user answers; with
// --yes the answer is Yes; without a terminal nobody can answer, so the file is
// kept (No) and the run fails, so that a script never mistakes the old archive
// for a fresh one.
#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

constexpr const char* kOldBytes = "the user's old archive";

class OverwriteTest : public CliTest {
 protected:
  void SetUp() override {
    UseKeyTexts(profile_);
    profile_.AddEntry("http://example.org/page.html", "<title>Page</title>");
    archive_ = Work("existing.zip");
    WriteFileBytes(archive_, kOldBytes);
  }

  FolderProfile profile_;
  std::string archive_;
};

TEST_F(OverwriteTest, WithoutATerminalTheAnswerIsNo) {
  const ProgramResult result = Run(profile_, {"export", archive_});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "Tavrolunde: The file already exists. Overwrite? (" + archive_ +
                ") No (nobody to ask: not on a terminal; --yes answers Yes)\nThe existing archive " +
                archive_ + " was kept.\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFileBytes(archive_), kOldBytes);
}

TEST_F(OverwriteTest, YesReplacesTheFileWithoutAsking) {
  const ProgramResult result = Run(profile_, {"export", archive_, "--yes"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(CheckArchive(archive_), "None tavrolunde_index.dat v003 1 1\n");
}

struct TypedAnswer {
  const char* typed;
  bool replaced;
};

TEST_F(OverwriteTest, OnATerminalTheUserAnswers) {
  const TypedAnswer cases[] = {{"y\n", true}, {"YES\n", true}, {"n\n", false}, {"\n", false},
                               {"maybe\n", false}};
  for (const TypedAnswer& answer : cases) {
    SCOPED_TRACE(answer.typed);
    WriteFileBytes(archive_, kOldBytes);
    ProgramSetup setup = Setup(profile_, {"export", archive_});
    setup.onTerminal = true;
    RunningProgram program(setup);
    const std::string asked = program.TerminalOutput("[y/N] ");
    EXPECT_NE(asked.find("Tavrolunde: The file already exists. Overwrite? (" + archive_ + ") [y/N] "),
              std::string::npos)
        << asked;
    program.Type(answer.typed);
    const ProgramResult result = program.Wait();
    // A kept archive is not a written one: a script must not go on with it.
    EXPECT_EQ(result.exitCode, answer.replaced ? 0 : 1) << result.err;
    if (answer.replaced) {
      EXPECT_EQ(CheckArchive(archive_), "None tavrolunde_index.dat v003 1 1\n");
      EXPECT_EQ(result.out, "Exported 1 entry to " + archive_ + "\n");
    } else {
      EXPECT_EQ(ReadFileBytes(archive_), kOldBytes);
      EXPECT_EQ(result.out, "");
    }
  }
}

TEST_F(OverwriteTest, CtrlCDuringTheQuestionKeepsTheFile) {
  ProgramSetup setup = Setup(profile_, {"export", archive_});
  setup.onTerminal = true;
  RunningProgram program(setup);
  program.TerminalOutput("[y/N] ");
  program.Interrupt();
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_EQ(ReadFileBytes(archive_), kOldBytes);
}

}  // namespace
}  // namespace tavrolunde::testing
