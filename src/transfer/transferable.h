// Which cache entries travel: non-empty files below 4 GiB of web, gopher and
// cookie URLs, except sparse entries and the program's own site report.
#pragma once

#include "platform/url_cache.h"

namespace tavrolunde::transfer {

bool IsTransferable(const platform::CacheEntryInfo& entry);

}  // namespace tavrolunde::transfer
