// Completing the end of an archive of many entries: ZIP64 end record, locator,
// then the classic end record again, as APPNOTE 4.3.14 to 4.3.16 lay them out.
// The archive's central directory stays where minizip wrote it.
#include "archive/zip64_end_records.h"

#include <algorithm>
#include <vector>

#include "platform/file.h"

namespace tavrolunde::archive {
namespace {

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint16_t kZip64Version = 45;

uint64_t Get(const unsigned char* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void Put(std::vector<unsigned char>& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

bool AddZip64EndRecords(const std::string& path, uint64_t entryCount) {
  const int64_t fileSize = platform::FileSize(path);
  if (fileSize < static_cast<int64_t>(kEndRecordSize)) return false;
  const auto size = static_cast<uint64_t>(fileSize);
  std::vector<unsigned char> tail(std::min<uint64_t>(size, kEndRecordSize + kLocatorSize));
  {
    platform::File reader(path, platform::FileMode::ReadExisting);
    std::size_t got = 0;
    if (!reader.Seek(size - tail.size()) || !reader.Read(tail.data(), tail.size(), got) || got != tail.size()) {
      return false;
    }
  }
  const unsigned char* end = tail.data() + tail.size() - kEndRecordSize;
  if (Get(end, 4) != kEndRecordSignature) return false;
  if (tail.size() == kEndRecordSize + kLocatorSize && Get(tail.data(), 4) == kLocatorSignature) return true;

  const uint64_t centralSize = Get(end + 12, 4);
  const uint64_t centralOffset = Get(end + 16, 4);
  const uint64_t zip64EndOffset = size - kEndRecordSize;
  std::vector<unsigned char> records;
  Put(records, kZip64EndRecordSignature, 4);
  Put(records, kZip64EndRecordSize - 12, 8);  // the record's size after this field
  Put(records, kZip64Version, 2);             // made by
  Put(records, kZip64Version, 2);             // needed to extract
  Put(records, 0, 4);                         // this disk
  Put(records, 0, 4);                         // disk of the central directory
  Put(records, entryCount, 8);                // entries on this disk
  Put(records, entryCount, 8);                // entries in all
  Put(records, centralSize, 8);
  Put(records, centralOffset, 8);
  Put(records, kLocatorSignature, 4);
  Put(records, 0, 4);  // disk of the ZIP64 end record
  Put(records, zip64EndOffset, 8);
  Put(records, 1, 4);  // disks in all
  records.insert(records.end(), end, end + kEndRecordSize);
  // The classic record now defers its counts to the ZIP64 record.
  for (std::size_t at : {records.size() - kEndRecordSize + 8, records.size() - kEndRecordSize + 10}) {
    records[at] = records[at + 1] = 0xFF;
  }
  platform::File writer(path, platform::FileMode::WriteExisting);
  return writer.Seek(zip64EndOffset) && writer.Write(records.data(), records.size()) && writer.Close();
}

}  // namespace tavrolunde::archive
