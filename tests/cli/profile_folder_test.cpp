// A --profile folder that is not there is most often a typing mistake. The
// commands that read the cache must not answer it from a new empty profile
// made on the spot; only an import, which fills it, may make the folder.
#include <filesystem>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

namespace fs = std::filesystem;

class ProfileFolderTest : public CliTest {
 protected:
  // The folder named with --profile, or with TAVROLUNDE_PROFILE.
  ProgramResult RunOn(const std::string& folder, std::vector<std::string> arguments,
                      bool inEnvironment = false) {
    ProgramSetup setup = Setup(unused_, std::move(arguments));
    setup.arguments[1] = folder;
    if (inEnvironment) {
      setup.arguments.erase(setup.arguments.begin(), setup.arguments.begin() + 2);
      setup.environment["TAVROLUNDE_PROFILE"] = folder;
    }
    return RunToEnd(setup);
  }

  FolderProfile unused_;
};

TEST_F(ProfileFolderTest, ReadingCommandsRefuseAMissingFolderAndCreateNothing) {
  const std::string folder = Work("missing/profile");
  const std::vector<std::string> commands[] = {{"size"}, {"export", Work("out.zip"), "--yes"}};
  for (const bool inEnvironment : {false, true}) {
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command[0] + (inEnvironment ? " with TAVROLUNDE_PROFILE" : " with --profile"));
      const ProgramResult result = RunOn(folder, command, inEnvironment);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err,
                "Error: The profile folder " + folder + " does not exist (an import creates it)\n");
      EXPECT_FALSE(fs::exists(Work("missing")));
      EXPECT_FALSE(fs::exists(Work("out.zip")));
    }
  }
}

TEST_F(ProfileFolderTest, ImportCreatesTheFolderAndSaysSo) {
  FolderProfile source;
  source.AddEntry("http://example.org/a.html", "<title>A</title>");
  ASSERT_EQ(Run(source, {"export", Work("a.zip")}).exitCode, 0);

  const std::string folder = Work("new/profile");
  const ProgramResult imported = RunOn(folder, {"import", Work("a.zip"), "--no-report"});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.err, "Created profile folder " + folder + "\n");
  EXPECT_EQ(imported.out, "Restored 1 entry from " + Work("a.zip") + "\n");

  // From then on it is a profile like any other.
  const ProgramResult size = RunOn(folder, {"size"});
  EXPECT_EQ(size.exitCode, 0) << size.err;
  EXPECT_EQ(size.err, "");
}

}  // namespace
}  // namespace tavrolunde::testing
