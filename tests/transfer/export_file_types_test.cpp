// What the Linux export adds for files that are not what they seem: a link or
// a pipe in place of a cache file, the permission bits of the archive, and the
// pending files a killed export leaves where a file cannot be made nameless.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "transfer/python_zip.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using platform::MessageAnswer;
using testing::FilesIn;
using testing::PyArchive;
using testing::ReadArchiveWithPython;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

class ExportFileTypesTest : public ::testing::Test {
 protected:
  ExportFileTypesTest() { std::filesystem::create_directories(OutFolder()); }

  std::string OutFolder() { return profile.Folder() + "/out"; }
  std::string Target() { return OutFolder() + "/cache.zip"; }
  void Export() { testing::RunJob(profile, JobKind::Export, Target()); }

  testing::TestProfile profile;
};

// A cache file that another program replaced by a link or a pipe is not a
// file the cache holds: the entry is skipped like an unreadable one, the link's
// target never reaches the archive, and a pipe nobody writes to never blocks.
TEST_F(ExportFileTypesTest, ALinkOrAPipeInPlaceOfACacheFileIsSkipped) {
  const std::string secret = profile.Folder() + "/secret.txt";
  WriteFileBytes(secret, "root:x:0:0:the link's target");
  const std::string linked = profile.AddEntry("http://h/linked.html", "replaced by a link");
  const std::string piped = profile.AddEntry("http://h/piped.html", "replaced by a pipe");
  profile.AddEntry("http://h/kept.txt", "kept");
  std::filesystem::remove(linked);
  std::filesystem::create_symlink(secret, linked);
  std::filesystem::remove(piped);
  ASSERT_EQ(::mkfifo(piped.c_str(), 0600), 0);

  Export();

  const PyArchive archive = ReadArchiveWithPython(Target());
  ASSERT_EQ(archive.records.size(), 1u);
  EXPECT_EQ(archive.records[0].url, "http://h/kept.txt");
  EXPECT_EQ(ReadFileBytes(Target()).find("the link's target"), std::string::npos);
  EXPECT_TRUE(profile.window().Messages().empty());
}

// A new archive holds cookies and is the owner's alone; one that replaces an
// archive made readable for someone else stays readable for them.
TEST_F(ExportFileTypesTest, PermissionsOfANewAndOfAReplacedArchive) {
  profile.AddEntry("http://h/a", "a");
  Export();
  EXPECT_EQ(std::filesystem::status(Target()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  for (const auto mode : {std::filesystem::perms(0644), std::filesystem::perms(0640)}) {
    std::filesystem::permissions(Target(), mode);
    profile.window().QueueAnswer(MessageAnswer::Yes);
    Export();
    EXPECT_EQ(std::filesystem::status(Target()).permissions(), mode);
    EXPECT_EQ(ReadArchiveWithPython(Target()).records.size(), 1u);
  }
  EXPECT_EQ(FilesIn(OutFolder()), std::vector<std::string>{"cache.zip"});
  EXPECT_TRUE(profile.TempFiles().empty());
}

// What a killed export left where it could not write without a name goes at
// the next export to that folder; a pending file another export holds stays.
TEST_F(ExportFileTypesTest, AbandonedPendingArchivesGoAtTheNextExport) {
  profile.AddEntry("http://h/a", "a");
  WriteFileBytes(OutFolder() + "/.tavrolunde-Ab12Cd.partial", "left by a killed export");
  WriteFileBytes(OutFolder() + "/.tavrolunde-notes.txt", "not ours");
  Export();
  EXPECT_EQ(FilesIn(OutFolder()), (std::vector<std::string>{".tavrolunde-notes.txt", "cache.zip"}));
}

}  // namespace
}  // namespace tavrolunde::transfer
