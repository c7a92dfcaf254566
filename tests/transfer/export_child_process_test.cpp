// The export run in a second process, for what one process cannot show about
// itself: a crash in the middle of writing the archive, and a disk that fills
// up under the archive layer (a file size limit makes the layer's own writes
// fail). In both the user's old archive must come through unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include "feedback/job_feedback.h"
#include "platform/url_cache.h"
#include "support/fake_system.h"
#include "support/recording_window.h"
#include "support/kill_rounds.h"
#include "transfer/python_zip.h"
#include "transfer/transfer_fixture.h"

#include <stdlib.h>

namespace tavrolunde::transfer {
namespace {

using testing::FilesIn;
using testing::ReadFileBytes;
using testing::TestProfile;
using testing::WriteFileBytes;

constexpr const char* kScenarioVariable = "TAVROLUNDE_TRANSFER_CHILD";
constexpr int kCrashExit = 3;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The child's side: export the profile given in the environment to the
// target given there, crash at the third URL shown when asked to, and write
// the messages and the last status text to the result file.
int RunScenario(const std::string& scenario) {
  const std::string folder = Variable("TAVROLUNDE_TRANSFER_PROFILE");
  testing::RecordingWindow window;
  testing::FakeSystem system;
  auto cache = platform::OpenUrlCache(platform::Profile{folder});
  Session session;
  session.window = &window;
  session.cache = cache.get();
  session.system = &system;
  session.tempDirectory = folder + "/tmp/";
  session.languageFolder = std::string(TAVROLUNDE_BINARY_DIR) + "/";
  int urlsShown = 0;
  if (scenario == "crash") {
    window.OnStatus([&](const std::string& text) {
      if (text.rfind("http://", 0) == 0 && ++urlsShown == 3) std::_Exit(kCrashExit);
    });
  }
  const uint64_t job = session.job.Begin();
  RunExportBody(session, Variable("TAVROLUNDE_TRANSFER_TARGET"));
  session.job.End(job);
  std::string result;
  for (const auto& message : window.Messages()) result += "message " + message.text + "\n";
  result += "status " + window.Status() + "\n";
  WriteFileBytes(Variable("TAVROLUNDE_TRANSFER_RESULT"), result);
  return 0;
}

class ChildScenario : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string scenario = Variable(kScenarioVariable);
    if (!scenario.empty()) std::_Exit(RunScenario(scenario));
  }
};

[[maybe_unused]] ::testing::Environment* const childScenario =
    ::testing::AddGlobalTestEnvironment(new ChildScenario);

class ExportInAnotherProcess : public ::testing::Test {
 protected:
  ExportInAnotherProcess() { std::filesystem::create_directories(OutFolder()); }

  std::string OutFolder() { return profile.Folder() + "/out"; }
  std::string Target() { return OutFolder() + "/cache.zip"; }

  // Runs this test program again as the child; `shellSetup` runs first in the
  // shell that starts it, `afterStart` right behind the command (to run it in
  // the background and kill it). Returns the child's exit code.
  int RunChild(const std::string& scenario, const std::string& shellSetup,
               const std::string& afterStart = "") {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string rcFile = profile.Folder() + "/child.rc";
    setenv(kScenarioVariable, scenario.c_str(), 1);
    setenv("TAVROLUNDE_TRANSFER_PROFILE", profile.Folder().c_str(), 1);
    setenv("TAVROLUNDE_TRANSFER_TARGET", Target().c_str(), 1);
    setenv("TAVROLUNDE_TRANSFER_RESULT", ResultFile().c_str(), 1);
    const std::string command = "sh -c \"" + shellSetup + " '" + self +
                                "' --gtest_filter='ExportInAnotherProcess.*' >/dev/null 2>&1 " + afterStart + ";"
                                " echo \\$? > '" + rcFile + "'\"";
    std::system(command.c_str());
    unsetenv(kScenarioVariable);
    return std::atoi(ReadFileBytes(rcFile).c_str());
  }
  std::string ResultFile() { return profile.Folder() + "/child.result"; }

  // A real archive at the target, made before the child runs.
  std::string MakeOldArchive() {
    profile.AddEntry("http://old/a.html", "old page a");
    profile.AddEntry("http://old/b.html", "old page b");
    testing::RunJob(profile, JobKind::Export, Target());
    return ReadFileBytes(Target());
  }

  void ExpectOldArchiveImports() {
    TestProfile other;
    testing::RunJob(other, JobKind::Import, Target());
    std::vector<std::string> urls;
    for (const auto& entry : other.Entries()) urls.push_back(entry.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://old/a.html", "http://old/b.html"}));
  }

  TestProfile profile{testing::Stores::InFolder};  // the child opens the same store
};

TEST_F(ExportInAnotherProcess, ACrashMidExportLeavesTheOldArchive) {
  const std::string old = MakeOldArchive();
  for (int i = 0; i < 6; ++i) profile.AddEntry("http://new/p" + std::to_string(i), "new page");

  ASSERT_EQ(RunChild("crash", ""), kCrashExit);

  EXPECT_EQ(ReadFileBytes(Target()), old);
  ExpectOldArchiveImports();
  // The unfinished archive and the index had no names: nothing tells of the crash.
  EXPECT_EQ(FilesIn(OutFolder()), std::vector<std::string>{"cache.zip"});
  EXPECT_TRUE(profile.TempFiles().empty());
}

// Killed at any moment, an export leaves the old archive or the complete new
// one, and no file beside it or in the temporary folder.
TEST_F(ExportInAnotherProcess, KillsAtRandomMomentsLeaveNothingBehind) {
  const std::string old = MakeOldArchive();
  for (int i = 0; i < 40; ++i) {
    profile.AddEntry("http://new/p" + std::to_string(i), std::string(20000 + i, 'n'));
  }
  std::mt19937 random(4242);
  for (int round = 0, rounds = testing::KillRounds(3); round < rounds; ++round) {
    const std::string delay = "0.0" + std::to_string(random() % 10) + std::to_string(random() % 10);
    RunChild("plain", "", "& child=\\$!; sleep " + delay + "; kill -9 \\$child; wait \\$child");
    const std::string now = ReadFileBytes(Target());
    if (now != old) {
      EXPECT_EQ(testing::ReadArchiveWithPython(Target()).records.size(), 42u);
    }
    EXPECT_EQ(FilesIn(OutFolder()), std::vector<std::string>{"cache.zip"}) << "round " << round;
    EXPECT_TRUE(profile.TempFiles().empty()) << "round " << round;
    if (HasFailure()) return;
  }
}

TEST_F(ExportInAnotherProcess, AFullDiskUnderTheArchiveLayerKeepsTheOldArchive) {
  const std::string old = MakeOldArchive();
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < (2 << 20); ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  profile.AddEntry("http://new/big.bin", noise);

  // Files may grow to 256 KiB at most; going past fails with EFBIG instead of
  // ending the process.
  ASSERT_EQ(RunChild("full", "trap '' XFSZ; ulimit -f 512;"), 0);

  // The overwrite question, the archive layer's text, then the system error.
  std::istringstream result(ReadFileBytes(ResultFile()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(result, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u) << ReadFileBytes(ResultFile());
  EXPECT_NE(ReadFileBytes(ResultFile()).find("\nmessage Error writing to file\n" + Target() + ": "),
            std::string::npos)
      << ReadFileBytes(ResultFile());
  EXPECT_EQ(lines.back(), "status Error");
  EXPECT_EQ(ReadFileBytes(Target()), old);
  ExpectOldArchiveImports();
  EXPECT_EQ(FilesIn(OutFolder()), std::vector<std::string>{"cache.zip"});
  EXPECT_TRUE(profile.TempFiles().empty());
}

}  // namespace
}  // namespace tavrolunde::transfer
