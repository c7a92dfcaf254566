// The summary, index and facts of the site report. Every text that comes
// from the cache (hosts, file names) is escaped or percent-encoded here, as
// an imported archive chose it.
#include "report/site_overview.h"

#include <algorithm>
#include <cstdio>

#include "report/ad_hosts.h"
#include "text/ascii.h"

namespace tavrolunde::report {

namespace {

// ASCII folding keys bySite_ and the index, so the constructor and Find must both use it or a
// heading misses its facts.
std::string Folded(std::string_view text) { return ascii::Lowercased(text); }

// Plain ASCII ranges, independent of the locale: a byte above 127 matches none of them, so FileUrl
// percent-encodes it.
bool IsAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Replaces the first "%1" only: "%1 pages" with "12" gives "12 pages". A pattern without the mark
// comes back unchanged.
std::string Filled(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Zero takes the plural pattern, as for a site listed only for its other entries. The result is
// still raw label text, which callers escape.
std::string PageCountText(uint32_t pages, const OverviewLabels& labels) {
  return pages == 1 ? labels.onePage : Filled(labels.pageCount, std::to_string(pages));
}

// The key the index sorts and groups by: the host folded, without "www.".
std::string IndexKey(std::string_view host) {
  std::string key = Folded(host);
  if (key.starts_with("www.") && key.size() > 4) key.erase(0, 4);
  return key;
}

// Expects a key already folded by IndexKey: an uppercase letter would land under "#", like an
// empty key or other characters.
std::string GroupOf(const std::string& key) {
  const char first = key.empty() ? '#' : key[0];
  return (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9') ? std::string(1, first) : "#";
}

// Days since 1970-01-01 as a proleptic Gregorian date (Howard Hinnant's
// civil_from_days), so that the date reads the same on every platform.
std::string IsoDate(int64_t days) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. Day 0 gives 719468: era 4, day of era 135080, year of era 369, day
  // of year 306, month index 10, hence 1970-01-01.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February close the March-based year, so they belong to the next calendar year: 369
  // + 1600 + 1 = 1970.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

// The entry's last-modified day in UTC; empty when the cache has no time.
std::string EntryDate(FileTime time) {
  constexpr uint64_t kTicksPerDay = 864000000000ULL;
  constexpr int64_t kDaysFrom1601To1970 = 134774;
  const uint64_t ticks = ToTicks(time);
  if (ticks == 0) return {};
  // Ticks are 100 ns steps since 1601-01-01. Division drops the time of day; the subtraction moves
  // the origin, so day 134774 becomes 0, 1970-01-01.
  return IsoDate(static_cast<int64_t>(ticks / kTicksPerDay) - kDaysFrom1601To1970);
}

// Layout only, no colours: under the plain head the browser's own colours
// must hold, and under the coloured head these read well enough.
constexpr std::string_view kOverviewStyle =
    "<style type=\"text/css\">\r\n"
    "table.summary {border-collapse: collapse; margin: 0 0 1em 0;}\r\n"
    "table.summary th {text-align: left; padding: 2px 16px 2px 0;}\r\n"
    "table.summary td {padding: 2px 0;}\r\n"
    "p.letters a {padding: 0 4px;}\r\n"
    "dl.index {columns: 20em; column-gap: 2em;}\r\n"
    "dl.index dt {font-weight: bold; margin-top: 0.5em; break-after: avoid;}\r\n"
    "dl.index dd {margin-left: 1em;}\r\n"
    ".facts {font-size: 10pt; opacity: 0.7;}\r\n"
    "dt.anchor {height: 0;}\r\n"
    "dt.anchor, dl.index dt {scroll-margin-top: 8px;}\r\n"
    "</style>\r\n";

void AppendSummary(std::string& html, const SiteOverview& overview, std::string_view archive,
                   std::string_view createdAt) {
  const OverviewLabels& labels = overview.Labels();
  const auto row = [&html](std::string_view label, std::string_view value) {
    html += "<tr><th>" + EscapeAll(label) + "</th><td>" + EscapeAll(value) + "</td></tr>\r\n";
  };
  html += "<table class=summary>\r\n";
  // SaveSiteReport passes no archive name, so its summary starts with the creation row.
  if (!archive.empty()) row(labels.archive, archive);
  row(labels.created, createdAt);
  row(labels.sites, std::to_string(overview.Sites().size()));
  row(labels.pages, std::to_string(overview.Pages()));
  row(labels.size, SizeText(overview.Bytes()));
  html += "</table>\r\n";
}

void AppendIndex(std::string& html, const SiteOverview& overview) {
  struct Item {
    std::string key;
    // Points into the overview's own vector, which stays unchanged while the index is built.
    const SiteFacts* site;
  };
  std::vector<Item> items;
  items.reserve(overview.Sites().size());
  for (const SiteFacts& site : overview.Sites()) items.push_back({IndexKey(site.host), &site});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });

  std::vector<std::string> groups;
  for (const Item& item : items) {
    const std::string group = GroupOf(item.key);
    if (groups.empty() || groups.back() != group) groups.push_back(group);
  }
  html += "<p class=letters>";
  for (const std::string& group : groups) {
    // "#" is written as "other" in the id. The link here and the heading below must build the same
    // id, or the jump finds no target.
    html += "<a href=\"#letter-" + (group == "#" ? std::string("other") : group) + "\">" +
            EscapeAll(group) + "</a> ";
  }
  html += "</p>\r\n<dl class=index>\r\n";
  // GroupOf never returns an empty string, so the first item always opens a heading.
  std::string current;
  for (const Item& item : items) {
    const std::string group = GroupOf(item.key);
    if (group != current) {
      current = group;
      html += "<dt id=\"letter-" + (group == "#" ? std::string("other") : group) + "\">" +
              EscapeAll(group) + "</dt>\r\n";
    }
    const SiteFacts& site = *item.site;
    html += "<dd><a href=\"#" + site.anchor + "\">" + EscapeAll(site.host) + "</a> <span class=facts>" +
            EscapeAll(PageCountText(site.pages, overview.Labels())) + ", " + SizeText(site.bytes) +
            "</span></dd>\r\n";
  }
  html += "</dl>\r\n<hr>\r\n";
}

}  // namespace

// Reads entry.page, so the page scan must be finished first. The filters must match those of
// WriteSiteList, or the counts would differ from the lines under a heading.
SiteOverview::SiteOverview(const SiteList& list, const JobOptions& options, OverviewLabels labels)
    : labels_(std::move(labels)) {
  std::string testedSite;
  bool adSite = false;
  for (std::size_t k = 0; k < list.Count(); ++k) {
    const SiteEntry& entry = list[k];
    if (!entry.page && options.ShowAllURLs == 0) continue;
    const Site site = SiteOfUrl(entry.url);
    // In a sorted list a site's entries follow each other, so remembering the last answer spares
    // an ad-host lookup for each entry.
    if (site.text != testedSite) {
      testedSite = site.text;
      adSite = IsAdSite(site.text);
    }
    if (adSite) continue;
    const std::string key = Folded(site.text);
    auto found = bySite_.find(key);
    if (found == bySite_.end()) {
      // The index is taken before push_back, so it names the element about to be added. An index
      // stays valid when the vector grows; a pointer would not. Spellings that differ only in case
      // share one element, which keeps the first spelling and its anchor: "site-1" for the first
      // site counted.
      found = bySite_.emplace(key, sites_.size()).first;
      sites_.push_back({site.text, std::string(site.Host()), "site-" + std::to_string(sites_.size() + 1)});
    }
    SiteFacts& facts = sites_[found->second];
    ++facts.entries;
    facts.bytes += entry.size;
    bytes_ += entry.size;
    if (entry.page) {
      ++facts.pages;
      ++pages_;
    }
  }
}

const SiteFacts* SiteOverview::Find(std::string_view siteText) const {
  const auto found = bySite_.find(Folded(siteText));
  // The pointer refers into sites_, so it must not outlive the overview.
  return found == bySite_.end() ? nullptr : &sites_[found->second];
}

std::string OverviewHtml(const SiteOverview& overview, std::string_view archive,
                         std::string_view createdAt) {
  std::string html(kOverviewStyle);
  AppendSummary(html, overview, archive, createdAt);
  // With every entry filtered out, the summary still appears with zero counts, but no empty index
  // follows.
  if (!overview.Sites().empty()) AppendIndex(html, overview);
  return html;
}

std::string SiteAnchorLine(const SiteFacts& site) {
  return "<dt class=anchor id=\"" + site.anchor + "\"></dt>\r\n";
}

std::string SiteFactsLine(const SiteFacts& site, const OverviewLabels& labels) {
  return "<dd class=facts>" + EscapeAll(PageCountText(site.pages, labels)) + ", " + SizeText(site.bytes) +
         "</dd>\r\n";
}

std::string EntryFacts(const SiteEntry& entry, const OverviewLabels& labels) {
  // Starts with a space because it is appended straight after other text in the line. With all
  // parts present it reads like "2024-03-01, 12 KB, cached copy"; a missing date or file takes its
  // comma along.
  std::string facts = " <span class=facts>";
  const std::string date = EntryDate(entry.lastModified);
  if (!date.empty()) facts += date + ", ";
  facts += SizeText(entry.size);
  if (!entry.localFileName.empty()) {
    facts += ", <a href=\"" + FileUrl(entry.localFileName) + "\">" + EscapeAll(labels.cachedCopy) + "</a>";
  }
  return facts + "</span>";
}

std::string SizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  const char* const units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Stops at TB, so larger values just grow in digits. 3565158 bytes are 3481.6 KB, then 3.4 MB;
  // below 10 one decimal is kept, from there none.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

std::string FileUrl(std::string_view path) {
  std::string url = "file://";
  // A Windows path (C:\...) needs the slash a file URL puts before the drive.
  if (!path.starts_with('/')) url += '/';
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool plain = IsAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
                       (c == ':' && url.size() == 9);
    if (c == '\\') {
      url += '/';
    } else if (plain) {
      url += c;
    } else {
      char escaped[4];
      // Takes the unsigned byte: a negative char would widen to more than two hex digits and
      // overrun the room for "%", two digits and the terminator.
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

// Apply once, to raw text: a second pass would turn "&lt;" into "&amp;lt;". The single quote
// passes unchanged, so attributes holding the result need double quotes.
std::string EscapeAll(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace tavrolunde::report
