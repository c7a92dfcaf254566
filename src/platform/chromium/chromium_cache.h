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

}  // namespace tavrolunde::platform
