// The index is unpacked only as far as its records go. An archive can follow
// the last record with any amount of data that deflates to almost nothing;
// the import must neither unpack it nor keep it anywhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/zip_archive.h"
#include "platform/file.h"
#include "transfer/index_entry_source.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using testing::TestProfile;

constexpr uint64_t kPadding = 64ull << 20;

std::vector<IndexRecord> ThreeRecords() {
  std::vector<IndexRecord> records;
  for (int n = 1; n <= 3; ++n) {
    const std::string number = std::to_string(n);
    records.push_back(IndexRecord{"http://padded.test/" + number, "H: " + number + "\r\n", 1,
                                  FromTicks(0x01D9000000000000ull + n), FromTicks(0),
                                  "e_" + number + ".txt"});
  }
  return records;
}

// Three data entries, then an index of their three records followed by
// kPadding zero bytes (a sparse file, deflated by the archive writer).
void WritePaddedArchive(const std::string& folder, const std::string& path) {
  const std::string indexPath = folder + "/padded_index.dat";
  {
    platform::File index(indexPath, platform::FileMode::CreateAlways);
    ASSERT_TRUE(WriteIndexHeader(index));
    for (const IndexRecord& record : ThreeRecords()) ASSERT_TRUE(WriteIndexRecord(index, record));
    ASSERT_TRUE(PatchRecordCount(index, 3));
    ASSERT_TRUE(index.Close());
  }
  std::filesystem::resize_file(indexPath, std::filesystem::file_size(indexPath) + kPadding);
  archive::Archive writer = archive::CreateArchive(path, 0, archive::KindFile);
  ASSERT_TRUE(writer);
  for (const IndexRecord& record : ThreeRecords()) {
    const std::string data = "data of " + record.url;
    ASSERT_EQ(archive::AddEntry(writer.get(), record.entryName, data.data(), data.size(),
                                archive::KindMemory),
              archive::ZR_OK);
  }
  ASSERT_EQ(archive::AddEntry(writer.get(), kIndexEntryName, indexPath.c_str(), 0,
                              archive::KindFile),
            archive::ZR_OK);
  ASSERT_EQ(archive::CloseArchive(std::move(writer)), archive::ZR_OK);
  std::filesystem::remove(indexPath);
}

TEST(PaddedIndexTest, DataAfterTheLastRecordIsNeverUnpacked) {
  TestProfile profile;
  const std::string path = profile.Folder() + "/padded.zip";
  ASSERT_NO_FATAL_FAILURE(WritePaddedArchive(profile.Folder(), path));

  // Read the way the import reads it, counting what gets unpacked.
  archive::Archive reader = archive::OpenArchive(path, 0, archive::KindFile);
  int entry = -1;
  archive::EntryInfo info;
  ASSERT_EQ(archive::FindEntry(reader.get(), kIndexEntryName, true, entry, info), archive::ZR_OK);
  ASSERT_GT(static_cast<uint64_t>(info.uncompressedSize), kPadding);
  IndexEntrySource source(std::move(reader), entry, static_cast<uint64_t>(info.uncompressedSize));
  ASSERT_TRUE(source.Start());
  uint64_t left = static_cast<uint64_t>(info.uncompressedSize);
  uint32_t count = 0;
  ASSERT_EQ(ReadIndexHeader(source, left, count), IndexHeader::Compatible);
  ASSERT_EQ(count, 3u);
  for (const IndexRecord& expected : ThreeRecords()) {
    IndexRecord record;
    ASSERT_EQ(ReadIndexRecord(source, left, record), RecordRead::Complete);
    EXPECT_EQ(record, expected);
  }
  EXPECT_LE(source.Unpacked(), kEntryPiece);

  // The import restores the three entries and leaves nothing behind.
  testing::RunJob(profile, JobKind::Import, path);
  EXPECT_TRUE(profile.window().Messages().empty());
  const auto entries = profile.Entries();
  ASSERT_EQ(entries.size(), 3u);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].url, ThreeRecords()[k].url);
    EXPECT_EQ(testing::ReadFileBytes(entries[k].localFileName), "data of " + entries[k].url);
  }
  EXPECT_TRUE(profile.TempFiles().empty());
}

}  // namespace
}  // namespace tavrolunde::transfer
