// The caches the benchmarks and demonstrations run on, each a fixed list of
// entries made from one seed: the same set always holds the same URLs, bytes,
// headers and times.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filetime.h"

namespace tavrolunde::bench {

struct GeneratedEntry {
  std::string url;
  std::string headers;
  std::string bytes;
  uint32_t entryType = 0;
  FileTime lastModified;
  FileTime expires;
};

// "sample": four invented sites, a few dozen titled pages with their
//   style sheets, scripts, pictures and cookies (well under 1 MB).
// "quick": 2,000 entries (about 40 MB) mixed as "default".
// "default": about 20,000 entries, 400 MB: pages, scripts, style sheets,
//   pictures, cookies and a few large media files.
// "pages": 100,000 small titled pages.
struct CacheSet;
const CacheSet* FindCacheSet(std::string_view name);
std::string_view CacheSetNames();  // for the usage text

// Hands every entry of the set to `add` in cache order; stops when it says no.
bool GenerateCacheSet(const CacheSet& set, const std::function<bool(const GeneratedEntry&)>& add);

}  // namespace tavrolunde::bench
