// Entry times of the cache archive: MS-DOS date and time in local time, as every
// ZIP reader expects, plus an extended-timestamp extra field holding the UTC
// modification time, so that times survive a move between time zones.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/filetime.h"

namespace tavrolunde::archive {

FileTime FileTimeNow();
// The last-write time of a file; nullopt when the file system cannot tell.
std::optional<FileTime> FileLastWriteTime(const std::string& path);

// DOS date in the high 16 bits, time in the low 16 bits; times before 1980 are
// clamped to its first day, times after 2107 to its last.
uint32_t DosDateTimeOf(FileTime time);
FileTime FileTimeOfDosDateTime(uint32_t dosDateTime);

// The extra-field block (id 0x5455) carrying the modification time, or no bytes
// when the time does not fit its 32-bit seconds.
std::vector<unsigned char> ExtendedTimestampField(FileTime modified);
// The modification time of an extended-timestamp block in `extraField`, if any.
std::optional<FileTime> FindExtendedTimestamp(std::span<const unsigned char> extraField);

}  // namespace tavrolunde::archive
