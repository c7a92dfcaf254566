// The program's own answers: help, version, and the promise that a console
// command never needs a display, even in a build that carries the window.
#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

class ProgramTest : public CliTest {
 protected:
  FolderProfile profile_;
};

TEST_F(ProgramTest, HelpListsCommandsOptionsProfileAndExitStatuses) {
  const ProgramResult result = Run(profile_, {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const std::string& part :
       {std::string("export ARCHIVE [--yes]"), std::string("import ARCHIVE"),
        std::string("size"), std::string("list ARCHIVE"), std::string("test ARCHIVE"),
        std::string("--profile DIR"), std::string("--no-report"),
        std::string("--show-all-urls"), std::string("--system-colors"), std::string("--open"),
        std::string("--version"), profile_.Paths().settingsFile, profile_.Paths().cacheFolder,
        profile_.Paths().historyFile, std::string("Exit status:"), std::string("  2  wrong usage")}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
}

TEST_F(ProgramTest, VersionIsPrinted) {
  const ProgramResult result = Run(profile_, {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Tavrolunde 1.4.1\n");
}

TEST_F(ProgramTest, ConsoleCommandsNeedNoDisplay) {
  // A display that cannot be reached: a toolkit that tried to connect would
  // end the program with an error.
  ProgramSetup setup = Setup(profile_, {"size"});
  setup.environment["DISPLAY"] = ":4711";
  setup.environment["WAYLAND_DISPLAY"] = std::nullopt;
  setup.environment["QT_QPA_PLATFORM"] = std::nullopt;
  const ProgramResult result = RunToEnd(setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Cache size = 0.00 MB\n");
  EXPECT_EQ(result.err, "");
}

// No display at all, and one that is named but whose server is gone (where
// the toolkit would abort): both are wrong usage with a hint, never a crash.
TEST_F(ProgramTest, WithoutADisplayTheWindowEndsWithAHint) {
  const std::optional<std::string> displays[] = {std::nullopt, ":4711"};
  for (const std::optional<std::string>& display : displays) {
    SCOPED_TRACE(display.value_or("no DISPLAY"));
    ProgramSetup setup = Setup(profile_, {});
    setup.environment["DISPLAY"] = display;
    setup.environment["WAYLAND_DISPLAY"] = std::nullopt;
    setup.environment["QT_QPA_PLATFORM"] = std::nullopt;
    const ProgramResult result = RunToEnd(setup);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(result.err.ends_with(
        "tavrolunde: no display could be opened for the window; the console commands work "
        "without one (see 'tavrolunde --help')\n"))
        << result.err;
  }
}

}  // namespace
}  // namespace tavrolunde::testing
