// Helpers of the archive tests; the raw reader follows the ZIP record layout
// field by field so that the tests see exactly what the layer wrote.
#include "zip_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "archive/zip_archive.h"

namespace tavrolunde::archive::testing {

// Draws random names until one is new. create_directory returns false when the folder already
// exists, which leads to another try, and throws on other errors, so the loop does not spin on an
// unwritable temporary folder.
TempFolder::TempFolder() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    std::ostringstream name;
    name << "tav_archive_" << std::hex << random() << random();
    const auto candidate = base / name.str();
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

// The overload with an error code is used because an exception leaving a destructor would end the
// program; a failed removal is ignored.
TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

// Binary mode keeps CR LF pairs and other bytes unchanged. A file that cannot be opened gives an
// empty string, not a test failure.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ASSERT_TRUE returns from this helper alone, so a calling test goes on after a failed write,
// although it is marked as failed.
void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Entry contents must not be empty, because AddEntry answers ZR_ARGS to a memory block of length
// 0. As the assertions leave just this function, a caller continues even when no archive was
// finished. The handle is moved into CloseArchive, whose result is checked too.
void WriteArchive(const std::string& path, const std::vector<NamedBytes>& entries) {
  Archive archive = CreateArchive(path, 0, KindFile);
  ASSERT_TRUE(archive) << path;
  for (const NamedBytes& entry : entries) {
    ASSERT_EQ(AddEntry(archive.get(), entry.name, entry.bytes.data(), entry.bytes.size(), KindMemory), ZR_OK)
        << entry.name;
  }
  ASSERT_EQ(CloseArchive(std::move(archive)), ZR_OK);
}

// Repeats a line of 53 bytes until the size is reached, then cuts the surplus: 5000 bytes take 95
// lines, 5035 bytes, less the last 35.
std::string TextBytes(std::size_t size) {
  static constexpr std::string_view kLine = "<p>The quick brown fox jumps over the lazy dog.</p>\r\n";
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; text.size() < size; ++i) text += kLine;
  text.resize(size);
  return text;
}

// The standard fixes the output of mt19937, so the same size and seed give the same bytes on any
// platform and failures can be repeated.
std::string NoiseBytes(std::size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Little-endian: the bytes 50 4B give 0x4B50. The casts to unsigned char keep bytes from 0x80 up
// from being sign-extended over the other half, and at() throws when the position is outside the
// data.
uint16_t Get16(std::string_view bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                               static_cast<unsigned char>(bytes.at(at + 1)) << 8);
}

// The upper half is widened to unsigned before the shift, so a set top bit does not land in the
// sign bit of an int.
uint32_t Get32(std::string_view bytes, std::size_t at) {
  return Get16(bytes, at) | static_cast<uint32_t>(Get16(bytes, at + 2)) << 16;
}

// Overwrites in place and never grows the string; a position past the end throws.
void Put16(std::string& bytes, std::size_t at, uint16_t value) {
  bytes.at(at) = static_cast<char>(value & 0xFF);
  bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, std::size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

RawArchive ParseRawArchive(std::string_view bytes) {
  RawArchive archive;
  // The size is tested first because the subtraction would wrap around for fewer than 22 bytes.
  // The end record must be the last 22 bytes exactly, so a trailing archive comment is rejected
  // here.
  if (bytes.size() < 22 || Get32(bytes, bytes.size() - 22) != 0x06054b50) {
    ADD_FAILURE() << "no end record at the end of " << bytes.size() << " bytes";
    return archive;
  }
  const std::size_t end = bytes.size() - 22;
  archive.endRecordOffset = end;
  archive.entryCount = Get16(bytes, end + 10);
  archive.centralSize = Get32(bytes, end + 12);
  archive.centralOffset = Get32(bytes, end + 16);
  std::size_t at = archive.centralOffset;
  for (int i = 0; i < archive.entryCount; ++i) {
    RawEntry entry;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. A
    // wrong signature is reported and the parsing carries on with the same offsets.
    EXPECT_EQ(Get32(bytes, at), 0x02014b50u) << "central record " << i;
    entry.centralOffset = at;
    entry.versionMadeBy = Get16(bytes, at + 4);
    entry.centralFlags = Get16(bytes, at + 8);
    entry.centralMethod = Get16(bytes, at + 10);
    entry.centralCrc = Get32(bytes, at + 16);
    entry.centralCompressed = Get32(bytes, at + 20);
    entry.centralUncompressed = Get32(bytes, at + 24);
    const uint16_t nameLength = Get16(bytes, at + 28);
    const uint16_t extraLength = Get16(bytes, at + 30);
    const uint16_t commentLength = Get16(bytes, at + 32);
    entry.localOffset = Get32(bytes, at + 42);
    entry.centralName = std::string(bytes.substr(at + 46, nameLength));
    // A central record is 46 fixed bytes followed by name, extra field and comment; all three
    // lengths are needed to reach the next record.
    at += 46 + nameLength + extraLength + commentLength;

    // The local header is read with its own name and extra lengths, as these may differ from the
    // central ones. With the header at 0, a name of 4 bytes and no extra field, the data begin at
    // 0 + 30 + 4 = 34.
    const std::size_t local = entry.localOffset;
    EXPECT_EQ(Get32(bytes, local), 0x04034b50u) << "local header " << i;
    entry.localFlags = Get16(bytes, local + 6);
    entry.localMethod = Get16(bytes, local + 8);
    entry.localCrc = Get32(bytes, local + 14);
    entry.localCompressed = Get32(bytes, local + 18);
    entry.localUncompressed = Get32(bytes, local + 22);
    const uint16_t localNameLength = Get16(bytes, local + 26);
    entry.localExtraLength = Get16(bytes, local + 28);
    entry.localName = std::string(bytes.substr(local + 30, localNameLength));
    entry.dataOffset = local + 30 + localNameLength + entry.localExtraLength;
    archive.entries.push_back(entry);
  }
  return archive;
}

}  // namespace tavrolunde::archive::testing
