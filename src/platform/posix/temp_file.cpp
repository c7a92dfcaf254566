// Temporary files in the Windows pattern on Linux: "<3 prefix chars><4 hex
// digits>.tmp". The number starts from the clock and steps on, process-wide,
// past taken names; an exclusive create makes the name ours even against
// other processes.
#include "platform/temp_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/file.h"
#include "platform/last_error.h"

namespace tavrolunde::platform {

namespace {

constexpr std::size_t kPrefixLength = 3;
constexpr uint32_t kNumbers = 0x10000;

std::atomic<uint32_t>& NextNumber() {
  static std::atomic<uint32_t> next{static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1))};
  return next;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string TempName(const std::string& folder, std::string_view prefix, uint32_t number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(number & 0xFFFF));
  return folder + std::string(prefix.substr(0, kPrefixLength)) + digits + ".tmp";
}

}  // namespace

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return WithSeparator(dir && *dir ? dir : "/tmp");
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix) {
  const std::string base = WithSeparator(folder);
  for (uint32_t tries = 0; tries < kNumbers; ++tries) {
    const uint32_t number = NextNumber().fetch_add(1) & 0xFFFF;
    if (number == 0) continue;  // 0 asks the Windows service to choose; never a name
    std::string path = TempName(base, prefix, number);
    if (CreateNewFile(path)) return path;
    if (LastError() != ErrorFileExists()) return {};
  }
  SetLastError(ErrorFileExists());
  return {};
}

}  // namespace tavrolunde::platform
