// The material of the site report: every web entry of the URL cache, ordered by
// URL with ASCII letters folded so that the URLs of one site follow each other,
// and the rules that split a URL into its site and tell index pages apart.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "report/entry_classifier.h"
#include "session/session.h"

namespace tavrolunde::report {

// One web entry of the URL cache.
struct SiteEntry {
  std::string url;
  std::string localFileName;  // full path of the cached file; empty when it has none
  // What ClassifyEntry made of it, once scanned (page_scan.h).
  bool page = false;
  std::string pageTitle;
  // Where the data lies in the file when the store keeps it as a slice of
  // it (a data offset other than 0); otherwise the whole file is the data.
  std::optional<DataSlice> slice;
};

// The entries of one report. Only pointers move while sorting; each entry is
// allocated once and freed once. The list grows as needed: a cache with more
// web entries than the 100,000 the report was planned for is reported whole.
class SiteList {
 public:
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const SiteEntry& operator[](std::size_t index) const { return *entries_[index]; }
  SiteEntry& At(std::size_t index) { return *entries_[index]; }

  SiteEntry& Append(std::string_view url, std::string_view localFileName);
  void Clear() { entries_.clear(); }

  friend void SortSiteList(SiteList& list);

 private:
  std::vector<std::unique_ptr<SiteEntry>> entries_;
};

// Empties the list and fills it with the web entries of the session's URL
// cache, calling `listed` (when given) with each entry as it is added. False
// after an enumeration error, which has then been shown with
// ShowLastErrorInfo; what was collected before it stays in the list.
bool CollectSiteList(Session& session, SiteList& list,
                     const std::function<void(SiteEntry&)>& listed = {});

// Sorts by URL with CompareFolded, ascending. Not stable: the partition rule
// decides the order of URLs that differ only in letter case.
void SortSiteList(SiteList& list);

void ClearSiteList(SiteList& list);

// The first `length` bytes of `text` equal those of `prefix` once bit 0x20 is
// set in every byte of both. False when `text` is shorter than `length`.
bool PrefixMatches(std::string_view text, std::string_view prefix, std::size_t length);

// <0, 0 or >0: byte-wise comparison as unsigned values after mapping 'A'-'Z' to
// 'a'-'z'; a text that is a prefix of the other is the smaller.
int CompareFolded(std::string_view a, std::string_view b);

// The site text holds at most this many bytes.
inline constexpr std::size_t kMaxSiteText = 499;

struct Site {
  std::string text;           // scheme prefix + everything up to the next "/"
  std::size_t hostStart = 0;  // length of the scheme prefix (7, 8 or 9)

  std::string_view Host() const { return std::string_view(text).substr(hostStart); }
};

// The site of a URL that begins with one of the web prefixes. A URL of another
// scheme has host start 0. A site text longer than kMaxSiteText is cut there.
Site SiteOfUrl(std::string_view url);

// Contains "/index.htm" (letters folded) anywhere, or ends in "/".
bool IsIndexUrl(std::string_view url);

// Length of the web scheme prefix that `url` begins with ("http://" 7,
// "https://" 8, "gopher://" 9), or 0 for any other scheme.
std::size_t WebPrefixLength(std::string_view url);

}  // namespace tavrolunde::report
