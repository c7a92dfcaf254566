// Extraction. To memory: every call that delivers a byte answers "Still more
// data" and leaves the entry open for the next call with the same index, which
// goes on where it stopped; the call that delivers nothing closes it with 0. To
// a file: create-always, the entry's time on the file. The CRC-32 and size are
// checked once the data are complete, so damage never passes as success.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "archive/zip_archive.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using testing::NoiseBytes;
using testing::ParseRawArchive;
using testing::RawArchive;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteArchive;
using testing::WriteBytes;

// Builds small archives with the library's own writer and reads them back, comparing the bytes and
// result codes of each extraction with the known input. ExtractTest works on an intact archive
// with text at index 0, noise at 1 and an empty entry at 2; CrcCheck patches a finished archive so
// that only the checksum is wrong. Within a test all calls go through one reader, which remembers
// the open entry and its position between calls. The order of calls is therefore part of what is
// tested, and inserting an extraction changes what the next one returns.
class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string empty = folder_.File("empty.txt");
    WriteBytes(empty, "");
    Archive writer = CreateArchive(path_, 0, KindFile);
    ASSERT_TRUE(writer);
    ASSERT_EQ(AddEntry(writer.get(), "text.html", text_.data(), text_.size(), KindMemory), ZR_OK);
    ASSERT_EQ(AddEntry(writer.get(), "noise.gz", noise_.data(), noise_.size(), KindMemory), ZR_OK);
    ASSERT_EQ(AddEntry(writer.get(), "empty.txt", empty.c_str(), 0, KindFile), ZR_OK);
    // Closing takes over the writer and must come before the archive is opened for reading. A
    // failed ASSERT in SetUp keeps the test body from running without a reader.
    ASSERT_EQ(CloseArchive(std::move(writer)), ZR_OK);
    reader_ = OpenArchive(path_, 0, KindFile);
    ASSERT_TRUE(reader_);
  }

  ZipResult ToMemory(int index, std::string& block) {
    return ExtractEntry(reader_.get(), index, block.data(), block.size(), KindMemory);
  }
  // ExtractEntry takes the target path through the same writable pointer as a memory block, so the
  // path is passed by value to get a buffer of its own. The capacity is 0 because a path has none.
  ZipResult ToFile(int index, std::string target) {
    return ExtractEntry(reader_.get(), index, target.data(), 0, KindFile);
  }

  TempFolder folder_;
  // Members are initialised in order of declaration, so folder_ has to stand before path_. The
  // reader comes last and is thus released before the folder object.
  std::string path_ = folder_.File("a.zip");
  std::string text_ = TextBytes(100000);
  std::string noise_ = NoiseBytes(30000);
  Archive reader_;
};

TEST_F(ExtractTest, WholeEntryIntoABlockOfItsSizeGivesMoreThenSuccess) {
  for (int index : {0, 1}) {
    const std::string& expected = index == 0 ? text_ : noise_;
    std::string block(expected.size(), '\0');
    EXPECT_EQ(ToMemory(index, block), ZR_MORE);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(ToMemory(index, block), ZR_OK);
    // Closed now, so the next call starts the entry over.
    std::fill(block.begin(), block.end(), '\0');
    EXPECT_EQ(ToMemory(index, block), ZR_MORE);
    EXPECT_EQ(block, expected);
  }
}

TEST_F(ExtractTest, SmallBlocksContinueWhereTheLastCallStopped) {
  for (int index : {0, 1}) {
    const std::string& expected = index == 0 ? text_ : noise_;
    // 7001 divides neither entry size, so the last block is only partly filled: 100000 bytes end
    // with 1986 in the fifteenth block, 30000 with 1996 in the fifth.
    std::string collected, block(7001, '\0');
    ZipResult result;
    int calls = 0;
    while ((result = ToMemory(index, block)) == ZR_MORE) {
      // The result code does not tell how many bytes arrived, so the count is worked out from what
      // is still expected. Without this limit the last append would also take stale bytes left
      // from the previous call.
      const std::size_t size = std::min(block.size(), expected.size() - collected.size());
      collected.append(block, 0, size);
      // Stops the loop if the entry never finishes.
      ASSERT_LT(++calls, 100);
    }
    EXPECT_EQ(result, ZR_OK);
    // Rounds up: (100000 + 7000) / 7001 gives 15 calls. A surplus ZR_MORE would append nothing and
    // shows only here.
    EXPECT_EQ(calls, static_cast<int>((expected.size() + block.size() - 1) / block.size()));
    EXPECT_EQ(collected, expected);
  }
}

TEST_F(ExtractTest, DeliversIntoTheBlockAndNotBeyondItsCapacity) {
  // The filler marks bytes no call has written, and the 64 extra bytes make the block larger than
  // the whole entry.
  std::string block(text_.size() + 64, '#');
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, block.data(), 1000, KindMemory), ZR_MORE);
  EXPECT_EQ(block.substr(0, 1000), text_.substr(0, 1000));
  EXPECT_EQ(block.substr(1000), std::string(block.size() - 1000, '#'));

  // A block larger than the rest gets the rest.
  EXPECT_EQ(ToMemory(0, block), ZR_MORE);
  EXPECT_EQ(block.substr(0, text_.size() - 1000), text_.substr(1000));
  EXPECT_EQ(ToMemory(0, block), ZR_OK);
}

TEST_F(ExtractTest, EmptyEntryGivesSuccessAtOnce) {
  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader_.get(), 2, info), ZR_OK);
  ASSERT_EQ(info.uncompressedSize, 0);
  char block[1] = {'#'};
  // The import job allocates size + 1 and passes the size as capacity.
  EXPECT_EQ(ExtractEntry(reader_.get(), 2, block, 0, KindMemory), ZR_OK);
  // With room for a byte the answer is the same, so success comes from the entry being empty and
  // not from the zero capacity.
  EXPECT_EQ(ExtractEntry(reader_.get(), 2, block, 1, KindMemory), ZR_OK);
  EXPECT_EQ(block[0], '#');
}

TEST_F(ExtractTest, AnotherIndexEndsTheOpenEntry) {
  std::string part(500, '\0');
  EXPECT_EQ(ToMemory(0, part), ZR_MORE);
  std::string noise(noise_.size(), '\0');
  EXPECT_EQ(ToMemory(1, noise), ZR_MORE);
  EXPECT_EQ(noise, noise_);
  EXPECT_EQ(ToMemory(0, part), ZR_MORE);
  EXPECT_EQ(part, text_.substr(0, 500)) << "entry 0 starts over";

  // Describing the open entry leaves it open.
  EntryInfo info;
  // Bytes 500 to 999 follow below; had the query closed the entry, the first 500 would come again.
  ASSERT_EQ(GetEntryInfo(reader_.get(), 0, info), ZR_OK);
  EXPECT_EQ(ToMemory(0, part), ZR_MORE);
  EXPECT_EQ(part, text_.substr(500, 500));
}

TEST_F(ExtractTest, FaultyArguments) {
  std::string block(10, '\0');
  EXPECT_EQ(ToMemory(3, block), ZR_ARGS);
  // GetEntryInfo accepts -1 to describe the archive as a whole, but extraction needs a real entry,
  // here 0 to 2.
  EXPECT_EQ(ToMemory(-1, block), ZR_ARGS);
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, nullptr, 10, KindMemory), ZR_ARGS);
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, block.data(), 10, static_cast<Kind>(0)), ZR_ARGS);
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, nullptr, 0, KindFile), ZR_ARGS);
  EXPECT_EQ(ToFile(3, folder_.File("out")), ZR_ARGS);
}

TEST_F(ExtractTest, ToFileReplacesTheTargetAndSetsTheEntryTime) {
  const std::string target = folder_.File("target.tmp");
  WriteBytes(target, std::string(500000, 'x'));  // longer than the entry
  ASSERT_EQ(ToFile(0, target), ZR_OK);
  EXPECT_EQ(ReadBytes(target), text_);

  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader_.get(), 0, info), ZR_OK);
  // The file clock's epoch depends on the implementation, so the time is converted to the system
  // clock before seconds are counted.
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(target));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
  // Ticks are 100 ns long, so 10,000,000 make a second. Both sides drop the fraction: 25,000,000
  // ticks past the epoch count as 2.
  EXPECT_EQ(static_cast<uint64_t>(seconds), (ToTicks(info.modifyTime) - kUnixEpochTicks) / 10'000'000);

  ASSERT_EQ(ToFile(2, target), ZR_OK);
  EXPECT_EQ(ReadBytes(target), "");
  // A missing parent folder is not created, and a folder cannot serve as the target.
  EXPECT_EQ(ToFile(0, folder_.File("missing/target.tmp")), ZR_NOFILE);
  EXPECT_EQ(ToFile(0, folder_.Path()), ZR_NOFILE);
}

TEST_F(ExtractTest, ToFileEndsAnOpenMemoryExtraction) {
  std::string part(500, '\0');
  EXPECT_EQ(ToMemory(0, part), ZR_MORE);
  // Same index as the open entry, yet the memory extraction does not resume at byte 500
  // afterwards.
  ASSERT_EQ(ToFile(0, folder_.File("t")), ZR_OK);
  EXPECT_EQ(ToMemory(0, part), ZR_MORE);
  EXPECT_EQ(part, text_.substr(0, 500));
}

// Damage that leaves the headers agreeing: only the CRC-32 can tell.
class CrcCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteArchive(path_, {{"good.html", text_}, {"bad.gz", stored_}, {"bad.html", text_}});
    std::string bytes = ReadBytes(path_);
    const RawArchive raw = ParseRawArchive(bytes);
    // Guards the indexing of entries below.
    ASSERT_EQ(raw.entries.size(), 3u);
    // Entry 1 is stored: change a data byte.
    bytes[raw.entries[1].dataOffset + 100] ^= 0x01;
    // Entry 2 is deflated: keep its data, claim another CRC-32 in both headers.
    const uint32_t wrongCrc = raw.entries[2].centralCrc ^ 0x00010000;
    // The CRC-32 lies at offset 14 of a local header and 16 of a central record. Both must change
    // alike, or the entry is refused for disagreeing headers before its data are checked.
    testing::Put32(bytes, raw.entries[2].localOffset + 14, wrongCrc);
    testing::Put32(bytes, raw.entries[2].centralOffset + 16, wrongCrc);
    WriteBytes(path_, bytes);
    reader_ = OpenArchive(path_, 0, KindFile);
    ASSERT_TRUE(reader_);
  }

  TempFolder folder_;
  std::string path_ = folder_.File("damaged.zip");
  std::string text_ = TextBytes(20000);
  std::string stored_ = NoiseBytes(20000);
  Archive reader_;
};

TEST_F(CrcCheck, MemoryExtractionOfADamagedEntryGivesCorruptInsteadOfMore) {
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    EntryInfo info;
    ASSERT_EQ(GetEntryInfo(reader_.get(), index, info), ZR_OK) << "the headers agree";
    std::string block(static_cast<std::size_t>(info.uncompressedSize), '\0');
    EXPECT_EQ(ExtractEntry(reader_.get(), index, block.data(), block.size(), KindMemory), ZR_CORRUPT);
    // In pieces, the pieces before the last pass and the completing one fails.
    std::string piece(8000, '\0');
    // After the failure the entry starts over. Its 20000 bytes arrive as 8000, 8000 and 4000, and
    // the check runs only with the third piece. The changed byte 100 of entry 1 is thus delivered
    // under ZR_MORE, so a caller must not rely on pieces before the final result.
    EXPECT_EQ(ExtractEntry(reader_.get(), index, piece.data(), piece.size(), KindMemory), ZR_MORE);
    EXPECT_EQ(ExtractEntry(reader_.get(), index, piece.data(), piece.size(), KindMemory), ZR_MORE);
    EXPECT_EQ(ExtractEntry(reader_.get(), index, piece.data(), piece.size(), KindMemory), ZR_CORRUPT);
  }
  std::string block(text_.size(), '\0');
  // The same reader still delivers the intact entry after the failures.
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, block.data(), block.size(), KindMemory), ZR_MORE);
  EXPECT_EQ(block, text_);
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, block.data(), block.size(), KindMemory), ZR_OK);
}

TEST_F(CrcCheck, FileExtractionOfADamagedEntryFailsAndRemovesThePartialFile) {
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    std::string target = folder_.File("index.tmp");
    WriteBytes(target, "an existing temporary file");
    // To a file, a checksum failure is reported as ZR_WRITE, not ZR_CORRUPT, and the file that
    // stood there before is lost too.
    EXPECT_EQ(ExtractEntry(reader_.get(), index, target.data(), 0, KindFile), ZR_WRITE);
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  std::string target = folder_.File("good.tmp");
  EXPECT_EQ(ExtractEntry(reader_.get(), 0, target.data(), 0, KindFile), ZR_OK);
  EXPECT_EQ(ReadBytes(target), text_);
}

}  // namespace
}  // namespace tavrolunde::archive
