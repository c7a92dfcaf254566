// The HTTP cache of a Chromium-family browser (its `Cache_Data` folder, kept
// by the "simple" disk-cache backend: one `<16 hex>_0` file per entry) behind
// the URL-cache port. It is a file format, not a system service, so it builds
// in every build; the browser must not hold the folder open while it is written.
#pragma once

#include <memory>
#include <string>

#include "platform/url_cache.h"

namespace tavrolunde::platform {

// The cache in `folder` (a `Cache_Data` folder; it is created, with its
// `index`, at the first write when absent). Never null: a folder whose index
// is not one this reader knows fails its walk, lookups and writes with
// LastError set, and nothing in it is changed.
std::unique_ptr<UrlCache> OpenChromiumCache(const std::string& folder);

// What the folder's `index` says, for a front-end to refuse a cache before a
// job starts: a cache of another format version is neither read nor written
// (the cache's lookups then fail, and an import would keep every record).
enum class ChromiumCacheFormat {
  New,         // no `index` yet: an empty cache, made at the first write
  Known,       // version 8 or 9 of the simple backend
  Foreign,     // another backend or version
  Unreadable,  // the index exists but cannot be read (LastError set)
};
ChromiumCacheFormat CheckChromiumCache(const std::string& folder);

}  // namespace tavrolunde::platform
