// Files: the open modes, whole writes and reads, atomic rename, times,
// and the test seam that makes chosen operations fail with a chosen error.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file_faults.h"
#include "platform/last_error.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::WriteFileBytes;

// Reads from the current position to the end. The end of the file is a successful read of 0 bytes;
// a failed read also ends the loop, and the bytes gathered so far are returned. Ten bytes arrive
// as 3, 3, 3 and 1.
std::string ReadAll(File& file) {
  std::string bytes;
  char buffer[3];  // small, so that reads come back in pieces
  std::size_t done = 0;
  while (file.Read(buffer, sizeof buffer, done) && done > 0) bytes.append(buffer, done);
  return bytes;
}

class FileTest : public ::testing::Test {
 protected:
  // Faults are shared by the whole process and not bound to a File, so one left armed would hit
  // later tests. TearDown runs even when an ASSERT has left the test early.
  void TearDown() override { faults::Clear(); }
  ScratchFolder folder_;
};

TEST_F(FileTest, OpenModesCreateTruncateAndKeep) {
  const std::string path = folder_ / "data.bin";
  {
    File file(path, FileMode::CreateAlways);
    ASSERT_TRUE(file.IsOpen());
    // The length is given because the text holds a null byte: 5 + 1 + 5 = 11. The expected strings
    // need it too, or they would end after "hello". Each block closes its file before the content
    // is read back.
    EXPECT_TRUE(file.Write("hello\0world", 11));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(ReadFileBytes(path), std::string("hello\0world", 11));
  {
    File file(path, FileMode::WriteExisting);  // not truncated
    // Offset 6 is the "w" behind the null byte, so one byte changes in place and the rest must
    // survive.
    ASSERT_TRUE(file.Seek(6));
    EXPECT_TRUE(file.Write("W", 1));
  }
  EXPECT_EQ(ReadFileBytes(path), std::string("hello\0World", 11));
  {
    File file(path, FileMode::ReadExisting);
    ASSERT_TRUE(file.Seek(1));
    EXPECT_EQ(ReadAll(file), std::string("ello\0World", 10));
  }
  {
    // Opening alone must empty the file; nothing is written before the size is checked.
    File file(path, FileMode::CreateAlways);  // truncated
  }
  EXPECT_EQ(FileSize(path), 0);
}

// A cache file is made where an archive's names may already lie: never
// through a link, never over a file, and readable by its user only.
TEST_F(FileTest, CreateNewMakesOnlyANewPrivateFile) {
  const std::string fresh = folder_ / "fresh.html";
  {
    File file(fresh, FileMode::CreateNew);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("page", 4));
  }
  EXPECT_EQ(ReadFileBytes(fresh), "page");
  struct stat info;
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // The mask drops the file type bits that stat returns in the same field and leaves the
  // permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const std::string target = folder_ / "target", link = folder_ / "link";
  const std::string dangling = folder_ / "dangling";
  WriteFileBytes(target, "kept");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // The dangling link is the hard case: a check that follows links would find nothing there, and
  // creating the file would then make "nowhere". An exclusive create refuses the link itself,
  // whether its target exists or not.
  ASSERT_EQ(::symlink((folder_ / "nowhere").c_str(), dangling.c_str()), 0);
  for (const std::string& path : {fresh, link, dangling}) {
    // Cleared in each round, so that the code left by the path before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(File(path, FileMode::CreateNew).IsOpen()) << path;
    EXPECT_EQ(LastError(), ErrorFileExists()) << path;
  }
  EXPECT_EQ(ReadFileBytes(fresh), "page");
  EXPECT_EQ(ReadFileBytes(target), "kept");
  EXPECT_FALSE(FileExists(folder_ / "nowhere"));
}

TEST_F(FileTest, MissingFilesFailWithFileNotFound) {
  for (FileMode mode : {FileMode::ReadExisting, FileMode::WriteExisting}) {
    SetLastError(0);
    File file(folder_ / "missing", mode);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(LastError(), ErrorFileNotFound());
  }
  EXPECT_FALSE(FileExists(folder_ / "missing"));
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(FileSize(folder_ / "missing"), -1);
  EXPECT_FALSE(DeleteFile(folder_ / "missing"));
  EXPECT_EQ(LastError(), ErrorFileNotFound());
}

// What an imported archive or another program can put where a plain file is
// expected: a link (to a secret or a device), a pipe nobody writes to. Each
// fails at once, and never reads the link's target.
TEST_F(FileTest, ReadPlainOpensOnlyARegularFileAndNeverBlocks) {
  const std::string plain = folder_ / "plain.txt";
  WriteFileBytes(plain, "mine");
  const std::string secret = folder_ / "secret.txt";
  WriteFileBytes(secret, "not yours");
  const std::string toSecret = folder_ / "to-secret", toZero = folder_ / "to-zero";
  const std::string fifo = folder_ / "fifo", folder = folder_ / "folder";
  ASSERT_EQ(::symlink(secret.c_str(), toSecret.c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", toZero.c_str()), 0);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. If the open
  // could block, this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

  File file(plain, FileMode::ReadPlain);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadAll(file), "mine");
  // /dev/zero is also tried without a link, and a folder can be opened for reading on POSIX, so
  // refusing links is not enough: the type of what was opened counts too.
  for (const std::string& path : {toSecret, toZero, fifo, folder, std::string("/dev/zero")}) {
    SetLastError(0);
    EXPECT_FALSE(File(path, FileMode::ReadPlain).IsOpen()) << path;
    // The paths are refused for different reasons, so the test asks for some error code and not
    // for a certain one.
    EXPECT_NE(LastError(), 0u) << path;
  }
}

TEST_F(FileTest, MovedFileOwnsTheDescriptor) {
  File first(folder_ / "a", FileMode::CreateAlways);
  File second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_TRUE(second.Write("x", 1));
  File third(folder_ / "b", FileMode::CreateAlways);
  // The target of this move is itself open on "b". Afterwards it must answer for "a" in both path
  // and descriptor, while the twice-removed first one fails like a write to a bad descriptor.
  third = std::move(second);
  EXPECT_EQ(third.Path(), folder_ / "a");
  EXPECT_TRUE(third.Sync());
  EXPECT_FALSE(first.Write("y", 1));
  EXPECT_EQ(LastError(), static_cast<ErrorCode>(EBADF));
}

TEST_F(FileTest, RenameReplacesTheTarget) {
  WriteFileBytes(folder_ / "new", "new");
  WriteFileBytes(folder_ / "old", "old");
  ASSERT_TRUE(RenameFile(folder_ / "new", folder_ / "old"));
  EXPECT_EQ(ReadFileBytes(folder_ / "old"), "new");
  EXPECT_FALSE(FileExists(folder_ / "new"));
}

TEST_F(FileTest, SetFileTimesKeepsHundredNanosecondTicks) {
  const std::string path = folder_ / "timed";
  WriteFileBytes(path, "x");
  // A tick is 100 ns, so 17e15 ticks are 1,700,000,000 s, and 1234567 ticks more are 123,456,700
  // ns.
  const uint64_t modified = kUnixEpochTicks + 17'000'000'000'000'000ULL + 1234567;
  // One day before 1970 plus 5 ticks must become -86400 s and 500 ns. Division that rounds toward
  // zero would give -86399 s and a negative nanosecond part, which a file time cannot hold.
  const uint64_t accessed = kUnixEpochTicks - 10'000'000ULL * 86400 + 5;  // 1969-12-31
  ASSERT_TRUE(SetFileTimes(path, FromTicks(modified), FromTicks(accessed)));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'700'000'000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'700);
  EXPECT_EQ(info.st_atim.tv_sec, -86400);
  EXPECT_EQ(info.st_atim.tv_nsec, 500);
  EXPECT_FALSE(SetFileTimes(folder_ / "missing", {}, {}));
}

TEST_F(FileTest, CreateDirectoriesMakesEveryLevelOnce) {
  const std::string deep = folder_ / "a/b/c/";
  EXPECT_TRUE(CreateDirectories(deep));
  EXPECT_TRUE(CreateDirectories(deep));  // already there
  EXPECT_TRUE(CreateDirectories(folder_ / "a/b"));
  WriteFileBytes(folder_ / "plain", "");
  // A plain file under the wanted name does not count as "already there", neither as the last
  // level nor, below, as one in the middle.
  EXPECT_FALSE(CreateDirectories(folder_ / "plain"));
  EXPECT_EQ(LastError(), static_cast<ErrorCode>(ENOTDIR));
  EXPECT_FALSE(CreateDirectories(folder_ / "plain/sub"));
}

TEST_F(FileTest, FaultsHitTheChosenOperationFromTheNthCallUntilCleared) {
  const std::string path = folder_ / "victim.zip";
  // The fault picks files by a part of their path and starts with the second write. Opening is a
  // different operation and still works.
  faults::Fail(faults::FileOp::Write, "victim", ErrorDiskFull(), 2);
  File file(path, FileMode::CreateAlways);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Write("1", 1));
  EXPECT_FALSE(file.Write("2", 1));
  EXPECT_EQ(LastError(), ErrorDiskFull());
  EXPECT_FALSE(file.Write("3", 1));
  File other(folder_ / "bystander", FileMode::CreateAlways);
  EXPECT_TRUE(other.Write("x", 1));  // another path is not touched
  faults::Clear();
  EXPECT_TRUE(file.Write("4", 1));
  file.Close();
  // The "2" and "3" left no bytes and did not move the position, and the same open file could go
  // on once the fault was cleared.
  EXPECT_EQ(ReadFileBytes(path), "14");
}

TEST_F(FileTest, EveryOperationHasItsFault) {
  const std::string path = folder_ / "f";
  WriteFileBytes(path, "abc");
  const ErrorCode error = EIO;
  faults::Fail(faults::FileOp::Open, "/f", error);
  EXPECT_FALSE(File(path, FileMode::ReadExisting).IsOpen());
  EXPECT_EQ(LastError(), error);
  // The open fault must go before the file is really opened for the remaining operations.
  faults::Clear();

  File file(path, FileMode::ReadExisting);
  char buffer[4];
  // Starts at a wrong value so that the check below proves a failed read sets the count to 0.
  std::size_t done = 99;
  // Four faults are armed together on one path, so each operation must find its own and not just
  // the latest one set.
  faults::Fail(faults::FileOp::Read, "/f", error);
  faults::Fail(faults::FileOp::Seek, "/f", error);
  faults::Fail(faults::FileOp::Rename, "/f", error);
  faults::Fail(faults::FileOp::Delete, "/f", error);
  EXPECT_FALSE(file.Read(buffer, sizeof buffer, done));
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(file.Seek(0));
  EXPECT_FALSE(RenameFile(path, folder_ / "g"));
  EXPECT_FALSE(DeleteFile(path));
  // The file is still there under its old name, so the faulted rename and delete did not touch the
  // disk.
  EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace tavrolunde::platform
