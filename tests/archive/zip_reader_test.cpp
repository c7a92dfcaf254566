// Finding and describing entries. Lookup folds only the 26 ASCII letters and
// never finds names of 256 characters or more; entries keep the order of
// adding, and the reader serves any order of indexes from one central walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "archive/zip_archive.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using testing::NamedBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteArchive;
using testing::WriteBytes;

// Writes small archives into a temporary folder, opens them and checks what the reader says about
// their entries, by name through FindEntry and by index through GetEntryInfo and ExtractEntry. The
// FindEntryTest fixture builds the same eight entries anew for each of its tests, and the expected
// indexes are positions in that list. The other tests build their own files: some without a
// central directory, some that must not open, one read in several orders and one with more entries
// than 16 bits can count.
const std::string kName255(255, 'n');
// The two lengths lie on either side of the lookup limit: the 255-character name is found at index
// 5, while this one is stored at index 6 and still not found.
const std::string kName256(256, 'n');

class FindEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order here fixes the indexes 0 to 7 that the tests expect, so a new entry belongs at the
    // end, and the count of 8 changes with it.
    WriteArchive(path_, {{"a.txt", "first"},
                         {"TAVROLUNDE_INDEX.DAT", "index"},
                         {"dir\\Page.html", "page"},
                         {"a.txt", "second a.txt"},
                         {"\xC4rger.txt", "latin-1 capital A umlaut"},
                         {kName255, "255"},
                         {kName256, "256"},
                         {kName255 + "x", "longer than 255, same start"}});
    reader_ = OpenArchive(path_, 0, KindFile);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use reader_
    // without checking it again.
    ASSERT_TRUE(reader_);
  }

  // Declared before reader_ and therefore destroyed after it, so the archive is closed while its
  // folder is still there.
  TempFolder folder_;
  std::string path_ = folder_.File("find.zip");
  Archive reader_;
};

struct Lookup {
  std::string name;
  bool ignoreCase;
  int expectedIndex;  // -1: not found
};

TEST_F(FindEntryTest, FindsTheFirstMatchFoldingOnlyAsciiLetters) {
  // Some rows guard against a particular shortcut. 0xC4 and 0xE4 differ by 0x20, just as 'A' and
  // 'a' do, so folding every byte that way would wrongly match index 4. A name cut to 255
  // characters would turn the last row into a hit on index 5, and a prefix comparison would find
  // "a.tx".
  const Lookup lookups[] = {
      {"tavrolunde_index.dat", true, 1},
      {"tavrolunde_index.dat", false, -1},
      {"TAVROLUNDE_INDEX.DAT", false, 1},
      {"Tavrolunde_Index.Dat", true, 1},
      {"a.txt", false, 0},  // the first of two
      {"A.TXT", true, 0},
      {"dir/Page.html", false, 2},  // stored with a forward slash
      {"dir\\Page.html", false, -1},
      {"DIR/PAGE.HTML", true, 2},
      {"\xC4rger.txt", false, 4},
      {"\xE4rger.txt", true, -1},  // only ASCII letters fold
      {"a.tx", true, -1},
      {"", true, -1},
      {kName255, false, 5},
      {kName256, false, -1},  // 256 characters and more are never found
      {kName256, true, -1},
      {kName255 + "x", false, -1},
  };
  for (const Lookup& lookup : lookups) {
    SCOPED_TRACE(lookup.name.substr(0, 30) + (lookup.ignoreCase ? " (ignore case)" : ""));
    // Starts with values no lookup may leave behind: a failed search has to set the index to -1
    // and reset info, not just return ZR_NOTFOUND.
    int index = 99;
    EntryInfo info;
    info.name = "stale";
    const ZipResult result = FindEntry(reader_.get(), lookup.name, lookup.ignoreCase, index, info);
    EXPECT_EQ(index, lookup.expectedIndex);
    if (lookup.expectedIndex < 0) {
      EXPECT_EQ(result, ZR_NOTFOUND);
      EXPECT_EQ(info.index, -1);
      EXPECT_EQ(info.name, "");
      EXPECT_EQ(info.uncompressedSize, 0);
    } else {
      EXPECT_EQ(result, ZR_OK);
      EntryInfo described;
      ASSERT_EQ(GetEntryInfo(reader_.get(), lookup.expectedIndex, described), ZR_OK);
      EXPECT_EQ(info.index, lookup.expectedIndex);
      EXPECT_EQ(info.name, described.name);
      EXPECT_EQ(info.uncompressedSize, described.uncompressedSize);
      EXPECT_EQ(info.compressedSize, described.compressedSize);
    }
  }
}

TEST_F(FindEntryTest, GetEntryInfoDescribesEntriesAndCountsWithMinusOne) {
  EntryInfo info;
  // Index -1 asks about the archive itself: info.index then carries the number of entries, and the
  // other fields are empty or zero.
  ASSERT_EQ(GetEntryInfo(reader_.get(), -1, info), ZR_OK);
  EXPECT_EQ(info.index, 8);
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.attributes, 0u);
  EXPECT_EQ(ToTicks(info.modifyTime), 0u);
  EXPECT_EQ(info.compressedSize, 0);
  EXPECT_EQ(info.uncompressedSize, 0);

  ASSERT_EQ(GetEntryInfo(reader_.get(), 3, info), ZR_OK);
  EXPECT_EQ(info.index, 3);
  EXPECT_EQ(info.name, "a.txt");
  // The 12 bytes of "second a.txt" tell this entry from its namesake at index 0, which holds the 5
  // bytes of "first".
  EXPECT_EQ(info.uncompressedSize, 12);
  EXPECT_GT(info.compressedSize, 0);

  ASSERT_EQ(GetEntryInfo(reader_.get(), 7, info), ZR_OK);
  EXPECT_EQ(info.name, kName255 + "x") << "long names are kept whole";

  // With eight entries the last valid index is 7, so 8 is the first one refused; of the negative
  // values tried, just -1 has a meaning.
  EXPECT_EQ(GetEntryInfo(reader_.get(), 8, info), ZR_ARGS);
  EXPECT_EQ(GetEntryInfo(reader_.get(), -2, info), ZR_ARGS);
  EXPECT_EQ(GetEntryInfo(reader_.get(), INT32_MIN, info), ZR_ARGS);
}

TEST(OpenArchive, FileWithoutCentralDirectoryIsAnArchiveWithoutEntries) {
  TempFolder folder;
  // The 70000 characters are more than the 65557 bytes at the end of a file in which a classic end
  // record can begin (22 for the record, 65535 for its comment), so a backward search runs to its
  // limit.
  const std::string texts[] = {"", "Hello, this is a text file.\n", std::string(70000, 'z'),
                               std::string("PK\x03\x04", 4) + "truncated local header"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    const std::string path = folder.File("notes.txt");
    WriteBytes(path, text);
    const Archive reader = OpenArchive(path, 0, KindFile);
    ASSERT_TRUE(reader);
    int index = 5;
    EntryInfo info;
    EXPECT_EQ(FindEntry(reader.get(), "tavrolunde_index.dat", true, index, info), ZR_NOTFOUND);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(GetEntryInfo(reader.get(), -1, info), ZR_OK);
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(GetEntryInfo(reader.get(), 0, info), ZR_ARGS);
    char block[4];
    EXPECT_EQ(ExtractEntry(reader.get(), 0, block, sizeof block, KindMemory), ZR_ARGS);
  }
}

TEST(OpenArchive, GivesNoHandleWhenTheFileCannotBeOpened) {
  TempFolder folder;
  EXPECT_FALSE(OpenArchive(folder.File("missing.zip"), 0, KindFile));
  EXPECT_FALSE(OpenArchive(folder.Path(), 0, KindFile));
  EXPECT_FALSE(OpenArchive("", 0, KindFile));
  const std::string path = folder.File("a.zip");
  // This archive is sound, so the two refusals below come from the arguments and not from the
  // file.
  WriteArchive(path, {{"a", "b"}});
  EXPECT_FALSE(OpenArchive(path, 0, KindMemory));
  EXPECT_FALSE(OpenArchive(path, 1, KindFile));
}

TEST(EntryOrder, AnyOrderOfIndexesGivesTheEntryAddedAtThatPlace) {
  TempFolder folder;
  const std::string path = folder.File("order.zip");
  std::vector<NamedBytes> entries;
  for (int i = 0; i < 300; ++i) {
    entries.push_back({"entry" + std::to_string(i) + (i % 3 == 0 ? ".gz" : ".html"), TextBytes(10 + i)});
  }
  WriteArchive(path, entries);

  std::vector<int> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<int> backwards(order.rbegin(), order.rend());
  std::vector<int> shuffled = order;
  // The fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  // All three walks share one reader. The first ends at index 299 and the second begins there, so
  // an entry just read to its end must start over.
  for (const auto* walk : {&order, &backwards, &shuffled}) {
    for (int i : *walk) {
      EntryInfo info;
      ASSERT_EQ(GetEntryInfo(reader.get(), i, info), ZR_OK) << i;
      EXPECT_EQ(info.name, entries[i].name);
      std::string block(static_cast<std::size_t>(info.uncompressedSize), '\0');
      // A block of exactly the entry's size is filled and still gives ZR_MORE; it takes the second
      // call, with nothing left to deliver, to get ZR_OK.
      EXPECT_EQ(ExtractEntry(reader.get(), i, block.data(), block.size(), KindMemory), ZR_MORE);
      EXPECT_EQ(block, entries[i].bytes);
      EXPECT_EQ(ExtractEntry(reader.get(), i, block.data(), block.size(), KindMemory), ZR_OK);
    }
  }
}

// More than 65535 entries need the ZIP64 end records, which minizip leaves out;
// the import walk must still see every entry, the last (the index) included.
TEST(EntryOrder, MoreEntriesThanTheClassicEndRecordCounts) {
  TempFolder folder;
  const std::string path = folder.File("many.zip");
  // Beyond 65535, the largest count the 16-bit field of the classic end record can hold.
  constexpr int kEntries = 66000;
  {
    Archive writer = CreateArchive(path, 0, KindFile);
    ASSERT_TRUE(writer);
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = std::to_string(i) + ".gz";
      ASSERT_EQ(AddEntry(writer.get(), name, name.data(), name.size(), KindMemory), ZR_OK);
    }
    ASSERT_EQ(CloseArchive(std::move(writer)), ZR_OK);
  }
  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  EntryInfo info;
  ASSERT_EQ(GetEntryInfo(reader.get(), -1, info), ZR_OK);
  ASSERT_EQ(info.index, kEntries);
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(GetEntryInfo(reader.get(), i, info), ZR_OK) << i;
    ASSERT_EQ(info.name, std::to_string(i) + ".gz");
  }
  int index = -1;
  EXPECT_EQ(FindEntry(reader.get(), "65999.GZ", true, index, info), ZR_OK);
  EXPECT_EQ(index, 65999);

  // Without the ZIP64 records (as other writers leave such archives) the
  // saturated count of the classic end record is not taken for the truth.
  std::string bytes = testing::ReadBytes(path);
  // The file ends with the ZIP64 end record (56 bytes), its locator (20) and the classic end
  // record (22), 98 in all. This check makes sure of that layout before the first 76 bytes are cut
  // out. They lie behind the central directory, so no entry moves.
  ASSERT_EQ(testing::Get32(bytes, bytes.size() - 98), 0x06064b50u);
  bytes.erase(bytes.size() - 98, 76);
  const std::string saturated = folder.File("saturated.zip");
  testing::WriteBytes(saturated, bytes);
  const Archive other = OpenArchive(saturated, 0, KindFile);
  ASSERT_EQ(GetEntryInfo(other.get(), -1, info), ZR_OK);
  // A reader that believed the classic record would stop at 65535 and miss the entry looked up
  // next.
  EXPECT_EQ(info.index, kEntries);
  EXPECT_EQ(FindEntry(other.get(), "65999.gz", false, index, info), ZR_OK);
  EXPECT_EQ(index, 65999);
}

}  // namespace
}  // namespace tavrolunde::archive
