// Archives are outside input: a truncated download, a damaged disk or a file
// made to mislead must give result codes from the table, never a crash, a read
// outside a buffer or damaged data reported as good. Known lies are checked
// one by one; sweeps over every byte and every truncation catch the rest
// (run them under the sanitizers to see stray reads).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include <zlib.h>

#include "archive/zip_archive.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using testing::NamedBytes;
using testing::NoiseBytes;
using testing::ParseRawArchive;
using testing::Put16;
using testing::Put32;
using testing::RawArchive;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteArchive;
using testing::WriteBytes;

const std::set<ZipResult> kTableCodes = {
    ZR_OK,     ZR_NODUPH,  ZR_NOFILE, ZR_NOALLOC,    ZR_WRITE, ZR_NOTFOUND,  ZR_MORE,
    ZR_CORRUPT, ZR_READ,   ZR_ARGS,   ZR_NOTMMAP,    ZR_MEMSIZE, ZR_FAILED,  ZR_ENDED,
    ZR_MISSIZE, ZR_PARTIALUNZ, ZR_ZMODE, ZR_NOTINITED, ZR_SEEK,  ZR_NOCHANGE, ZR_FLATE};

constexpr std::size_t kProbeCapacity = 1 << 16;

// Runs every reading operation on the archive at `path`. Results must come from
// the table, and whatever is delivered as complete and good must equal the
// entry added at that index.
void ProbeArchive(const std::string& path, const std::vector<NamedBytes>& originals, const std::string& target) {
  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader) << "a file that opens is an archive";
  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader.get(), -1, info), ZR_OK);
  const int count = std::min<int>(info.index, static_cast<int>(originals.size()) + 2);

  for (const NamedBytes& original : originals) {
    int index = 0;
    const ZipResult found = FindEntry(reader.get(), original.name, true, index, info);
    EXPECT_TRUE(found == ZR_OK || found == ZR_NOTFOUND || found == ZR_CORRUPT || found == ZR_READ) << found;
  }
  for (int i = 0; i <= count; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_TRUE(kTableCodes.contains(GetEntryInfo(reader.get(), i, info)));

    std::string collected, block(kProbeCapacity, '\0');
    ZipResult result;
    int calls = 0;
    while ((result = ExtractEntry(reader.get(), i, block.data(), block.size(), KindMemory)) == ZR_MORE &&
           ++calls < 64) {
      collected += block;
    }
    EXPECT_TRUE(result == ZR_OK || result == ZR_CORRUPT || result == ZR_FLATE || result == ZR_ARGS) << result;
    if (result == ZR_OK && i < static_cast<int>(originals.size())) {
      EXPECT_EQ(collected.substr(0, originals[i].bytes.size()), originals[i].bytes);
    }

    std::string file = target;
    const ZipResult toFile = ExtractEntry(reader.get(), i, file.data(), 0, KindFile);
    EXPECT_TRUE(toFile == ZR_OK || toFile == ZR_WRITE || toFile == ZR_ARGS) << toFile;
    if (toFile == ZR_OK && i < static_cast<int>(originals.size())) {
      EXPECT_EQ(ReadBytes(target), originals[i].bytes);
    }
    if (toFile == ZR_WRITE) {
      EXPECT_FALSE(std::filesystem::exists(target)) << "no partial file is left";
    }
    std::filesystem::remove(target);
  }
}

class DamagedArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string empty = folder_.File("empty");
    WriteBytes(empty, "");
    Archive writer = CreateArchive(folder_.File("good.zip"), 0, KindFile);
    ASSERT_TRUE(writer);
    for (const NamedBytes& entry : entries_) {
      const ZipResult added = entry.bytes.empty()
                                  ? AddEntry(writer.get(), entry.name, empty.c_str(), 0, KindFile)
                                  : AddEntry(writer.get(), entry.name, entry.bytes.data(), entry.bytes.size(), KindMemory);
      ASSERT_EQ(added, ZR_OK);
    }
    ASSERT_EQ(CloseArchive(std::move(writer)), ZR_OK);
    good_ = ReadBytes(folder_.File("good.zip"));
    raw_ = ParseRawArchive(good_);
  }

  void Probe(const std::string& bytes) {
    WriteBytes(damaged_, bytes);
    ProbeArchive(damaged_, entries_, target_);
  }

  TempFolder folder_;
  std::vector<NamedBytes> entries_ = {
      {"page.html", TextBytes(1500)}, {"noise.gz", NoiseBytes(200)}, {"empty.txt", ""}, {"noise.bin", NoiseBytes(150, 2)}};
  std::string good_;
  RawArchive raw_;
  std::string damaged_ = folder_.File("damaged.zip");
  std::string target_ = folder_.File("target.tmp");
};

TEST_F(DamagedArchive, EveryByteChangedInTurn) {
  ASSERT_LT(good_.size(), 2000u);
  for (std::size_t at = 0; at < good_.size(); ++at) {
    for (unsigned char pattern : {0xFF, 0x01}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " xor " + std::to_string(pattern));
      std::string bytes = good_;
      bytes[at] = static_cast<char>(bytes[at] ^ pattern);
      Probe(bytes);
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

TEST_F(DamagedArchive, EveryTruncation) {
  for (std::size_t size = 0; size < good_.size(); ++size) {
    SCOPED_TRACE("first " + std::to_string(size) + " bytes");
    Probe(good_.substr(0, size));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST_F(DamagedArchive, BytesCutOutOfTheMiddle) {
  for (std::size_t at = 0; at + 16 < good_.size(); at += 5) {
    SCOPED_TRACE("16 bytes cut at " + std::to_string(at));
    std::string bytes = good_;
    bytes.erase(at, 16);
    Probe(bytes);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST_F(DamagedArchive, GarbageWithAndWithoutAnEndRecord) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t size = round < 20 ? static_cast<std::size_t>(round * 7) : 22 + random() % 3000;
    std::string bytes = NoiseBytes(size, static_cast<uint32_t>(round));
    if (round >= 20 && size >= 22) {
      // An end record that points into the noise: plausible counts, sizes and
      // offsets, and sometimes a central record signature where it points.
      const std::size_t end = size - 22;
      const uint16_t entries = static_cast<uint16_t>(1 + random() % 3);
      const uint32_t centralSize = static_cast<uint32_t>(random() % (end + 1));
      const uint32_t centralOffset = static_cast<uint32_t>(end - centralSize);
      Put32(bytes, end, 0x06054b50);
      Put32(bytes, end + 4, 0);
      Put16(bytes, end + 8, entries);
      Put16(bytes, end + 10, entries);
      Put32(bytes, end + 12, centralSize);
      Put32(bytes, end + 16, centralOffset);
      Put16(bytes, end + 20, 0);
      if (round % 2 == 0 && centralSize >= 46) Put32(bytes, centralOffset, 0x02014b50);
      if (round % 4 == 0 && centralSize >= 46) Put32(bytes, centralOffset + 42, 0);
      if (round % 4 == 0 && size >= 30 + 22) Put32(bytes, 0, 0x04034b50);
    }
    Probe(bytes);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// One lie at a time, with what each operation answers.
struct Lie {
  const char* description;
  std::function<void(std::string&, const RawArchive&)> apply;
  int index;
  ZipResult info;    // GetEntryInfo
  ZipResult memory;  // ExtractEntry into a block of kProbeCapacity bytes
  ZipResult file;    // ExtractEntry to a file
};

void SetSizes(std::string& bytes, const testing::RawEntry& entry, int field, uint32_t value) {
  Put32(bytes, entry.localOffset + 14 + field, value);
  Put32(bytes, entry.centralOffset + 16 + field, value);
}
constexpr int kCompressedField = 4, kUncompressedField = 8;

TEST_F(DamagedArchive, EachLieGivesItsResult) {
  const Lie lies[] = {
      {"deflated entry claims 2 GiB of data",
       [](auto& b, auto& r) { SetSizes(b, r.entries[0], kUncompressedField, 0x7FFFFFF0); }, 0, ZR_OK,
       ZR_CORRUPT, ZR_WRITE},
      {"stored entry claims more data than the file holds",
       [](auto& b, auto& r) {
         SetSizes(b, r.entries[1], kCompressedField, 0x00F00000);
         SetSizes(b, r.entries[1], kUncompressedField, 0x00F00000);
       },
       1, ZR_OK, ZR_FLATE, ZR_WRITE},
      {"stored entry claims more data than it has compressed bytes",
       [](auto& b, auto& r) { SetSizes(b, r.entries[1], kUncompressedField, 201); }, 1, ZR_OK, ZR_CORRUPT,
       ZR_WRITE},
      {"deflated data said to run past the end of the file",
       [](auto& b, auto& r) { SetSizes(b, r.entries[0], kCompressedField, 0x00F00000); }, 0, ZR_OK, ZR_FLATE,
       ZR_WRITE},
      {"deflated data said to be shorter than they are",
       [](auto& b, auto& r) { SetSizes(b, r.entries[0], kCompressedField, 10); }, 0, ZR_OK, ZR_FLATE, ZR_WRITE},
      {"deflated data overwritten with an invalid block",
       [](auto& b, auto& r) { b.replace(r.entries[0].dataOffset, 8, std::string(8, '\xFF')); }, 0, ZR_OK,
       ZR_FLATE, ZR_WRITE},
      {"local header beyond the end of the file",
       [](auto& b, auto& r) { Put32(b, r.entries[1].centralOffset + 42, 0x00FFFFFF); }, 1, ZR_CORRUPT,
       ZR_CORRUPT, ZR_WRITE},
      {"local header offset points at another entry",
       [](auto& b, auto& r) { Put32(b, r.entries[1].centralOffset + 42, 0); }, 1, ZR_CORRUPT, ZR_CORRUPT,
       ZR_WRITE},
      {"local header CRC-32 disagrees with the central record",
       [](auto& b, auto& r) { Put32(b, r.entries[0].localOffset + 14, r.entries[0].centralCrc + 1); }, 0,
       ZR_CORRUPT, ZR_CORRUPT, ZR_WRITE},
      {"local header names another entry than the central record (case only)",
       [](auto& b, auto& r) { b[r.entries[2].localOffset + 30] ^= 0x20; }, 2, ZR_CORRUPT, ZR_CORRUPT,
       ZR_WRITE},
      {"local extra field runs past the end of the file",
       [](auto& b, auto& r) { Put16(b, r.entries[3].localOffset + 28, 0xFFFF); }, 3, ZR_READ, ZR_FLATE,
       ZR_WRITE},
      {"method that cannot be read (bzip2)",
       [](auto& b, auto& r) {
         Put16(b, r.entries[0].localOffset + 8, 12);
         Put16(b, r.entries[0].centralOffset + 10, 12);
       },
       0, ZR_OK, ZR_FLATE, ZR_WRITE},
      {"encrypted entry",
       [](auto& b, auto& r) {
         Put16(b, r.entries[0].localOffset + 6, 0x0003);
         Put16(b, r.entries[0].centralOffset + 8, 0x0003);
       },
       0, ZR_OK, ZR_FLATE, ZR_WRITE},
      {"end record counts more entries than there are",
       [](auto& b, auto& r) {
         Put16(b, r.endRecordOffset + 8, 6);
         Put16(b, r.endRecordOffset + 10, 6);
       },
       4, ZR_CORRUPT, ZR_CORRUPT, ZR_WRITE},
      {"central name runs into the next record",
       [](auto& b, auto& r) { Put16(b, r.entries[0].centralOffset + 28, 30); }, 1, ZR_CORRUPT, ZR_CORRUPT,
       ZR_WRITE},
      {"central directory said to lie beyond the file",
       [](auto& b, auto& r) { Put32(b, r.endRecordOffset + 16, 0x00FFFFFF); }, 0, ZR_ARGS, ZR_ARGS, ZR_ARGS},
      {"central directory said to be larger than the file",
       [](auto& b, auto& r) { Put32(b, r.endRecordOffset + 12, 0x00FFFFFF); }, 0, ZR_ARGS, ZR_ARGS, ZR_ARGS},
  };
  for (const Lie& lie : lies) {
    SCOPED_TRACE(lie.description);
    std::string bytes = good_;
    lie.apply(bytes, raw_);
    WriteBytes(damaged_, bytes);
    const Archive reader = OpenArchive(damaged_, 0, KindFile);
    ASSERT_TRUE(reader);
    EntryInfo info;
    EXPECT_EQ(GetEntryInfo(reader.get(), lie.index, info), lie.info);
    if (lie.info == ZR_OK && lie.index == 0 && lie.memory == ZR_CORRUPT) {
      EXPECT_EQ(info.uncompressedSize, 0x7FFFFFF0) << "sizes are reported as stored";
    }
    std::string block(kProbeCapacity, '\0');
    EXPECT_EQ(ExtractEntry(reader.get(), lie.index, block.data(), block.size(), KindMemory), lie.memory);
    std::string target = target_;
    WriteBytes(target, "previous");
    EXPECT_EQ(ExtractEntry(reader.get(), lie.index, target.data(), 0, KindFile), lie.file);
    // A failed extraction leaves no partial file: the target is either gone or,
    // when the entry could not even be opened, untouched.
    if (lie.file == ZR_WRITE && std::filesystem::exists(target)) {
      EXPECT_EQ(ReadBytes(target), "previous");
    }
    // The import job's first step still answers: not found, not a crash.
    int index = 0;
    const ZipResult found = FindEntry(reader.get(), "tavrolunde_index.dat", true, index, info);
    EXPECT_EQ(found, ZR_NOTFOUND);
  }
}

// One stream named by several records would restore the same bytes again
// and again (16 records made 1 GB of a 68 KB archive): a record whose local
// header lies inside the data of the entry before it is damaged. So is a
// stream that goes on past the size its headers claim, with or without a
// data descriptor.
TEST(SharedOrLongerStream, IsDamaged) {
  TempFolder folder;
  const std::string path = folder.File("shared.zip");
  const std::string page = TextBytes(30000);
  WriteArchive(path, {{"same.html", page}, {"same.html", page}, {"same.html", page}});
  const std::string good = ReadBytes(path);
  const RawArchive raw = ParseRawArchive(good);

  std::string shared = good;
  for (int k : {1, 2}) Put32(shared, raw.entries[k].centralOffset + 42, static_cast<uint32_t>(raw.entries[0].localOffset));
  WriteBytes(path, shared);
  {
    const Archive reader = OpenArchive(path, 0, KindFile);
    EntryInfo info;
    EXPECT_EQ(GetEntryInfo(reader.get(), 0, info), ZR_OK);
    EXPECT_EQ(GetEntryInfo(reader.get(), 1, info), ZR_CORRUPT);
  }

  // Headers that claim the first 1000 bytes with their CRC-32; with a data
  // descriptor and zeros in the local header the central record alone lies.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(page.data()), 1000));
  for (const bool descriptor : {false, true}) {
    SCOPED_TRACE(descriptor ? "descriptor" : "local header");
    std::string shorter = good;
    const testing::RawEntry& entry = raw.entries[1];
    Put32(shorter, entry.centralOffset + 16, crc);
    Put32(shorter, entry.centralOffset + 24, 1000);
    if (descriptor) {
      Put16(shorter, entry.localOffset + 6, static_cast<uint16_t>(entry.localFlags | 0x0008));
      for (int at : {14, 18, 22}) Put32(shorter, entry.localOffset + at, 0);
    } else {
      Put32(shorter, entry.localOffset + 14, crc);
      Put32(shorter, entry.localOffset + 22, 1000);
    }
    WriteBytes(path, shorter);
    const Archive reader = OpenArchive(path, 0, KindFile);
    std::string block(1000, '\0');
    const ZipResult described = [&] {
      EntryInfo info;
      return GetEntryInfo(reader.get(), 1, info);
    }();
    if (descriptor) {
      // No descriptor follows the data: the local header cannot be trusted.
      EXPECT_EQ(described, ZR_CORRUPT);
    } else {
      EXPECT_EQ(described, ZR_OK);
      EXPECT_EQ(ExtractEntry(reader.get(), 1, block.data(), block.size(), KindMemory), ZR_CORRUPT);
      uint64_t delivered = 0;
      bool overran = false;
      EXPECT_EQ(TestEntry(reader.get(), 1, delivered, overran), ZR_CORRUPT);
      EXPECT_TRUE(overran);
    }
  }
}

}  // namespace
}  // namespace tavrolunde::archive
