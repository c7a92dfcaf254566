// Result texts are shown to users unchanged, so every code's exact text is
// pinned, spelling quirks ("Culdn't") included, as is the copy rule: at most
// capacity - 1 characters and a NUL, with the full length returned.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/zip_archive.h"

namespace tavrolunde::archive {
namespace {

// One row of the table: a raw result code and the text it must give. The codes are written as
// numbers, not as ZR_ names, so a changed constant cannot slip through along with its text.
struct CodeText {
  ZipResult code;
  const char* text;
};

class ZipResultTextTable : public ::testing::TestWithParam<CodeText> {};

// Runs once for each row below and checks both forms of ZipResultText: the one that copies into a
// caller's buffer and returns a length, and the one that takes just the code.
TEST_P(ZipResultTextTable, GivesTheExactTextAndItsLength) {
  const CodeText& expected = GetParam();
  char buffer[100];
  // Filling with 'x' makes a forgotten terminator visible: the comparison below would then read on
  // into the x's instead of ending where the text ends.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(ZipResultText(expected.code, buffer, sizeof buffer), std::strlen(expected.text));
  EXPECT_STREQ(buffer, expected.text);
  EXPECT_EQ(ZipResultText(expected.code), expected.text);
}

// The codes fall into groups by magnitude, and the text prefix follows them: none below 0x10000,
// "Caller:" or "Zip-bug:" above. A new code needs a row here, and its number must not be one of
// those expected to be unknown.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, ZipResultTextTable,
    ::testing::Values(
        CodeText{0x0, "Success"}, CodeText{0x100, "Culdn't duplicate handle"},
        CodeText{0x200, "Couldn't create/open file"}, CodeText{0x300, "Failed to allocate memory"},
        CodeText{0x400, "Error writing to file"}, CodeText{0x500, "File not found in the zipfile"},
        CodeText{0x600, "Still more data to unzip"},
        CodeText{0x700, "Zipfile is corrupt or not a zipfile"}, CodeText{0x800, "Error reading file"},
        CodeText{0x10000, "Caller: faulty arguments"},
        CodeText{0x20000, "Caller: can only get memory of a memory zipfile"},
        CodeText{0x30000, "Caller: not enough space allocated for memory zipfile"},
        CodeText{0x40000, "Caller: there was a previous error"},
        CodeText{0x50000, "Caller: additions to the zip have already been ended"},
        CodeText{0x60000, "Zip-bug: the anticipated size turned out wrong"},
        CodeText{0x70000, "Caller: the file had already been partially unzipped"},
        CodeText{0x80000, "Caller: mixing creation and opening of zip"},
        CodeText{0x1000000, "Zip-bug: internal initialisation not completed"},
        CodeText{0x2000000, "Zip-bug: trying to seek the unseekable"},
        CodeText{0x4000000, "Zip-bug: tried to change mind, but not allowed"},
        CodeText{0x5000000, "Zip-bug: an internal error during flation"},
        // Codes outside the table, including neighbours of real ones.
        CodeText{0x900, "unknown zip result code"}, CodeText{0x1, "unknown zip result code"},
        CodeText{0x3000000, "unknown zip result code"}, CodeText{0xFFFFFFFF, "unknown zip result code"}));

// The text of ZR_MORE has 24 characters. With a capacity of 10 it is cut to 9, "Still mor", and
// the NUL takes index 9, so index 10 must keep its 'x'. The returned 24 tells a caller that the
// text was cut.
TEST(ZipResultText, ShortBufferGetsTheTruncatedTextAndTheFullLength) {
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(ZipResultText(ZR_MORE, buffer, 10), 24u);
  EXPECT_STREQ(buffer, "Still mor");
  EXPECT_EQ(buffer[10], 'x') << "nothing written past the capacity";

  // A capacity of 1 has room for the NUL alone, which replaces the 'S' left by the call before.
  EXPECT_EQ(ZipResultText(ZR_MORE, buffer, 1), 24u);
  EXPECT_STREQ(buffer, "");
}

// A null buffer with a nonzero capacity is a way to ask for the length. A capacity of 0 must leave
// the buffer untouched, without even a NUL, so the old "abc" survives.
TEST(ZipResultText, NoBufferOrNoCapacityWritesNothing) {
  EXPECT_EQ(ZipResultText(ZR_MORE, nullptr, 100), 24u);
  char buffer[4] = {'a', 'b', 'c', '\0'};
  EXPECT_EQ(ZipResultText(ZR_MORE, buffer, 0), 24u);
  EXPECT_STREQ(buffer, "abc");
}

// The returned length does not count the NUL: 24 characters need 25 bytes. A buffer of 24 keeps 23
// characters, so a return value equal to the capacity already means truncation.
TEST(ZipResultText, BufferOfExactlyTheLengthLosesTheLastCharacterToTheNul) {
  char buffer[24];
  EXPECT_EQ(ZipResultText(ZR_MORE, buffer, sizeof buffer), 24u);
  EXPECT_STREQ(buffer, "Still more data to unzi");
}

}  // namespace
}  // namespace tavrolunde::archive
