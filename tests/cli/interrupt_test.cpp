// Ctrl-C is the Stop button of the console: the export finishes its current
// entry, completes the index and leaves a valid archive of what it wrote, and
// the run counts as done. A second Ctrl-C ends the program at once. The same
// long export shows the progress line on a terminal and nothing off one.
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

namespace fs = std::filesystem;

// Enough data that the export takes well over the time it needs to react.
constexpr int kLargeEntries = 2500;
constexpr std::size_t kEntryBytes = 24 * 1024;

// Bytes that deflate cannot shrink, so every entry costs real work.
std::string NoisyBytes(uint32_t seed, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

class InterruptTest : public CliTest {
 protected:
  static void SetUpTestSuite() {
    large_ = new FolderProfile;
    for (int i = 0; i < kLargeEntries; ++i) {
      large_->AddEntry("http://example.org/large/" + std::to_string(i) + ".bin",
                       NoisyBytes(static_cast<uint32_t>(i), kEntryBytes));
    }
  }
  static void TearDownTestSuite() {
    delete large_;
    large_ = nullptr;
  }

  // The archive goes into a folder of its own. It has no name there while it
  // is written, so the export is under way once the program holds a file open
  // in that folder (or a pending name shows up where none can be nameless).
  std::string ArchivePath() {
    fs::create_directories(Work("out"));
    return Work("out/large.zip");
  }

  bool WritesIntoOut(const RunningProgram& program) {
    return !fs::is_empty(Work("out")) || HoldsAFileInOut(program);
  }

  bool HoldsAFileInOut(const RunningProgram& program) {
    std::error_code error;
    const fs::path descriptors = "/proc/" + std::to_string(program.Pid()) + "/fd";
    for (fs::directory_iterator item(descriptors, error), end; !error && item != end;
         item.increment(error)) {
      std::error_code unreadable;
      if (fs::read_symlink(item->path(), unreadable).string().starts_with(Work("out/"))) return true;
    }
    return false;
  }

  void WaitUntilExportWrites(const RunningProgram& program) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!WritesIntoOut(program) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  static FolderProfile* large_;
};

FolderProfile* InterruptTest::large_ = nullptr;

int DataEntriesOf(const std::string& check) {
  std::smatch match;
  if (!std::regex_match(check, match, std::regex(R"(None tavrolunde_index\.dat v003 (\d+) (\d+)\n)")) ||
      match[1] != match[2]) {
    ADD_FAILURE() << "not a consistent archive: " << check;
    return -1;
  }
  return std::stoi(match[2]);
}

TEST_F(InterruptTest, CtrlCStopsTheExportAndLeavesAValidArchive) {
  const std::string archive = ArchivePath();
  RunningProgram program(Setup(*large_, {"export", archive}));
  WaitUntilExportWrites(program);
  program.Interrupt();
  const ProgramResult result = program.Wait();
  // 130, as for any program that Ctrl-C ended: `export a.zip && next` stops.
  EXPECT_EQ(result.exitCode, 130) << result.err;
  // Off a terminal there is no progress line, only the notice.
  EXPECT_EQ(result.err, "Stopping after the current entry (Ctrl-C again ends at once)\nStopped.\n");

  const int written = DataEntriesOf(CheckArchive(archive));
  EXPECT_LT(written, kLargeEntries);
  EXPECT_EQ(result.out, "Stopped: " + archive + " holds the " + std::to_string(written) +
                            (written == 1 ? " entry" : " entries") + " exported so far\n");

  FolderProfile target;
  const ProgramResult imported = Run(target, {"import", archive});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(target.Entries().size(), static_cast<std::size_t>(written));
}

// A stopped export must never put a fragment in the place of a complete
// archive: the old one stays as it was.
TEST_F(InterruptTest, CtrlCOverAnOldArchiveKeepsIt) {
  const std::string archive = ArchivePath();
  WriteFileBytes(archive, "the old archive");
  RunningProgram program(Setup(*large_, {"export", archive, "--yes"}));
  // The folder is not empty from the start: wait for the new archive's file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HoldsAFileInOut(program) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  program.Interrupt();
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.out, "Stopped: the existing archive " + archive + " was kept\n");
  EXPECT_EQ(ReadFileBytes(archive), "the old archive");
  EXPECT_EQ(std::distance(fs::directory_iterator(Work("out")), fs::directory_iterator()), 1);
}

// --quiet draws nothing but still hands Ctrl-C to the job, and the job runs
// at the stored "Low priority" (on by default), as a window's job does.
TEST_F(InterruptTest, QuietRunsKeepCtrlCAndRunAtLowPriority) {
  const std::string archive = ArchivePath();
  RunningProgram program(Setup(*large_, {"export", archive, "--quiet"}));
  WaitUntilExportWrites(program);
  int highestNice = 0;
  const fs::path tasks = "/proc/" + std::to_string(program.Pid()) + "/task";
  std::error_code error;
  for (fs::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
    const std::string stat = ReadFileBytes((task->path() / "stat").string());
    // The fields after the command's closing parenthesis; nice is the 19th field.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    highestNice = std::max(highestNice, std::stoi(field));
  }
  EXPECT_EQ(highestNice, 19) << "no thread of the job runs at low priority";
  program.Interrupt();
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_LT(DataEntriesOf(CheckArchive(archive)), kLargeEntries);
}

TEST_F(InterruptTest, SecondCtrlCEndsAtOnce) {
  RunningProgram program(Setup(*large_, {"export", ArchivePath()}));
  WaitUntilExportWrites(program);
  program.InterruptAndWaitUntilTaken();
  program.Interrupt();
  const auto started = std::chrono::steady_clock::now();
  const ProgramResult result = program.Wait(10);
  EXPECT_EQ(result.exitCode, 130);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(InterruptTest, ProgressLineOnATerminalIsRedrawnInPlaceAndFitsTheWidth) {
  // Narrower than "12% http://example.org/large/1234.bin", so lines are cut.
  constexpr int kColumns = 30;
  ProgramSetup setup = Setup(*large_, {"export", ArchivePath()});
  setup.onTerminal = true;
  setup.terminalColumns = kColumns;
  RunningProgram program(setup);
  program.TerminalOutput("% http://", 60);
  program.Interrupt();
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.exitCode, 130) << result.err;

  // Every redraw: carriage return, the line, erase to its end.
  const std::regex redraw("\r([^\r\n\033]*)\033\\[K");
  const std::string urlStart = "http://example.org/large/";
  int lines = 0;
  int cutLines = 0;
  for (auto it = std::sregex_iterator(result.err.begin(), result.err.end(), redraw);
       it != std::sregex_iterator(); ++it) {
    const std::string line = (*it)[1];
    if (line.empty()) continue;  // an erase
    ++lines;
    EXPECT_LE(line.size(), static_cast<std::size_t>(kColumns - 1)) << line;
    if (line.size() == kColumns - 1) ++cutLines;
    const std::size_t text = line.find_first_not_of("0123456789");
    const std::string status = line.compare(text, 2, "% ") == 0 ? line.substr(text + 2) : line;
    EXPECT_TRUE(status.starts_with(urlStart) || urlStart.starts_with(status) ||
                EnglishText("Adding index file").starts_with(status))
        << line;
  }
  EXPECT_GT(lines, 0) << result.err;
  EXPECT_GT(cutLines, 0) << result.err;
  EXPECT_NE(result.err.find("Stopping after the current entry"), std::string::npos);
  // The line is erased before the last words, so the shell's prompt starts clean.
  const std::size_t lastErase = result.err.rfind("\033[K");
  ASSERT_NE(lastErase, std::string::npos);
  EXPECT_EQ(result.err.substr(lastErase - 1), "\r\033[KStopped.\r\n");
}

}  // namespace
}  // namespace tavrolunde::testing
