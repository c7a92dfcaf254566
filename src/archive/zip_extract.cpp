// Extraction of entries. The import job reads every data entry with one call
// into a block of exactly the entry's size and takes "Still more data" as
// success, so the CRC-32 is checked in the call that completes the data: a
// damaged entry must fail there, not in a further call that never comes.
#include "archive/zip_extract.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file.h"

namespace tavrolunde::archive {
namespace {

constexpr std::size_t kCopyChunk = 1 << 16;

// Moves to entry `index` and opens its data; the record is filled on success.
bool OpenEntryData(ZipReader& reader, int index, CentralRecord& record) {
  return reader.SeekEntry(index) && reader.ReadRecord(record) && reader.OpenData(index, record);
}

// Ends any open entry and opens entry `index`'s data for reading.
ZipResult OpenForReading(ZipReader& reader, int index) {
  reader.CloseData();
  if (index < 0 || index >= reader.EntryCount()) return ZR_ARGS;
  CentralRecord record;
  if (!reader.SeekEntry(index) || !reader.ReadRecord(record)) return ZR_CORRUPT;
  if (!HasReadableData(record)) return ZR_FLATE;
  if (!reader.OpenData(index, record)) return ZR_CORRUPT;
  return ZR_OK;
}

// Removes what a failed extraction left, but only a plain file: the target
// could be a device or a link that must survive.
void RemovePartialFile(const char* path) {
  std::error_code error;
  const std::filesystem::path file = platform::FileSystemPath(path);
  if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::regular) {
    std::filesystem::remove(file, error);
  }
}

// Copies the open entry into `file`; true when every byte arrived intact.
bool CopyData(ZipReader& reader, platform::File& file) {
  std::vector<unsigned char> buffer(kCopyChunk);
  for (;;) {
    const int read = reader.ReadData(buffer.data(), buffer.size());
    if (read < 0) return false;
    if (read == 0) return reader.DataIntact();
    if (!file.Write(buffer.data(), static_cast<std::size_t>(read))) return false;
  }
}

// Reads the open entry to its end, dropping every block: ZR_OK when every
// byte arrived intact, ZR_CORRUPT when the data ended wrong (size, CRC-32),
// ZR_FLATE when they could not be read or inflated.
ZipResult ReadThrough(ZipReader& reader, uint64_t& delivered, bool& overran) {
  std::vector<unsigned char> buffer(kCopyChunk);
  for (;;) {
    const int read = reader.ReadData(buffer.data(), buffer.size());
    const OpenEntry& open = reader.Open();
    delivered = open.delivered;
    if (read < 0) return ZR_FLATE;
    if (read > 0) continue;
    if (reader.DataIntact()) return ZR_OK;
    overran = open.delivered == open.expectedSize && open.crc == open.expectedCrc;
    return ZR_CORRUPT;
  }
}

}  // namespace

ZipResult ExtractToMemory(ZipReader& reader, int index, void* target, std::size_t capacity) {
  if (target == nullptr) return ZR_ARGS;
  if (index < 0 || reader.Open().index != index) {
    if (const ZipResult opened = OpenForReading(reader, index); opened != ZR_OK) return opened;
  }

  auto* block = static_cast<unsigned char*>(target);
  std::size_t delivered = 0;
  bool ended = false;
  while (delivered < capacity) {
    const int read = reader.ReadData(block + delivered, capacity - delivered);
    if (read < 0) {
      reader.CloseData();
      return ZR_FLATE;
    }
    if (read == 0) {
      ended = true;
      break;
    }
    delivered += static_cast<std::size_t>(read);
  }

  const OpenEntry& open = reader.Open();
  const bool complete = ended || open.delivered == open.expectedSize;
  if (complete && !reader.DataIntact()) {
    reader.CloseData();
    return ZR_CORRUPT;
  }
  if (delivered > 0) return ZR_MORE;
  reader.CloseData();
  return ZR_OK;
}

ZipResult ExtractToFile(ZipReader& reader, int index, const char* path) {
  reader.CloseData();
  if (path == nullptr) return ZR_ARGS;
  if (index < 0 || index >= reader.EntryCount()) return ZR_ARGS;
  CentralRecord record;
  if (!OpenEntryData(reader, index, record)) return ZR_WRITE;

  platform::File file(path, platform::FileMode::CreateAlways);
  if (!file.IsOpen()) {
    reader.CloseData();
    return ZR_NOFILE;
  }
  bool copied = CopyData(reader, file);
  reader.CloseData();
  copied = file.Close() && copied;
  if (!copied) {
    RemovePartialFile(path);
    return ZR_WRITE;
  }
  // The entry keeps one time; it stands for the access time as well.
  platform::SetFileTimes(path, record.modified, record.modified);
  return ZR_OK;
}

ZipResult TestEntryData(ZipReader& reader, int index, uint64_t& delivered, bool& overran) {
  delivered = 0;
  overran = false;
  if (const ZipResult opened = OpenForReading(reader, index); opened != ZR_OK) return opened;
  const ZipResult result = ReadThrough(reader, delivered, overran);
  reader.CloseData();
  return result;
}

}  // namespace tavrolunde::archive
