// The ZIP records that the reader takes from the file itself rather than from
// minizip: the end records (where the archive starts in the file), the ZIP64
// extra field of a central record, and the local header with its data
// descriptor. minizip ignores the sizes and offsets a central ZIP64 field
// carries, so every archive past 4 GiB would read as damaged through it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tavrolunde::archive {

// `size` bytes at file offset `offset`; false when they cannot all be read.
using ReadBytesAt = std::function<bool(uint64_t offset, void* target, std::size_t size)>;

inline constexpr uint32_t kSaturated32 = 0xFFFFFFFF;

// The little-endian integer of `size` bytes at `bytes`.
uint64_t LittleEndian(const unsigned char* bytes, int size);

// What the end records say, the ZIP64 ones where a locator points at them.
struct ArchiveEnd {
  uint64_t base = 0;  // bytes in front of the archive (a stub, or a test's hole)
  uint64_t entries = 0;
  uint64_t centralOffset = 0;  // as stored, before `base`
  uint64_t centralSize = 0;
  uint64_t recordEnd = 0;  // file offset just past the end record and its comment
  bool zip64 = false;
};

// The last end record of the file of `fileSize` bytes, as minizip finds it;
// nullopt when there is none.
std::optional<ArchiveEnd> FindArchiveEnd(const ReadBytesAt& read, uint64_t fileSize);

// The 32-bit fields of a central record that may defer to its ZIP64 field.
struct WideFields {
  uint64_t uncompressed = 0;
  uint64_t compressed = 0;
  uint64_t localOffset = 0;
};

// Replaces each field that holds 0xFFFFFFFF with its 64-bit value from the
// ZIP64 extra field (id 1) of `extra`, in the order the format gives them.
// False when a saturated field finds no value there: the record is damaged.
bool ApplyZip64Field(std::span<const unsigned char> extra, WideFields& fields);

// What a central record says that its local header must repeat.
struct ExpectedLocal {
  std::string name;
  uint32_t flags = 0;
  uint32_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t offset = 0;  // file offset of the local header
};

enum class LocalCheck {
  Sound,            // the header and any data descriptor agree with the record
  Damaged,          // unreadable, another signature, or a field disagrees
  ExtraUnreadable,  // agrees, but its extra field runs past the file
};

// Checks the local header at `expected.offset`, and the data descriptor
// behind the data when the header announces one: name, method, CRC-32 and
// both sizes must be the record's (zeros stand for "in the descriptor").
// `dataStart` gets the file offset of the first data byte.
LocalCheck CheckLocalHeader(const ReadBytesAt& read, const ExpectedLocal& expected, uint64_t& dataStart);

}  // namespace tavrolunde::archive
