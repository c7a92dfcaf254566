// The start-up count of the cache size. The total wraps at 32 bits like the
// size field it adds up, and the status line is formatted without the user's
// locale: its decimal separator is the one of the program's language ("0,30 MB"
// in German), which need not be the locale's.
#include "app/cache_size.h"

#include <array>
#include <charconv>

#include "feedback/job_feedback.h"
#include "platform/cache_walk.h"
#include "transfer/transferable.h"

namespace tavrolunde::app {

uint32_t CountCacheSize(Session& session) {
  uint32_t total = 0;
  platform::WalkCacheEntries(
      *session.cache,
      [&total](const platform::CacheEntryInfo& entry) {
        if (transfer::IsTransferable(entry)) total += entry.sizeLow;
      },
      [&session] { ShowLastErrorInfo(session); });
  return total;
}

std::string CacheSizeText(Session& session, uint32_t total) {
  constexpr double kBytesPerMegabyte = 1048576.0;
  // " = %.2f MB"; to_chars rounds exactly as printf does but ignores the locale.
  std::array<char, 64> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(),
                                    total / kBytesPerMegabyte, std::chars_format::fixed, 2);
  std::string number(digits.data(), result.ptr);
  constexpr std::string_view kSeparatorKey = "DecimalSeparator";
  const std::string separator = LookupText(session, kSeparatorKey);
  if (separator != kSeparatorKey && !separator.empty()) {
    if (const std::size_t point = number.find('.'); point != std::string::npos) {
      number.replace(point, 1, separator);
    }
  }
  return LookupText(session, "Cache size") + " = " + number + " MB";
}

}  // namespace tavrolunde::app
