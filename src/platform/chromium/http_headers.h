// The response headers between the two forms they take: the HTTP cache keeps
// a NUL-separated block (status line NUL, "Name: value" NUL ..., final NUL);
// the cache archive's records keep the text WinINet keeps (lines ending in
// CRLF, then an empty line). The archive also carries an entry's exact cache
// key as one extra header line, which every cache keeps verbatim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filetime.h"

namespace tavrolunde::platform::chromium {

inline constexpr std::string_view kCacheKeyHeader = "X-Tavrolunde-Cache-Key";
// How long an imported entry stays fresh at least, counted from the import:
// the browser serves only fresh entries without the network, and entries are
// imported to be used, often offline.
inline constexpr int64_t kImportedLifetimeSeconds = 30 * 24 * 3600;

// The archive's header text of a stored block, with the key line before the
// empty line when `key` is not empty.
std::string HeaderTextOfBlock(std::string_view block, std::string_view key);

// The value of the first header `name` (ASCII case ignored) in a block, or
// in a text with `separator` '\n', whitespace around it removed.
std::optional<std::string> FindHeader(std::string_view headers, std::string_view name,
                                      char separator = '\0');

// Microseconds since 1601-01-01 UTC of an HTTP date (IMF-fixdate, RFC 850 or
// asctime form); nothing when it is none.
std::optional<int64_t> ParseHttpDate(std::string_view text);

struct EntryTimes {
  FileTime lastModified;
  FileTime expires;
};

// Last-Modified, else the response time; the end of the freshness lifetime
// (max-age from the response time, else Expires), else 0.
EntryTimes TimesOfBlock(std::string_view block, int64_t responseTime);

// IMF-fixdate of microseconds since 1601-01-01 UTC.
std::string FormatHttpDate(int64_t time);

// The record's times as an import knows them, microseconds since 1601.
struct ImportTimes {
  int64_t now = 0;
  std::optional<int64_t> expires;
  std::optional<int64_t> lastModified;
};

// The block an imported entry is stored with: the record's header text with
// the status line made sure, headers the browser never stores and the
// freshness headers (Date and Age too, so that the entry's age starts at the
// import) removed; then Content-Length of the body, Last-Modified of the
// record where the text has none, and a max-age that keeps the entry fresh
// for its remaining lifetime, and at least kImportedLifetimeSeconds.
std::string BlockForImport(std::string_view text, uint64_t bodySize, const ImportTimes& times);

}  // namespace tavrolunde::platform::chromium
