// Times as the Windows services keep them: 100-ns ticks since 1601-01-01 UTC,
// split into two 32-bit halves. Archives carry them unchanged between builds.
#pragma once

#include <cstdint>

namespace tavrolunde {

struct FileTime {
  uint32_t low = 0;
  uint32_t high = 0;

  friend bool operator==(const FileTime&, const FileTime&) = default;
};

constexpr uint64_t ToTicks(FileTime time) {
  return (uint64_t{time.high} << 32) | time.low;
}

constexpr FileTime FromTicks(uint64_t ticks) {
  return FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// -1, 0 or 1, comparing the two times as unsigned 64-bit tick counts.
constexpr int CompareFileTime(FileTime a, FileTime b) {
  const uint64_t x = ToTicks(a), y = ToTicks(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Ticks between 1601-01-01 and the Unix epoch.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000ULL;

}  // namespace tavrolunde
