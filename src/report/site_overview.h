// What the site report shows beyond its list of sites: a summary of the
// archive and the cache at the top, an index of the sites with anchors, each
// site's page count and size under its heading, and each page's date, size
// and cached copy beside its live link. A cache of 400 sites and thousands of
// pages is unreadable as one bare list; these let a reader find a site first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/site_list.h"
#include "session/session.h"

namespace tavrolunde::report {

// The overview's words, looked up in the user's language by the report.
struct OverviewLabels {
  std::string archive = "Archive";
  std::string created = "Created";
  std::string sites = "Sites";
  std::string pages = "Pages";
  std::string size = "Size";
  std::string pageCount = "%1 pages";
  std::string onePage = "1 page";
  std::string cachedCopy = "cached copy";
};

// One site as the list shows it: what its heading names, counted over the
// entries the list writes under it (pages, and with ShowAllURLs the others).
struct SiteFacts {
  std::string site;    // the site text, as SiteOfUrl makes it
  std::string host;    // the part a reader looks for
  std::string anchor;  // the id of its first heading: "site-N"
  uint32_t pages = 0;
  uint32_t entries = 0;
  uint64_t bytes = 0;
};

class SiteOverview {
 public:
  // Counts a sorted, scanned list by the rules WriteSiteList lists it by.
  SiteOverview(const SiteList& list, const JobOptions& options, OverviewLabels labels);

  const std::vector<SiteFacts>& Sites() const { return sites_; }
  // The site whose text equals `siteText` with letter case ignored; null for
  // a site the list leaves out (an ad host).
  const SiteFacts* Find(std::string_view siteText) const;
  uint32_t Pages() const { return pages_; }
  uint64_t Bytes() const { return bytes_; }
  const OverviewLabels& Labels() const { return labels_; }

 private:
  std::vector<SiteFacts> sites_;
  std::unordered_map<std::string, std::size_t> bySite_;  // folded site text
  uint32_t pages_ = 0;
  uint64_t bytes_ = 0;
  OverviewLabels labels_;
};

// The block between the created line and the list: its styles, the summary
// (archive when known, creation time, counts) and the index of sites sorted by
// host without "www.", grouped under their first letter.
std::string OverviewHtml(const SiteOverview& overview, std::string_view archive,
                         std::string_view createdAt);

// The empty term that a site's first heading follows, so that the index's
// link lands on the heading.
std::string SiteAnchorLine(const SiteFacts& site);
// The line under a site's first heading: "12 pages, 340 KB".
std::string SiteFactsLine(const SiteFacts& site, const OverviewLabels& labels);
// Appended inside an entry's line: its date (UTC), its size and a link to
// the cached copy where the cache keeps a file.
std::string EntryFacts(const SiteEntry& entry, const OverviewLabels& labels);

// "0 bytes", "512 bytes", "12 KB", "3.4 MB", "1.2 GB".
std::string SizeText(uint64_t bytes);
// A local path as a file: URL; every byte outside the unreserved set and "/"
// is percent-encoded, so no name can end the attribute or change the scheme.
std::string FileUrl(std::string_view path);
// "<", ">", "&" and the double quote as character references.
std::string EscapeAll(std::string_view text);

}  // namespace tavrolunde::report
