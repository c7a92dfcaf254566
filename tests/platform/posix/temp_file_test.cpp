// Temporary files follow the Windows pattern "<3 prefix chars><4 hex>.tmp":
// each call creates a new empty file, stepping past names that are taken, and
// no two callers (threads or processes) ever get the same one.
#include "platform/temp_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/last_error.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

// Checks the temporary folder under several TMPDIR values, then the names and files that
// CreateTempFile makes in scratch folders. NumberOf reads back the four hex digits before ".tmp":
// "tav00ff.tmp" gives 255. It needs a name of at least eight characters, or its subtraction wraps
// round. The test of taken names uses it to work out the coming names, which holds only while no
// other call draws a number in between.
unsigned NumberOf(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  return std::stoul(name.substr(name.size() - 8, 4), nullptr, 16);
}

TEST(TempDirectory, ComesFromTmpdirElseTmpAndEndsWithSeparator) {
  {
    ScopedEnv env("TMPDIR", "/var/scratch");
    EXPECT_EQ(TempDirectory(), "/var/scratch/");
  }
  {
    ScopedEnv env("TMPDIR", "/var/scratch/");
    EXPECT_EQ(TempDirectory(), "/var/scratch/");
  }
  {
    // Empty must count as unset; adding the separator to it would give "/", the root folder.
    ScopedEnv env("TMPDIR", "");
    EXPECT_EQ(TempDirectory(), "/tmp/");
  }
  ScopedEnv env("TMPDIR", std::nullopt);
  EXPECT_EQ(TempDirectory(), "/tmp/");
}

TEST(CreateTempFile, NamesFollowThePrefixPattern) {
  ScratchFolder folder;
  // Only the first three characters of a prefix are used, a shorter one is not padded, and its
  // case is kept.
  const struct {
    std::string_view prefix;
    const char* pattern;
  } cases[] = {
      {"tavrolunde", "tav[0-9a-f]{4}\\.tmp"},
      {"ab", "ab[0-9a-f]{4}\\.tmp"},
      {"", "[0-9a-f]{4}\\.tmp"},
      {"ABC", "ABC[0-9a-f]{4}\\.tmp"},
  };
  for (const auto& item : cases) {
    const std::string path = CreateTempFile(folder.Path(), item.prefix);
    // With an empty path the substr below would throw.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(0, folder.Path().size() + 1), folder.Path() + "/");
    EXPECT_TRUE(std::regex_match(path.substr(folder.Path().size() + 1), std::regex(item.pattern)))
        << path;
    EXPECT_EQ(FileSize(path), 0);
  }
  // A folder given with its separator gets no second one.
  const std::string path = CreateTempFile(folder.Path() + "/", "tavrolunde");
  EXPECT_EQ(path.find("//"), std::string::npos);
}

TEST(CreateTempFile, StepsPastTakenNames) {
  ScratchFolder folder;
  const std::string first = CreateTempFile(folder.Path(), "tavrolunde");
  ASSERT_FALSE(first.empty());
  // The numbers run on from call to call, so the next two can be taken first.
  char name[32];
  for (unsigned step : {1u, 2u}) {
    // The mask wraps the number as the four digits do: after ffff, step 1 gives 10000 & ffff =
    // 0000.
    std::snprintf(name, sizeof name, "tav%04x.tmp", (NumberOf(first) + step) & 0xFFFF);
    // The content is a marker that tells these files from a newly created one.
    testing::WriteFileBytes(folder / name, "taken");
  }
  const std::string next = CreateTempFile(folder.Path(), "tavrolunde");
  ASSERT_FALSE(next.empty());
  EXPECT_NE(testing::ReadFileBytes(next), "taken");
  EXPECT_EQ(FileSize(next), 0);
  EXPECT_NE(NumberOf(next), NumberOf(first));
}

TEST(CreateTempFile, MissingFolderGivesNothing) {
  ScratchFolder folder;
  // Clears the error first, so that the code checked below comes from this call.
  SetLastError(0);
  EXPECT_EQ(CreateTempFile(folder / "no_such_dir", "tavrolunde"), "");
  EXPECT_EQ(LastError(), ErrorFileNotFound());
}

TEST(CreateTempFile, ConcurrentCallersNeverShareAName) {
  ScratchFolder folder;
  std::mutex mutex;
  std::set<std::string> names;
  int failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const std::string path = CreateTempFile(folder.Path(), "tavrolunde");
        // Taken only after the file is created, so the calls themselves overlap; the lock guards
        // just the set and the counter.
        std::lock_guard lock(mutex);
        if (path.empty() || !names.insert(path).second) ++failures;
      }
    });
  }
  // Joining first makes it right to read failures and names without the lock.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(names.size(), 1200u);
}

}  // namespace
}  // namespace tavrolunde::platform
