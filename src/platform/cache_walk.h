// One walk over the URL cache for the jobs that go through every entry: the
// export's count and main pass, the start-up size and the report's site list.
// A walk's failure is handled before the walk closes, since closing it may
// change the system's last error that the failure report names.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/url_cache.h"

namespace tavrolunde::platform {

enum class EntryVisit { Continue, Stop };

enum class WalkEnd {
  Complete,  // every entry was visited
  Stopped,   // the visitor said Stop
  Failed,    // a step failed; the failure handler has run
};

// Calls `visit(const CacheEntryInfo&)` for each entry in walk order until the
// walk ends or the visitor returns Stop (a visitor that returns nothing goes
// on). When a step fails, `onFailure()` runs while LastError() still tells why.
template <typename Visit, typename OnFailure>
WalkEnd WalkCacheEntries(UrlCache& cache, Visit&& visit, OnFailure&& onFailure) {
  const std::unique_ptr<CacheWalk> walk = cache.Walk();
  CacheEntryInfo entry;
  for (;;) {
    switch (walk->Next(entry)) {
      case WalkStep::Entry:
        if constexpr (std::is_void_v<std::invoke_result_t<Visit&, const CacheEntryInfo&>>) {
          visit(std::as_const(entry));
        } else if (visit(std::as_const(entry)) == EntryVisit::Stop) {
          return WalkEnd::Stopped;
        }
        break;
      case WalkStep::End:
        return WalkEnd::Complete;
      case WalkStep::Failed:
        onFailure();
        return WalkEnd::Failed;
    }
  }
}

}  // namespace tavrolunde::platform
