// An independent reader and writer of cache archives: Python's zipfile module
// with the index file packed and unpacked by struct, field by field, so that
// the tests do not check the archive code against itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolunde::testing {

// Python runs beside the Linux build only; a test that needs it starts with
// TAVROLUNDE_NEEDS_PYTHON() and is skipped elsewhere.
bool PythonAvailable();
#define TAVROLUNDE_NEEDS_PYTHON() \
  if (!::tavrolunde::testing::PythonAvailable()) GTEST_SKIP() << "needs Python"

struct PyEntry {
  std::string name;  // as stored
  int method = -1;   // 0 stored, 8 deflated
  int flags = 0;
  uint64_t size = 0;
  std::string data;
};

struct PyRecord {
  std::string url;  // without its zero byte
  bool urlTerminated = false;
  std::string headers;
  uint32_t type = 0;
  uint64_t lastModified = 0;
  uint64_t expires = 0;
  std::string name;
};

struct PyArchive {
  bool readable = false;  // zipfile opened it and testzip() found every CRC right
  std::vector<PyEntry> entries;
  bool hasIndex = false;
  std::string indexBytes;
  std::string tag;
  uint32_t count = 0;
  std::vector<PyRecord> records;
  uint64_t bytesAfterRecords = 0;
};

PyArchive ReadArchiveWithPython(const std::string& zipPath);

// An archive for the importer, described line by line:
//   DATA <name> <hex bytes> stored|deflated    a data entry
//   REC <url hex> <headers hex> <type> <lastModified> <expires> <name>
//                                              a record (names as plain text)
//   TAG <text>          the index's tag instead of "v003"
//   COUNT <n>           the record count instead of the number of records
//   RAW <hex>           bytes appended to the index after the records
//   CUT <n>             the index cut to its first n bytes
//   INDEX <name>        the index entry's name instead of tavrolunde_index.dat
//   NOINDEX             no index entry
//   SIZE <k> <n>        entry k claims n bytes uncompressed (both headers)
//   CORRUPT <k>         one byte of entry k's compressed data changed
// "-" stands for an empty hex field. Fails the calling test on Python errors.
void WriteArchiveWithPython(const std::vector<std::string>& lines, const std::string& zipPath);

std::string Hex(const std::string& bytes);
std::string Unhex(const std::string& hex);

}  // namespace tavrolunde::testing
