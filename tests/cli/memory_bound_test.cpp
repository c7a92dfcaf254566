// What an import holds in memory does not follow the size of an entry: an
// archive of a megabyte or less whose one entry inflates to 1 GiB of zeros is
// imported whole, with a peak no higher than a run that imports nothing plus
// a fixed bound. Python makes the archive and measures the peak of the
// program it runs (the largest resident size of its children).
#include <gtest/gtest.h>

#include <cstdlib>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

constexpr const char* kMakeArchive = R"(
import struct, sys, zipfile
piece = bytes(1 << 20)
name = "zeros_1.bin"
url = b"http://big.test/zeros.bin\0"
record = (struct.pack("<I", len(url)) + url + struct.pack("<I", 0) +
          struct.pack("<IQQI", 1, 0x01D9000000000000, 0, len(name)) + name.encode())
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    with z.open(name, "w") as entry:
        for _ in range(int(sys.argv[2])):
            entry.write(piece)
    z.writestr("tavrolunde_index.dat", b"v003" + struct.pack("<I", 1) + record)
)";

// Runs the program given after "--" and prints its exit status and its peak
// resident size in kilobytes.
constexpr const char* kPeakOf = R"(
import resource, subprocess, sys
status = subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
)";

constexpr double kSeconds = 280;
constexpr long kBoundKilobytes = 64 * 1024;

// 256 MiB in the test command; `make kill-loops` asks for the full GiB
// (TAVROLUNDE_BIG_ENTRY_MIB=1024), which takes minutes on a busy machine.
int EntryMebibytes() {
  const char* value = std::getenv("TAVROLUNDE_BIG_ENTRY_MIB");
  const int asked = value ? std::atoi(value) : 0;
  return asked > 0 ? asked : 256;
}

class ImportMemory : public CliTest {
 protected:
  // Exit status and peak of the program run with `arguments` on `profile`.
  std::pair<int, long> Peak(const TestProfile& profile, std::vector<std::string> arguments) {
    const ProgramSetup setup = Setup(profile, std::move(arguments));
    std::vector<std::string> command = {"--", "env", "TMPDIR=" + TempFolder(), setup.executable};
    command.insert(command.end(), setup.arguments.begin(), setup.arguments.end());
    const ProgramResult result = RunPython(kPeakOf, command, kSeconds);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    int status = -1;
    long kilobytes = 0;
    std::istringstream(result.out) >> status >> kilobytes;
    return {status, kilobytes};
  }
};

TEST_F(ImportMemory, AHugeEntryImportsWithinAFixedBound) {
  const std::string archive = Work("zeros.zip");
  const int mebibytes = EntryMebibytes();
  ASSERT_EQ(RunPython(kMakeArchive, {archive, std::to_string(mebibytes)}, kSeconds).exitCode, 0);
  FolderProfile profile;
  const auto [idleStatus, idle] = Peak(profile, {"size"});
  const auto [status, peak] = Peak(profile, {"import", archive, "--no-report"});
  EXPECT_EQ(idleStatus, 0);
  EXPECT_EQ(status, 0);
  EXPECT_LT(peak - idle, kBoundKilobytes) << "peak " << peak << " kB, idle " << idle << " kB";
  const auto entries = profile.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(static_cast<uint64_t>(entries[0].sizeHigh) << 32 | entries[0].sizeLow,
            static_cast<uint64_t>(mebibytes) << 20);
}

}  // namespace
}  // namespace tavrolunde::testing
