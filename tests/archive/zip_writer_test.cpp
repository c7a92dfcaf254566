// What AddEntry writes: deflate at level 8 (flag bit 1) except for names with
// an already-compressed extension, which are stored; the final CRC-32 and sizes
// in the local header with no data descriptor; names with "/" for "\" and no
// UTF-8 flag. Checked on the bytes of the archive, not through the reader.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>

#include "archive/zip_archive.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using testing::Get32;
using testing::ParseRawArchive;
using testing::RawArchive;
using testing::RawEntry;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteArchive;
using testing::WriteBytes;

// Bits 1, 3 and 11 of the flag word that both the local header and the central record hold. Bit 3
// would mean that CRC and sizes follow the data, bit 11 that the name is UTF-8; the tests below
// expect both to be clear.
constexpr uint16_t kMaximumCompressionFlag = 0x0002;
constexpr uint16_t kDataDescriptorFlag = 0x0008;
constexpr uint16_t kUtf8Flag = 0x0800;

// Computes the checksum with zlib directly from the source bytes, so the stored values are
// compared with something the archive layer did not produce. The length is narrowed to uInt, which
// is ample for these inputs.
uint32_t Crc32Of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The index -1 asks about the archive instead of an entry, and info.index then holds the number of
// entries, 0 for an empty archive.
int EntryCount(ArchiveHandle* reader) {
  EntryInfo info;
  EXPECT_EQ(GetEntryInfo(reader, -1, info), ZR_OK);
  return info.index;
}

struct NameMethod {
  const char* name;
  uint16_t method;  // 0 stored, 8 deflated
};

class CompressionByName : public ::testing::TestWithParam<NameMethod> {};

// Writes one entry of 5000 text bytes under the given name and examines the raw records. The same
// content is used for each name, so a difference in method can come from the name alone.
TEST_P(CompressionByName, WritesTheMethodFlagsAndFinalLocalHeader) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  const std::string data = TextBytes(5000);
  WriteArchive(path, {{GetParam().name, data}});

  const RawArchive raw = ParseRawArchive(ReadBytes(path));
  // An assertion, because the next line would otherwise index an empty vector.
  ASSERT_EQ(raw.entries.size(), 1u);
  const RawEntry& entry = raw.entries[0];
  const bool deflated = GetParam().method == 8;
  EXPECT_EQ(entry.centralMethod, GetParam().method);
  EXPECT_EQ(entry.localMethod, GetParam().method);
  // The level bit belongs to deflate, so a stored entry is expected to have no flags at all.
  const uint16_t expectedFlags = deflated ? kMaximumCompressionFlag : 0;
  EXPECT_EQ(entry.centralFlags, expectedFlags);
  EXPECT_EQ(entry.localFlags, expectedFlags);
  EXPECT_EQ(entry.localFlags & (kDataDescriptorFlag | kUtf8Flag), 0);

  // The local header carries the final values, equal to the central record's.
  EXPECT_EQ(entry.localCrc, Crc32Of(data));
  EXPECT_EQ(entry.centralCrc, Crc32Of(data));
  EXPECT_EQ(entry.localUncompressed, data.size());
  EXPECT_EQ(entry.centralUncompressed, data.size());
  EXPECT_EQ(entry.localCompressed, entry.centralCompressed);
  if (deflated) {
    // The repeated line must shrink below a quarter, here 1250 bytes. That tells real compression
    // from a deflate stream that merely wraps its input.
    EXPECT_LT(entry.centralCompressed, data.size() / 4);
  } else {
    EXPECT_EQ(entry.centralCompressed, data.size());
  }
  // The data end where the next record begins: no descriptor after them.
  EXPECT_EQ(entry.dataOffset + entry.centralCompressed, raw.centralOffset);
}

// The last extension decides, whatever its case: "archive.zip.txt" is deflated and "x.tar.gz"
// stored. It has to match in full, so "data.gzip" is deflated, and it has to be in the file name,
// so the dot in "dir.gz/file" does not count. A name that is nothing but an extension, ".gz", is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, CompressionByName,
    ::testing::Values(NameMethod{"page.html", 8}, NameMethod{"noextension", 8},
                      NameMethod{"data.gzip", 8}, NameMethod{"archive.zip.txt", 8},
                      NameMethod{"dir.gz/file", 8}, NameMethod{"x.Z", 0}, NameMethod{"x.z", 0},
                      NameMethod{"x.zip", 0}, NameMethod{"x.ZIP", 0}, NameMethod{"x.zoo", 0},
                      NameMethod{"x.arc", 0}, NameMethod{"x.lzh", 0}, NameMethod{"x.arj", 0},
                      NameMethod{"x.gz", 0}, NameMethod{"x.GZ", 0}, NameMethod{"x.tar.gz", 0},
                      NameMethod{"x.tgz", 0}, NameMethod{".gz", 0}));

// The second name mixes a valid UTF-8 pair, C3 A9, with a lone E4, which is not valid UTF-8. Any
// conversion between encodings would alter one of them, while the backslash between them must
// still become a slash.
TEST(AddEntry, StoresTheNameWithForwardSlashesAndNoUtf8Flag) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  // Names are bytes of the system code page, kept as they are.
  WriteArchive(path, {{"dir\\sub\\Page.HTM", "x"}, {"caf\xC3\xA9\\\xE4.html", "y"}});

  const RawArchive raw = ParseRawArchive(ReadBytes(path));
  ASSERT_EQ(raw.entries.size(), 2u);
  EXPECT_EQ(raw.entries[0].centralName, "dir/sub/Page.HTM");
  EXPECT_EQ(raw.entries[0].localName, "dir/sub/Page.HTM");
  EXPECT_EQ(raw.entries[1].centralName, "caf\xC3\xA9/\xE4.html");
  EXPECT_EQ(raw.entries[1].centralFlags & kUtf8Flag, 0);
}

// The name "b" is added twice with other content between. Merging duplicates would give two
// entries and sorting would give a, b, b; both would break the expected b, a, b.
TEST(AddEntry, KeepsEveryEntryInTheOrderOfAddingEvenWithTheSameName) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  WriteArchive(path, {{"b", "1"}, {"a", "2"}, {"b", "3"}});

  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  ASSERT_EQ(EntryCount(reader.get()), 3);
  const char* names[] = {"b", "a", "b"};
  for (int i = 0; i < 3; ++i) {
    EntryInfo info;
    ASSERT_EQ(GetEntryInfo(reader.get(), i, info), ZR_OK);
    EXPECT_EQ(info.index, i);
    EXPECT_EQ(info.name, names[i]);
  }
}

// The old file is 1000 bytes long, far more than the result, so leftovers of it would show in the
// comparison of the whole file.
TEST(CloseArchive, WriterWithoutEntriesLeavesTheEmptyZip) {
  TempFolder folder;
  const std::string path = folder.File("empty.zip");
  WriteBytes(path, std::string(1000, 'x'));  // replaced, not appended to
  Archive writer = CreateArchive(path, 0, KindFile);
  ASSERT_TRUE(writer);
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_OK);

  const std::string bytes = ReadBytes(path);
  // The signature and 18 zero bytes make the 22-byte end record: no entries, a central directory
  // of size 0 at offset 0 and no comment. The explicit lengths are needed because a NUL would end
  // a plain C string.
  EXPECT_EQ(bytes, std::string("PK\x05\x06", 4) + std::string(18, '\0'));

  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  EXPECT_EQ(EntryCount(reader.get()), 0);
}

// In order: a parent folder that does not exist, a path that is itself a folder, an empty path,
// the memory kind with a path, and a second argument of 5 where the file kind takes 0. Each gives
// an empty handle, which callers must test before use.
TEST(CreateArchive, GivesNoHandleForAPathThatCannotBeCreatedOrWrongArguments) {
  TempFolder folder;
  EXPECT_FALSE(CreateArchive(folder.File("missing/a.zip"), 0, KindFile));
  EXPECT_FALSE(CreateArchive(folder.Path(), 0, KindFile));
  EXPECT_FALSE(CreateArchive("", 0, KindFile));
  EXPECT_FALSE(CreateArchive(folder.File("a.zip"), 0, KindMemory));
  EXPECT_FALSE(CreateArchive(folder.File("b.zip"), 5, KindFile));
}

// The refused calls share one writer, which shows that a refusal neither writes bytes nor spoils
// the handle: closing still gives ZR_OK.
TEST(AddEntry, FaultyArgumentsAddNothing) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  const std::string source = folder.File("source.txt");
  WriteBytes(source, "content");
  const char block[] = "data";
  {
    Archive writer = CreateArchive(path, 0, KindFile);
    ASSERT_TRUE(writer);
    EXPECT_EQ(AddEntry(writer.get(), "", block, 4, KindMemory), ZR_ARGS);
    EXPECT_EQ(AddEntry(writer.get(), "", source.c_str(), 0, KindFile), ZR_ARGS);
    // An empty memory block is refused, whereas an empty source file is accepted, as
    // FromFileTakesItsBytesAndLastWriteTime shows.
    EXPECT_EQ(AddEntry(writer.get(), "a", block, 0, KindMemory), ZR_ARGS);
    EXPECT_EQ(AddEntry(writer.get(), "a", nullptr, 4, KindMemory), ZR_ARGS);
    EXPECT_EQ(AddEntry(writer.get(), "a", nullptr, 0, KindFile), ZR_ARGS);
    EXPECT_EQ(AddEntry(writer.get(), "a", block, 4, static_cast<Kind>(1)), ZR_ARGS);
    EXPECT_EQ(AddEntry(writer.get(), "a", block, 4, static_cast<Kind>(4)), ZR_ARGS);
    // The explicit length of 3 keeps the embedded NUL in the view; without it the name would be
    // just "a" and valid.
    EXPECT_EQ(AddEntry(writer.get(), std::string_view("a\0b", 3), block, 4, KindMemory), ZR_ARGS);
    // 0x10000 is 65536, one more than the 16-bit name length in the records can express.
    EXPECT_EQ(AddEntry(writer.get(), std::string(0x10000, 'n'), block, 4, KindMemory), ZR_ARGS);
    EXPECT_EQ(AddEntry(nullptr, "a", block, 4, KindMemory), ZR_ARGS);
    EXPECT_EQ(CloseArchive(std::move(writer)), ZR_OK);
  }
  // 22 bytes are the bare end record, so none of the refused calls left a local header behind.
  EXPECT_EQ(ReadBytes(path).size(), 22u);
  EXPECT_EQ(CloseArchive(nullptr), ZR_ARGS);
}

// A missing file and a folder given as the source have the same result. Neither leaves a partial
// entry, and the writer can still be closed normally.
TEST(AddEntry, SourceFileThatCannotBeOpenedGivesNoFile) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  const std::string missing = folder.File("missing.txt");
  Archive writer = CreateArchive(path, 0, KindFile);
  ASSERT_TRUE(writer);
  EXPECT_EQ(AddEntry(writer.get(), "m", missing.c_str(), 0, KindFile), ZR_NOFILE);
  EXPECT_EQ(AddEntry(writer.get(), "d", folder.Path().c_str(), 0, KindFile), ZR_NOFILE);
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_OK);
  EXPECT_EQ(ReadBytes(path).size(), 22u);
}

// Covers the path from a source file through the archive and back, with content of 200000 bytes
// and with none.
TEST(AddEntry, FromFileTakesItsBytesAndLastWriteTime) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  const std::string source = folder.File("index.dat");
  const std::string empty = folder.File("empty.dat");
  const std::string data = TextBytes(200000);
  WriteBytes(source, data);
  WriteBytes(empty, "");
  // 2021-06-15 12:34:56 UTC
  const auto written = std::chrono::sys_seconds(std::chrono::seconds(1623760496));
  // The file clock may count from another epoch than the system clock, so the time is converted
  // and not merely cast.
  std::filesystem::last_write_time(source, std::chrono::file_clock::from_sys(written));
  {
    Archive writer = CreateArchive(path, 0, KindFile);
    ASSERT_TRUE(writer);
    EXPECT_EQ(AddEntry(writer.get(), "tavrolunde_index.dat", source.c_str(), 0, KindFile), ZR_OK);
    EXPECT_EQ(AddEntry(writer.get(), "empty.dat", empty.c_str(), 0, KindFile), ZR_OK);
    EXPECT_EQ(CloseArchive(std::move(writer)), ZR_OK);
  }
  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader.get(), 0, info), ZR_OK);
  EXPECT_EQ(info.uncompressedSize, static_cast<int64_t>(data.size()));
  // A tick is 100 nanoseconds, so the Unix seconds are multiplied by 10,000,000 and added to the
  // tick value of 1970-01-01.
  const uint64_t expectedTicks = kUnixEpochTicks + 1623760496ULL * 10'000'000ULL;
  EXPECT_EQ(ToTicks(info.modifyTime), expectedTicks);
  std::string block(data.size(), '\0');
  // A block of exactly the entry's size is filled completely and the answer is still ZR_MORE, so
  // callers must not read that code as missing content.
  EXPECT_EQ(ExtractEntry(reader.get(), 0, block.data(), block.size(), KindMemory), ZR_MORE);
  EXPECT_EQ(block, data);

  ASSERT_EQ(GetEntryInfo(reader.get(), 1, info), ZR_OK);
  EXPECT_EQ(info.uncompressedSize, 0);
  EXPECT_EQ(info.compressedSize, 2) << "an empty deflate stream";
}

// The entry's time must lie between two clock readings taken around the write. The comparison is
// in whole seconds: a stored time that lost its fraction, say 10 for 10.7, would otherwise come
// before a first reading of 10.6.
TEST(AddEntry, EntryFromMemoryIsTimedAtTheMomentOfAdding) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  const auto before = std::chrono::system_clock::now();
  WriteArchive(path, {{"now.txt", "x"}});
  const auto after = std::chrono::system_clock::now();

  const Archive reader = OpenArchive(path, 0, KindFile);
  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader.get(), 0, info), ZR_OK);
  const auto seconds = [](std::chrono::system_clock::time_point when) {
    return kUnixEpochTicks / 10'000'000 +
           std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  };
  const uint64_t stored = ToTicks(info.modifyTime) / 10'000'000;
  EXPECT_GE(stored, seconds(before));
  EXPECT_LE(stored, seconds(after));
  // A memory block has no file times of its own, and the three times read back are expected to be
  // one and the same.
  EXPECT_EQ(info.createTime, info.modifyTime);
  EXPECT_EQ(info.accessTime, info.modifyTime);
  EXPECT_EQ(info.attributes, 0x20u) << "archive attribute";
}

// On Linux /dev/full can be opened, but writes to it fail as on a full disk. The mebibyte of noise
// hardly compresses, so much output has to be written and the error is expected from AddEntry
// itself. Closing must report it again, not turn it into success.
TEST(AddEntry, FailedWritesGiveErrorWriting) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Archive writer = CreateArchive("/dev/full", 0, KindFile);
  ASSERT_TRUE(writer);
  const std::string data = testing::NoiseBytes(1 << 20);
  EXPECT_EQ(AddEntry(writer.get(), "noise.bin", data.data(), data.size(), KindMemory), ZR_WRITE);
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_WRITE);
}

// A handle is either a reader or a writer. The wrong side gives ZR_ZMODE, a null handle ZR_ARGS,
// and a writer that has refused such calls still closes with ZR_OK.
TEST(HandleSides, ReaderAndWriterOperationsRefuseTheOtherSide) {
  TempFolder folder;
  const std::string path = folder.File("a.zip");
  WriteArchive(path, {{"a.txt", "abc"}});
  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  EXPECT_EQ(AddEntry(reader.get(), "b.txt", "x", 1, KindMemory), ZR_ZMODE);

  Archive writer = CreateArchive(folder.File("b.zip"), 0, KindFile);
  ASSERT_TRUE(writer);
  // Starts at a value other than -1, so the check below proves that FindEntry resets the index
  // even when it refuses.
  int index = 7;
  EntryInfo info;
  char block[8];
  EXPECT_EQ(FindEntry(writer.get(), "a.txt", false, index, info), ZR_ZMODE);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(GetEntryInfo(writer.get(), -1, info), ZR_ZMODE);
  EXPECT_EQ(ExtractEntry(writer.get(), 0, block, sizeof block, KindMemory), ZR_ZMODE);
  // For the file kind the target argument is a path. It is passed as a mutable pointer, hence a
  // non-const string.
  std::string target = folder.File("out");
  EXPECT_EQ(ExtractEntry(writer.get(), 0, target.data(), 0, KindFile), ZR_ZMODE);
  EXPECT_EQ(CloseArchive(std::move(writer)), ZR_OK);

  EXPECT_EQ(FindEntry(nullptr, "a.txt", false, index, info), ZR_ARGS);
  EXPECT_EQ(GetEntryInfo(nullptr, 0, info), ZR_ARGS);
  EXPECT_EQ(ExtractEntry(nullptr, 0, block, sizeof block, KindMemory), ZR_ARGS);
}

}  // namespace
}  // namespace tavrolunde::archive
