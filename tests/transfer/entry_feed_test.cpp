// The feed reads ahead on its own thread, but what the import gets, entry by
// entry, must be what reading the archive itself gives: the same descriptions,
// the same bytes, the same damage at the same entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/zip_archive.h"
#include "transfer/entry_feed.h"
#include "transfer/transfer_fixture.h"

namespace tavrolunde::transfer {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct Entry {
  std::string name;
  std::string bytes;
};

// Text of `size` bytes that differs from entry to entry.
std::string TextOf(std::size_t size, int seed) {
  std::string text;
  text.reserve(size);
  for (uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1; text.size() < size;) {
    x = x * 1103515245u + 12345u;
    text += "<p>word" + std::to_string((x >> 16) % 97) + "</p>\n";
  }
  text.resize(size);
  return text;
}

void WriteEntries(const std::string& path, const std::vector<Entry>& entries) {
  archive::Archive writer = archive::CreateArchive(path, 0, archive::KindFile);
  ASSERT_TRUE(writer);
  for (const Entry& entry : entries) {
    // The layer takes no empty block: an empty entry comes from an empty file.
    const std::string empty = path + ".empty";
    if (entry.bytes.empty()) WriteFileBytes(empty, "");
    const archive::ZipResult added =
        entry.bytes.empty()
            ? archive::AddEntry(writer.get(), entry.name, empty.c_str(), 0, archive::KindFile)
            : archive::AddEntry(writer.get(), entry.name, entry.bytes.data(), entry.bytes.size(),
                                archive::KindMemory);
    ASSERT_EQ(added, archive::ZR_OK) << entry.name;
  }
  ASSERT_EQ(archive::CloseArchive(std::move(writer)), archive::ZR_OK);
}

struct Streamed {
  StreamEnd end;
  archive::ZipResult result;
  std::string bytes;
};

Streamed StreamFrom(EntryFeed& feed) {
  Streamed streamed{StreamEnd::Intact, archive::ZR_OK, {}};
  platform::ErrorCode error = 0;
  streamed.end = feed.Stream(
      [&](const char* data, std::size_t size) {
        streamed.bytes.append(data, size);
        return true;
      },
      streamed.result, error);
  return streamed;
}

class EntryFeedTest : public ::testing::Test {
 protected:
  archive::Archive Open() {
    archive::Archive reader = archive::OpenArchive(path_, 0, archive::KindFile);
    EXPECT_TRUE(reader);
    return reader;
  }

  testing::TestProfile profile_;
  std::string path_ = profile_.Folder() + "/feed.zip";
};

// More entries than the feed keeps ahead, and entries larger than all it
// keeps ahead, stored and deflated, empty and not.
TEST_F(EntryFeedTest, EveryEntryArrivesAsTheArchiveHoldsIt) {
  std::vector<Entry> entries;
  for (int k = 0; k < 2500; ++k) {
    entries.push_back({"page" + std::to_string(k) + ".html", TextOf((k * 37) % 3000, k)});
  }
  entries.insert(entries.begin() + 700, {"media.gz", TextOf(12 << 20, 1)});
  entries.insert(entries.begin() + 1400, {"long.html", TextOf(9 << 20, 2)});
  WriteEntries(path_, entries);
  archive::Archive reader = Open();
  const auto count = static_cast<uint32_t>(entries.size());
  EntryFeed feed(reader.get(), count + 1);
  for (int k = 0; k < static_cast<int>(count); ++k) {
    archive::EntryInfo info;
    platform::ErrorCode error = 0;
    ASSERT_EQ(feed.Describe(k, info, error), archive::ZR_OK) << k;
    EXPECT_EQ(info.name, entries[k].name);
    EXPECT_EQ(info.uncompressedSize, static_cast<int64_t>(entries[k].bytes.size()));
    const Streamed streamed = StreamFrom(feed);
    ASSERT_EQ(streamed.end, StreamEnd::Intact) << k;
    ASSERT_EQ(streamed.bytes, entries[k].bytes) << k;
  }
  archive::EntryInfo past;
  platform::ErrorCode error = 0;
  EXPECT_EQ(feed.Describe(static_cast<int>(count), past, error), archive::ZR_ARGS);
}

TEST_F(EntryFeedTest, ADamagedEntryFailsAsReadingItDirectlyWould) {
  const std::string marker = "damage lands here";
  WriteEntries(path_, {{"good.html", TextOf(5000, 1)},
                       {"bad.gz", TextOf(200000, 2) + marker + TextOf(3000, 3)},
                       {"after.html", TextOf(100, 4)}});
  std::string bytes = ReadFileBytes(path_);
  bytes[bytes.find(marker)] ^= 0x01;  // stored data: only the CRC-32 can tell
  WriteFileBytes(path_, bytes);

  Streamed direct{StreamEnd::Intact, archive::ZR_OK, {}};
  {
    archive::Archive reader = Open();
    archive::EntryInfo info;
    ASSERT_EQ(archive::GetEntryInfo(reader.get(), 1, info), archive::ZR_OK);
    EntryReader entry(reader.get(), 1, static_cast<uint64_t>(info.uncompressedSize));
    std::string_view piece;
    EntryReader::Next next;
    while ((next = entry.Read(piece, direct.result)) == EntryReader::Next::Piece) {
      direct.bytes.append(piece);
    }
    direct.end = next == EntryReader::Next::End ? StreamEnd::Intact : StreamEnd::Damaged;
  }
  ASSERT_EQ(direct.end, StreamEnd::Damaged);

  archive::Archive reader = Open();
  EntryFeed feed(reader.get(), 3);
  archive::EntryInfo info;
  platform::ErrorCode error = 0;
  ASSERT_EQ(feed.Describe(0, info, error), archive::ZR_OK);
  EXPECT_EQ(StreamFrom(feed).end, StreamEnd::Intact);
  ASSERT_EQ(feed.Describe(1, info, error), archive::ZR_OK);
  const Streamed fed = StreamFrom(feed);
  EXPECT_EQ(fed.end, direct.end);
  EXPECT_EQ(fed.result, direct.result);
  EXPECT_EQ(fed.bytes, direct.bytes) << "the same pieces reach the sink before the damage";
}

// An import that skips an entry's data or ends early (a stop, a damaged
// index) leaves the feed mid-way, with its thread waiting for room.
TEST_F(EntryFeedTest, EntriesLeftUnreadAreDroppedAndAnEarlyEndDoesNotWait) {
  std::vector<Entry> entries = {{"first.html", TextOf(70000, 1)},
                                {"second.html", TextOf(300, 2)},
                                {"big.gz", TextOf(20 << 20, 3)},
                                {"last.html", TextOf(10, 4)}};
  WriteEntries(path_, entries);
  archive::Archive reader = Open();
  EntryFeed feed(reader.get(), 4);
  archive::EntryInfo info;
  platform::ErrorCode error = 0;
  ASSERT_EQ(feed.Describe(0, info, error), archive::ZR_OK);
  ASSERT_EQ(feed.Describe(1, info, error), archive::ZR_OK);
  EXPECT_EQ(info.name, "second.html");
  EXPECT_EQ(StreamFrom(feed).bytes, entries[1].bytes);
  // The feed is dropped here with the big entry only partly read ahead.
}

}  // namespace
}  // namespace tavrolunde::transfer
