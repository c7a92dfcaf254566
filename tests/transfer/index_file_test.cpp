// The index file and the data entry names. The quirks covered: the extension
// rule stops at a space or backslash after the last dot; a name too long for
// the 260-byte buffers is shortened without losing its number; a reader given
// lengths beyond the limits or beyond the file stops instead of allocating.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "support/test_profile.h"
#include "transfer/index_file.h"

namespace tavrolunde::transfer {
namespace {

using testing::ReadFileBytes;
using testing::TestProfile;

// The number n is the part that keeps names apart; the stem and extension come from localFile.
struct NameCase {
  std::string localFile;
  uint32_t n;
  std::string expected;
};

// Only the part after the last slash or backslash counts. It is split at its last dot and "_n"
// goes between the halves, so "a.b.c" with 5 becomes "a.b" + "_5" + ".c". In ".hidden" the dot
// comes first, which leaves an empty stem and gives "_2.hidden".
TEST(MakeEntryName, StemNumberExtension) {
  const NameCase cases[] = {
      {"/store/ab/index[1].htm", 3, "index[1]_3.htm"},
      {"/store/ab/logo", 12, "logo_12"},
      {"/store/ab/a.b.c", 5, "a.b_5.c"},
      {"", 1, "_1"},
      {"/store/ab/", 7, "_7"},
      {"/store/ab/.hidden", 2, "_2.hidden"},
      {"/store/ab/a.b c", 4, "a.b c_4"},        // space after the dot: no extension
      {"C:\\cache\\x\\page.html", 9, "page_9.html"},
      {"/store/dir.d/file", 1, "file_1"},        // a dot in a folder is no extension
      {"/store/ab/trailing.", 1, "trailing_1."},
      {"/store/ab/x", 4294967295u, "x_4294967295"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(MakeEntryName(c.localFile, c.n), c.expected) << c.localFile;
  }
}

// The limit covers the whole name, so the stem gives up whatever the number and the extension
// need.
TEST(MakeEntryName, LongNamesAreShortenedToTheLimitKeepingNumberAndExtension) {
  const std::string stem(300, 's');
  const std::string name = MakeEntryName("/store/" + stem + ".html", 42);
  EXPECT_EQ(name.size(), kMaxEntryNameLength);
  // Of the 259 bytes, "_42" takes 3 and ".html" takes 5, which leaves 251 of the 300 stem bytes.
  EXPECT_EQ(name, std::string(259 - 3 - 5, 's') + "_42.html");

  // An extension that cannot fit with the number goes; dots in the cut stem
  // become underscores so the number stays the last thing in the name.
  const std::string longExtension = "/store/a.b." + std::string(300, 'e');
  // The 301-byte extension is treated as part of the stem. "_7" takes 2 bytes, so 257 are left:
  // "a_b_" and 253 times 'e'.
  const std::string cut = MakeEntryName(longExtension, 7);
  EXPECT_EQ(cut.size(), kMaxEntryNameLength);
  EXPECT_EQ(cut.substr(0, 4), "a_b_");
  EXPECT_EQ(cut.substr(cut.size() - 2), "_7");

  // Never cut inside a UTF-8 sequence.
  const std::string wide = "/store/xy" + [] {
    // Each character is two bytes, so where the cut falls matters. "_1.htm" leaves 253 bytes for
    // the stem; after "xy" that is 251, an odd number, which would split a character. The cut
    // moves back one byte and the name ends up at 258.
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xC3\xA9";
    return s;
  }() + ".htm";
  const std::string shortened = MakeEntryName(wide, 1);
  EXPECT_EQ(shortened.size(), kMaxEntryNameLength - 1);
  const std::string stemPart = shortened.substr(0, shortened.size() - std::string("_1.htm").size());
  // Without the two bytes of "xy", whole characters leave an even count.
  EXPECT_EQ((stemPart.size() - 2) % 2, 0u) << "ends inside a character";
}

// Local names may already look numbered, so the uniqueness of n alone does not prove that the
// finished names differ. Stems that already end in a number, and extensions that contain one, are
// the risky inputs.
TEST(MakeEntryName, NamesOfOneExportStayUniqueAcrossShortening) {
  // Stems built to collide once numbers are appended or stems are cut.
  const std::string long250(250, 'q');
  // The 250-byte stems sit near the limit: some fit with their number, while others are cut once
  // an extension is added.
  const std::string files[] = {
      "q_1.b_5", "q.b_5", "q", "q_1", "q_12", "q_1_2", "q.b c",
      long250 + ".b c", long250 + ".b", long250, long250 + "_1", long250 + ".x_1",
      "a." + std::string(280, 'z'), "a", "a_2",
  };
  std::set<std::string> names;
  uint32_t n = 0;
  // The number runs on across the rounds, so the 15 files give 45 names, and each file is tried
  // with numbers of one and of two digits or with two different ones of two digits.
  for (int round = 0; round < 3; ++round) {
    for (const std::string& file : files) {
      const std::string name = MakeEntryName("/store/" + file, ++n);
      EXPECT_LE(name.size(), kMaxEntryNameLength);
      // Even an empty stem leaves the underscore and one digit.
      EXPECT_GE(name.size(), 2u);
      EXPECT_TRUE(names.insert(name).second) << "duplicate " << name;
    }
  }
}

// An index held in memory, handed out in reads of at most 7 bytes so that
// fields that straddle reads are covered too.
class TextSource : public IndexSource {
 public:
  // Only a view is kept, so the bytes must outlive the source.
  explicit TextSource(std::string_view bytes) : rest_(bytes) {}
  // The end of the data shows as done being 0 while the call still returns true; false would mean
  // a failed read. A four-byte length can therefore arrive in two pieces, and the reader has to
  // ask again for the rest.
  bool Read(char* buffer, std::size_t size, std::size_t& done) override {
    done = std::min({size, rest_.size(), std::size_t{7}});
    rest_.copy(buffer, done);
    rest_.remove_prefix(done);
    return true;
  }

 private:
  std::string_view rest_;
};

class IndexFileTest : public ::testing::Test {
 protected:
  std::string Path() { return profile.Folder() + "/index.dat"; }

  // Reads header and records back from the bytes.
  struct ReadBack {
    // These defaults show how far reading got: last stays Complete when no record was tried, so
    // check it together with the number of records.
    IndexHeader header = IndexHeader::Incompatible;
    uint32_t count = 0;
    std::vector<IndexRecord> records;
    RecordRead last = RecordRead::Complete;
  };
  // The same byte budget, left, is passed from the header to each record in turn. With maxRecords
  // 0 only the header is read.
  ReadBack Read(const std::string& bytes, uint32_t maxRecords = 100) {
    TextSource source(bytes);
    uint64_t left = bytes.size();
    ReadBack result;
    result.header = ReadIndexHeader(source, left, result.count);
    if (result.header != IndexHeader::Compatible) return result;
    for (uint32_t k = 0; k < result.count && k < maxRecords; ++k) {
      IndexRecord record;
      result.last = ReadIndexRecord(source, left, record);
      // After a bad record the position in the source is no longer known to be the start of
      // another one, so reading ends here.
      if (result.last != RecordRead::Complete) break;
      result.records.push_back(record);
    }
    return result;
  }

  TestProfile profile;
};

// The bytes within each time are all different, so a wrong byte order or swapped times would show
// up in the layout test.
IndexRecord SampleRecord() {
  return IndexRecord{"http://h/a.txt", "H: v\r\n", 0x00100001,
                     FromTicks(0x0102030405060708ULL), FromTicks(0x1112131415161718ULL),
                     "a_1.txt"};
}

TEST_F(IndexFileTest, BytesFollowTheLayout) {
  {
    // The inner block closes the file before its bytes are read back.
    platform::File file(Path(), platform::FileMode::CreateAlways);
    ASSERT_TRUE(WriteIndexHeader(file));
    ASSERT_TRUE(WriteIndexRecord(file, SampleRecord()));
    // The count is filled in last, at its place in the header, once the number of records is
    // known.
    ASSERT_TRUE(PatchRecordCount(file, 1));
  }
  // Numbers are stored low byte first. The URL length 0x0f is 15: 14 characters and the closing
  // zero, which is stored too. The headers (6) and the name (7) carry no zero. Lengths are passed
  // to std::string because the zeros would otherwise end the text, and the last literal is split
  // so that "\x00a" is not read as one escape.
  const std::string expected = std::string("v003\x01\x00\x00\x00", 8) +
                               std::string("\x0f\x00\x00\x00http://h/a.txt\x00", 19) +
                               std::string("\x06\x00\x00\x00H: v\r\n", 10) +
                               std::string("\x01\x00\x10\x00", 4) +
                               std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                               std::string("\x18\x17\x16\x15\x14\x13\x12\x11", 8) +
                               std::string("\x07\x00\x00\x00" "a_1.txt", 11);
  EXPECT_EQ(ReadFileBytes(Path()), expected);
}

TEST_F(IndexFileTest, RecordsReadBackAsWritten) {
  IndexRecord noHeaders = SampleRecord();
  noHeaders.headers.clear();
  IndexRecord longHeaders = SampleRecord();
  // 70002 bytes do not fit a 16-bit length, and the zero inside shows that headers end by their
  // length and not at a zero.
  longHeaders.headers = std::string(70000, 'h') + std::string("\0z", 2);
  // 7 + 9992 characters and the zero make 10000, the longest URL accepted; 10001 is damage.
  longHeaders.url = std::string("Cookie:") + std::string(9992, 'c');  // 10000 with its zero
  const std::string bytes = std::string("v003\x03\x00\x00\x00", 8) +
                            EncodeIndexRecord(SampleRecord()) + EncodeIndexRecord(noHeaders) +
                            EncodeIndexRecord(longHeaders);
  const ReadBack back = Read(bytes);
  ASSERT_EQ(back.header, IndexHeader::Compatible);
  ASSERT_EQ(back.records.size(), 3u);
  EXPECT_EQ(back.records[0], SampleRecord());
  EXPECT_EQ(back.records[1], noHeaders);
  EXPECT_EQ(back.records[1].headers.c_str()[0], '\0');
  EXPECT_EQ(back.records[2], longHeaders);
}

TEST_F(IndexFileTest, HeaderTagAndCount) {
  struct Case {
    std::string bytes;
    IndexHeader header;
    uint32_t count;
  };
  const Case cases[] = {
      {std::string("v003\x02\x00\x00\x00", 8), IndexHeader::Compatible, 2},
      {std::string("v003\x00\x00\x00\x00", 8), IndexHeader::Compatible, 0},
      {"v003\x05\x00", IndexHeader::Compatible, 0},  // count cut short counts as 0
      {"v003", IndexHeader::Compatible, 0},
      {std::string("V003\x01\x00\x00\x00", 8), IndexHeader::Incompatible, 0},
      {std::string("v004\x01\x00\x00\x00", 8), IndexHeader::Incompatible, 0},
      {std::string("v002\x01\x00\x00\x00", 8), IndexHeader::Incompatible, 0},
      {"v00", IndexHeader::Incompatible, 0},
      {"", IndexHeader::Incompatible, 0},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff"), IndexHeader::Incompatible, 0},
  };
  for (const Case& c : cases) {
    // No records follow these headers, so record reading is turned off and only the tag and count
    // are judged.
    const ReadBack back = Read(c.bytes, 0);
    EXPECT_EQ(back.header, c.header) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(back.count, c.count) << ::testing::PrintToString(c.bytes);
  }
}

TEST_F(IndexFileTest, ACutRecordIsNeverComplete) {
  const std::string full = std::string("v003\x01\x00\x00\x00", 8) + EncodeIndexRecord(SampleRecord());
  // Eight bytes are the bare header, whose count promises a record that has not even begun; that
  // is a cut as well. The loop then ends one byte short of the full record.
  for (std::size_t length = 8; length < full.size(); ++length) {
    const ReadBack back = Read(full.substr(0, length));
    EXPECT_TRUE(back.records.empty()) << length;
    EXPECT_EQ(back.last, RecordRead::Cut) << length;
  }
  // The uncut bytes do give a record, so the cut alone causes the results above.
  EXPECT_EQ(Read(full).records.size(), 1u);
}

// Low byte first, as in the index: 10001 is 0x2711 and gives 11 27 00 00.
std::string U32(uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
  return out;
}

// A length over its limit is Damaged; a length within its limit but longer than the remaining
// bytes is Cut.
TEST_F(IndexFileTest, LengthsBeyondTheLimitsAreDamage) {
  const std::string header = std::string("v003\x01\x00\x00\x00", 8);
  // Nine bytes: eight characters and the literal's own closing zero.
  const std::string url = U32(9) + std::string("http://h", 9);
  const std::string middle = U32(1) + U32(0) + U32(0) + U32(0) + U32(0);  // type, two times
  struct Case {
    const char* what;
    std::string record;
    RecordRead expected;
  };
  // The limit is checked before the bytes that are left: 0xFFFFFFFF with nothing behind it is
  // Damaged, not Cut. A header size of 30 with 29 bytes present is Cut.
  const Case cases[] = {
      {"UrlLength 0", U32(0) + U32(0), RecordRead::Damaged},
      {"UrlLength 10001", U32(10001) + std::string(10001, 'u'), RecordRead::Damaged},
      {"UrlLength 4 GiB - 1", U32(0xFFFFFFFF), RecordRead::Damaged},
      {"NameLength 260", url + U32(0) + middle + U32(260) + std::string(260, 'n'),
       RecordRead::Damaged},
      {"HeaderSize beyond the file", url + U32(4000) + std::string(100, 'h'), RecordRead::Cut},
      {"HeaderSize above 1 MiB, whatever the file holds",
       url + U32(kMaxHeaderSize + 1) + std::string(100, 'h'), RecordRead::Damaged},
      {"HeaderSize one past the file", url + U32(30) + std::string(29, 'h'), RecordRead::Cut},
      {"NameLength beyond the file", url + U32(0) + middle + U32(200) + "abc", RecordRead::Cut},
      {"NameLength 0 is complete but names nothing", url + U32(0) + middle + U32(0),
       RecordRead::Complete},
  };
  for (const Case& c : cases) {
    const ReadBack back = Read(header + c.record);
    EXPECT_EQ(back.last, c.expected) << c.what;
  }
}

TEST_F(IndexFileTest, AUrlEndsAtItsFirstZeroByte) {
  const std::string record = U32(12) + std::string("http://a\0bc\0", 12) + U32(0) + U32(1) +
                             U32(0) + U32(0) + U32(0) + U32(0) + U32(2) + "_1";
  const ReadBack back = Read(std::string("v003\x01\x00\x00\x00", 8) + record);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].url, "http://a");
  EXPECT_EQ(back.records[0].entryName, "_1");
}

}  // namespace
}  // namespace tavrolunde::transfer
