// Disks fill up and files vanish while a job runs. Each file operation the
// layer depends on is made to fail through the platform's test seam, and each
// failure must come back as its result code, with no partial target left.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/zip_archive.h"
#include "platform/file_faults.h"
#include "platform/last_error.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using platform::faults::FileOp;
using testing::NoiseBytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteArchive;
using testing::WriteBytes;

// Makes one kind of file operation fail at a time and checks what the archive layer's calls
// return. Each test sets a fault for an operation and part of a path, then compares the result
// codes. Faults outlive the test body, so TearDown clears them even after a failed assertion. The
// moment a fault is set decides which call it hits.
class FileFailures : public ::testing::Test {
 protected:
  void TearDown() override { platform::faults::Clear(); }

  static void FailFrom(FileOp op, const std::string& pathPart, int nth = 1) {
    platform::faults::Fail(op, pathPart, platform::ErrorDiskFull(), nth);
  }

  // Must stay ahead of archive_, whose initializer already calls folder_.File().
  TempFolder folder_;
  std::string archive_ = folder_.File("cache.zip");
  // Larger than the reader's buffer, so that extraction has to read again.
  std::string data_ = NoiseBytes(300000);
};

TEST_F(FileFailures, WritingAnEntryFails) {
  Archive writer = CreateArchive(archive_, 0, KindFile);
  ASSERT_TRUE(writer);
  // Set after CreateArchive, so that the handle exists and the first failure falls in AddEntry.
  FailFrom(FileOp::Write, "cache.zip");
  EXPECT_EQ(AddEntry(writer.get(), "a.html", data_.data(), data_.size(), KindMemory), ZR_WRITE);
  // The fault is still set, and closing must report the failure as well.
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_WRITE);
}

TEST_F(FileFailures, WritingTheCentralDirectoryFails) {
  Archive writer = CreateArchive(archive_, 0, KindFile);
  ASSERT_TRUE(writer);
  ASSERT_EQ(AddEntry(writer.get(), "a.html", data_.data(), data_.size(), KindMemory), ZR_OK);
  FailFrom(FileOp::Write, "cache.zip");
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_WRITE);
}

TEST_F(FileFailures, CreatingTheArchiveFails) {
  FailFrom(FileOp::Open, "cache.zip");
  EXPECT_FALSE(CreateArchive(archive_, 0, KindFile));
  WriteArchive(folder_.File("other.zip"), {{"a", "b"}});
  FailFrom(FileOp::Open, "other.zip");
  EXPECT_FALSE(OpenArchive(folder_.File("other.zip"), 0, KindFile));
}

TEST_F(FileFailures, ReadingTheSourceFileFails) {
  const std::string source = folder_.File("index.src");
  WriteBytes(source, TextBytes(1000));
  Archive writer = CreateArchive(archive_, 0, KindFile);
  ASSERT_TRUE(writer);
  FailFrom(FileOp::Open, "index.src");
  EXPECT_EQ(AddEntry(writer.get(), "tavrolunde_index.dat", source.c_str(), 0, KindFile), ZR_NOFILE);
  // Opening has to work again, or the read fault below would not be reached.
  platform::faults::Clear();
  FailFrom(FileOp::Read, "index.src");
  EXPECT_EQ(AddEntry(writer.get(), "tavrolunde_index.dat", source.c_str(), 0, KindFile), ZR_WRITE);
  CloseArchive(std::move(writer));
}

TEST_F(FileFailures, ReadingTheArchiveFailsDuringExtraction) {
  // The same bytes take both paths: noise.bin is deflated, noise.gz is stored because of its
  // extension.
  WriteArchive(archive_, {{"noise.bin", data_}, {"noise.gz", data_}});
  const Archive reader = OpenArchive(archive_, 0, KindFile);
  ASSERT_TRUE(reader);
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    EntryInfo info;
    ASSERT_EQ(GetEntryInfo(reader.get(), index, info), ZR_OK);
    std::string block(data_.size(), '\0');
    // Takes 1000 of the 300000 bytes first, so the fault strikes in the middle of an entry that is
    // already being read.
    ASSERT_EQ(ExtractEntry(reader.get(), index, block.data(), 1000, KindMemory), ZR_MORE);
    FailFrom(FileOp::Read, "cache.zip");
    EXPECT_EQ(ExtractEntry(reader.get(), index, block.data(), block.size(), KindMemory), ZR_FLATE);
    std::string target = folder_.File("target.tmp");
    EXPECT_EQ(ExtractEntry(reader.get(), index, target.data(), 0, KindFile), ZR_WRITE);
    EXPECT_FALSE(std::filesystem::exists(target));
    // The next round uses the same reader and must be able to read its first 1000 bytes.
    platform::faults::Clear();
  }
}

TEST_F(FileFailures, WritingTheTargetFileFails) {
  WriteArchive(archive_, {{"noise.bin", data_}});
  const Archive reader = OpenArchive(archive_, 0, KindFile);
  ASSERT_TRUE(reader);
  std::string target = folder_.File("target.tmp");
  FailFrom(FileOp::Open, "target.tmp");
  EXPECT_EQ(ExtractEntry(reader.get(), 0, target.data(), 0, KindFile), ZR_NOFILE);
  platform::faults::Clear();
  // Lets two writes through and fails the third, so that a partly written target exists and has to
  // be removed.
  FailFrom(FileOp::Write, "target.tmp", 3);
  EXPECT_EQ(ExtractEntry(reader.get(), 0, target.data(), 0, KindFile), ZR_WRITE);
  EXPECT_FALSE(std::filesystem::exists(target)) << "the partial file is removed";
  platform::faults::Clear();
  // After two failed attempts the same reader must deliver the entry again from its first byte.
  EXPECT_EQ(ExtractEntry(reader.get(), 0, target.data(), 0, KindFile), ZR_OK);
  EXPECT_EQ(ReadBytes(target), data_);
}

}  // namespace
}  // namespace tavrolunde::archive
