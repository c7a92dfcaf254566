// The size of the transferable part of the URL cache, shown at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "session/session.h"

namespace tavrolunde::app {

// Sums dwSizeLow of the transferable entries (32-bit, wrapping). An
// enumeration failure is shown and ends the count; the sum so far stands.
uint32_t CountCacheSize(Session& session);

// LookupText("Cache size") + " = %.2f MB" of the total, with a point as the
// decimal separator whatever the locale.
std::string CacheSizeText(Session& session, uint32_t total);

}  // namespace tavrolunde::app
