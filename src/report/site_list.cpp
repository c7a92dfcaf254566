// Collection, order and URL rules of the site list. URLs that differ only in
// letter case compare equal, so their order is whatever the quicksort's
// partition rule makes of it; that rule is kept exactly, as reports depend on it.
#include "report/site_list.h"

#include <utility>

#include "feedback/job_feedback.h"
#include "platform/cache_walk.h"
#include "text/ascii.h"

namespace tavrolunde::report {

namespace {

struct WebPrefix {
  std::string_view text;
};

// Prefix tests run in this order; "https://" cannot be mistaken for "http://"
// since the byte after "http" differs.
constexpr WebPrefix kWebPrefixes[] = {{"gopher://"}, {"http://"}, {"https://"}};

// The type of an entry that holds only part of its data: never listed. Only
// this exact value is left out, not a type that carries the bit among others.
bool IsSparseOnly(uint32_t entryType) { return entryType == platform::kSparseCacheEntry; }

}  // namespace

SiteEntry& SiteList::Append(std::string_view url, std::string_view localFileName) {
  entries_.push_back(std::make_unique<SiteEntry>(SiteEntry{std::string(url), std::string(localFileName), false, {}, {}}));
  return *entries_.back();
}

bool PrefixMatches(std::string_view text, std::string_view prefix, std::size_t length) {
  if (text.size() < length || prefix.size() < length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    if ((static_cast<unsigned char>(text[k]) | 0x20) != (static_cast<unsigned char>(prefix[k]) | 0x20)) {
      return false;
    }
  }
  return true;
}

int CompareFolded(std::string_view a, std::string_view b) { return ascii::CompareIgnoringCase(a, b); }

std::size_t WebPrefixLength(std::string_view url) {
  for (const WebPrefix& prefix : kWebPrefixes) {
    if (PrefixMatches(url, prefix.text, prefix.text.size())) return prefix.text.size();
  }
  return 0;
}

bool CollectSiteList(Session& session, SiteList& list,
                     const std::function<void(SiteEntry&)>& listed) {
  list.Clear();
  const platform::WalkEnd end = platform::WalkCacheEntries(
      *session.cache,
      [&list, &listed](const platform::CacheEntryInfo& entry) {
        if (IsSparseOnly(entry.entryType) || WebPrefixLength(entry.url) == 0) return;
        SiteEntry& added = list.Append(entry.url, entry.localFileName);
        if (entry.dataOffset != 0) {
          added.slice = DataSlice{entry.dataOffset, (uint64_t{entry.sizeHigh} << 32) | entry.sizeLow};
        }
        if (listed) listed(added);
      },
      [&session] { ShowLastErrorInfo(session); });
  return end != platform::WalkEnd::Failed;
}

namespace {

using EntryPointers = std::vector<std::unique_ptr<SiteEntry>>;

struct Range {
  std::ptrdiff_t lo;
  std::ptrdiff_t hi;
};

// One partition of lo..hi around the URL of the middle entry; that URL is
// copied first, so it stays the key while its entry moves. Returns i and j as
// they stand when the scans cross.
Range Partition(EntryPointers& entries, std::ptrdiff_t lo, std::ptrdiff_t hi) {
  const std::string pivot = entries[static_cast<std::size_t>((lo + hi) / 2)]->url;
  std::ptrdiff_t i = lo;
  std::ptrdiff_t j = hi;
  auto url = [&entries](std::ptrdiff_t k) -> const std::string& {
    return entries[static_cast<std::size_t>(k)]->url;
  };
  do {
    while (CompareFolded(url(i), pivot) < 0) ++i;
    while (CompareFolded(url(j), pivot) > 0) --j;
    if (i > j) break;
    std::swap(entries[static_cast<std::size_t>(i)], entries[static_cast<std::size_t>(j)]);
    ++i;
    --j;
  } while (i <= j);
  return {i, j};
}

}  // namespace

// Each partition sorts the lower part lo..j before it goes on with the upper
// part i..hi. The upper parts still to do wait on a stack on the heap, taken
// last-in first-out, so the partitions happen in the same order as with a
// recursion into the lower part and a loop over the upper, while a cache made
// to defeat the middle pivot cannot exhaust the thread's stack.
void SortSiteList(SiteList& list) {
  EntryPointers& entries = list.entries_;
  if (entries.size() < 2) return;
  std::vector<Range> pendingUpper;
  Range range{0, static_cast<std::ptrdiff_t>(entries.size()) - 1};
  for (;;) {
    while (range.lo < range.hi) {
      const Range crossed = Partition(entries, range.lo, range.hi);
      if (crossed.lo < range.hi) pendingUpper.push_back({crossed.lo, range.hi});
      range.hi = crossed.hi;  // the lower part lo..j comes first
    }
    if (pendingUpper.empty()) return;
    range = pendingUpper.back();
    pendingUpper.pop_back();
  }
}

void ClearSiteList(SiteList& list) { list.Clear(); }

Site SiteOfUrl(std::string_view url) {
  Site site;
  site.hostStart = WebPrefixLength(url);
  const std::size_t slash = url.find('/', site.hostStart);
  std::size_t end = slash == std::string_view::npos ? url.size() : slash;
  if (end > kMaxSiteText) end = kMaxSiteText;
  site.text.assign(url.substr(0, end));
  return site;
}

bool IsIndexUrl(std::string_view url) {
  if (url.empty()) return false;
  if (url.back() == '/') return true;
  return ascii::FindIgnoringCase(url, "/index.htm") != std::string_view::npos;
}

}  // namespace tavrolunde::report
