// The ZIP64 end records for archives of 65535 entries or more. minizip counts
// entries in the 16-bit fields of the classic end record only and saturates them
// at 0xFFFF without writing the ZIP64 records that hold the real count, so
// readers would lose every entry past the 65535th, the index entry included.
#pragma once

#include <cstdint>
#include <string>

namespace tavrolunde::archive {

inline constexpr uint64_t kClassicEntryLimit = 0xFFFF;

// Inserts the ZIP64 end record and its locator before the classic end record
// at the end of the finished archive at `path`, with `entryCount` as the count.
// Does nothing when the archive already ends with them. False when the end
// record cannot be read or rewritten.
bool AddZip64EndRecords(const std::string& path, uint64_t entryCount);

}  // namespace tavrolunde::archive
