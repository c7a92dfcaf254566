// The rule that decides which cache entries an export takes and the cache size
// counts. The type test compares the whole value: only a purely sparse entry
// stays behind, one with further bits travels. The program's own report is
// no cache content and never travels.
#include "transfer/transferable.h"
#include "report/site_list.h"
#include "text/ascii.h"

#include <string_view>

namespace tavrolunde::transfer {

namespace {

constexpr std::string_view kTransferablePrefixes[] = {"gopher://", "http://", "https://",
                                                       "Cookie:"};

}  // namespace

bool IsTransferable(const platform::CacheEntryInfo& entry) {
  if (entry.sizeHigh != 0 || entry.sizeLow == 0) return false;
  if (entry.entryType == platform::kSparseCacheEntry) return false;
  // An import's report describes the cache it was written in; carried along,
  // it would describe the wrong one and count as an entry restored.
  if (report::IsReportSite(entry.url)) return false;
  for (std::string_view prefix : kTransferablePrefixes) {
    if (ascii::StartsWithIgnoringCase(entry.url, prefix)) return true;
  }
  return false;
}

}  // namespace tavrolunde::transfer
