// Helpers of the archive tests: a temporary folder, whole-file reads and writes,
// archives made through the layer, a reader of the raw ZIP records so that
// tests can check and damage bytes, and a runner for the external tools.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrolunde::archive::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);

struct NamedBytes {
  std::string name;
  std::string bytes;
};

// Writes an archive of in-memory entries through the layer; fails the test
// when a step fails.
void WriteArchive(const std::string& path, const std::vector<NamedBytes>& entries);

// Bytes that deflate well and bytes that do not.
std::string TextBytes(std::size_t size);
std::string NoiseBytes(std::size_t size, uint32_t seed = 1);

uint16_t Get16(std::string_view bytes, std::size_t at);
uint32_t Get32(std::string_view bytes, std::size_t at);
void Put16(std::string& bytes, std::size_t at, uint16_t value);
void Put32(std::string& bytes, std::size_t at, uint32_t value);

// One entry as its central record and its local header describe it.
struct RawEntry {
  std::size_t centralOffset = 0;  // of the central record in the file
  std::size_t localOffset = 0;    // of the local header
  uint16_t versionMadeBy = 0;
  uint16_t centralFlags = 0, localFlags = 0;
  uint16_t centralMethod = 0, localMethod = 0;
  uint32_t centralCrc = 0, localCrc = 0;
  uint32_t centralCompressed = 0, localCompressed = 0;
  uint32_t centralUncompressed = 0, localUncompressed = 0;
  std::string centralName, localName;
  uint16_t localExtraLength = 0;
  std::size_t dataOffset = 0;  // first byte of the entry's data
};

struct RawArchive {
  std::size_t endRecordOffset = 0;
  uint16_t entryCount = 0;
  uint32_t centralSize = 0, centralOffset = 0;
  std::vector<RawEntry> entries;
};

// Parses an archive without a comment or ZIP64 records; fails the test when the
// bytes are not such an archive.
RawArchive ParseRawArchive(std::string_view bytes);

}  // namespace tavrolunde::archive::testing
