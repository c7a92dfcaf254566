// Entry times: conversions between FILETIME ticks, DOS local date and time, and
// the extended-timestamp extra field. The C library's local-time calls share one
// static buffer, so every use here goes through one lock.
#include "archive/entry_time.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/file.h"

namespace tavrolunde::archive {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
// FILETIME counts in steps of 100 ns, so one second is ten million of them.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr uint16_t kExtendedTimestampId = 0x5455;

// A function-local static is built on the first call, and that construction is itself thread-safe,
// so the lock is ready however early the first conversion runs.
std::mutex& LocalTimeLock() {
  static std::mutex lock;
  return lock;
}

// Times before 1970 give a negative tick count. Its cast to unsigned wraps, and adding the epoch
// offset wraps back, so the sum is still right.
FileTime FileTimeOfSystemTime(std::chrono::system_clock::time_point when) {
  const auto ticks = std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count();
  return FromTicks(kUnixEpochTicks + static_cast<uint64_t>(ticks));
}

// Rounds down, not toward zero, so a moment just before 1970 belongs to the second it lies in: -1
// tick gives -1, and -10,000,001 ticks give -2. Plain division would turn -1 tick into 0.
int64_t UnixSecondsOf(FileTime time) {
  const auto ticks = static_cast<int64_t>(ToTicks(time) - kUnixEpochTicks);
  return ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
}

FileTime FileTimeOfUnixSeconds(int64_t seconds) {
  return FromTicks(kUnixEpochTicks + static_cast<uint64_t>(seconds * kTicksPerSecond));
}

}  // namespace

FileTime FileTimeNow() {
  return FileTimeOfSystemTime(std::chrono::system_clock::now());
}

std::optional<FileTime> FileLastWriteTime(const std::string& path) {
  std::error_code error;
  // The overload taking an error code reports failure without throwing, which lets a missing file
  // become nullopt.
  const auto written = std::filesystem::last_write_time(platform::FileSystemPath(path), error);
  if (error) return std::nullopt;
  // The file clock may count from another epoch than the system clock, so its value is converted
  // before ticks are taken from it.
  return FileTimeOfSystemTime(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(written)));
}

uint32_t DosDateTimeOf(FileTime time) {
  const std::time_t seconds = static_cast<std::time_t>(UnixSecondsOf(time));
  std::tm local{};
  {
    std::lock_guard guard(LocalTimeLock());
    const std::tm* shared = std::localtime(&seconds);
    if (shared == nullptr) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00
    // Copied while the lock is held, because the next local-time call overwrites the shared
    // buffer.
    local = *shared;
  }
  const int year = local.tm_year + 1900;
  if (year < 1980) return (1u << 5 | 1u) << 16;
  // The last moment the format can hold, 2107-12-31 23:59:58; years have seven bits counted from
  // 1980.
  if (year > 2107) return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  // For 2024-03-15 this is 44 << 9 | 3 << 5 | 15 = 0x586F. tm_mon counts from 0 but DOS months
  // from 1.
  const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  // Seconds are halved to fit five bits, so odd ones are lost: 13:45:31 packs as 0x6DAF and reads
  // back as 13:45:30.
  const uint32_t clock = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | clock;
}

FileTime FileTimeOfDosDateTime(uint32_t dosDateTime) {
  const uint32_t date = dosDateTime >> 16, clock = dosDateTime & 0xFFFF;
  std::tm local{};
  local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  // A month field of 0 becomes -1 here, which mktime normalizes into the previous year instead of
  // rejecting.
  local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>((clock >> 11) & 0x1F);
  local.tm_min = static_cast<int>((clock >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(clock & 0x1F) * 2;
  // DOS times don't say whether daylight saving applied; -1 makes mktime work it out from the
  // date.
  local.tm_isdst = -1;
  std::time_t seconds;
  {
    std::lock_guard guard(LocalTimeLock());
    seconds = std::mktime(&local);
  }
  // The fields can't reach back to 1969, so -1 here means failure and not a real time.
  if (seconds == static_cast<std::time_t>(-1)) return FileTime{};
  return FileTimeOfUnixSeconds(seconds);
}

std::vector<unsigned char> ExtendedTimestampField(FileTime modified) {
  const int64_t seconds = UnixSecondsOf(modified);
  // The upper bound keeps the value non-negative for readers that take the field as signed, as
  // FindExtendedTimestamp does.
  if (seconds < 0 || seconds > INT32_MAX) return {};
  const auto s = static_cast<uint32_t>(seconds);
  return {0x55, 0x54, 5, 0, 1,  // id, data size, flags: modification time present
          static_cast<unsigned char>(s), static_cast<unsigned char>(s >> 8),
          static_cast<unsigned char>(s >> 16), static_cast<unsigned char>(s >> 24)};
}

std::optional<FileTime> FindExtendedTimestamp(std::span<const unsigned char> extraField) {
  std::size_t pos = 0;
  // Each block is a 4-byte header and its data; fewer than 4 bytes left can't hold another block.
  while (pos + 4 <= extraField.size()) {
    const uint16_t id = static_cast<uint16_t>(extraField[pos] | extraField[pos + 1] << 8);
    const std::size_t size = extraField[pos + 2] | extraField[pos + 3] << 8;
    const std::size_t data = pos + 4;
    // A block claiming more data than remains ends the search, since nothing after it can be
    // located.
    if (data + size > extraField.size()) break;
    // The modification time comes first after the flags byte, and only if bit 0 is set; five bytes
    // cover both.
    if (id == kExtendedTimestampId && size >= 5 && (extraField[data] & 1) != 0) {
      // The top byte is widened to unsigned first, so shifting it by 24 can't run into an int's
      // sign bit.
      const uint32_t raw = extraField[data + 1] | extraField[data + 2] << 8 |
                           extraField[data + 3] << 16 | uint32_t{extraField[data + 4]} << 24;
      // Read as signed, so 0xFFFFFFFF is one second before 1970, not a date in 2106.
      return FileTimeOfUnixSeconds(static_cast<int32_t>(raw));
    }
    pos = data + size;
  }
  return std::nullopt;
}

}  // namespace tavrolunde::archive
