// The listing part of the site report: a heading for each run of one site's
// entries, then a line for each listed entry.
#include "report/site_list_writer.h"

#include <unordered_set>

#include "report/ad_hosts.h"
#include "report/report_html.h"

namespace tavrolunde::report {

namespace {

constexpr std::size_t kWriteChunk = 64 * 1024;

// The report's lines gathered into large writes: a cache of 100,000 pages
// would otherwise cost a system call per line.
class ReportOutput {
 public:
  explicit ReportOutput(platform::File& report) : report_(report) {}
  ~ReportOutput() { Flush(); }
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  void Add(std::string_view text) {
    pending_ += text;
    if (pending_.size() >= kWriteChunk) Flush();
  }

 private:
  void Flush() {
    report_.Write(pending_.data(), pending_.size());  // a failed write does not stop the report
    pending_.clear();
  }

  platform::File& report_;
  std::string pending_;
};

std::string EntryLine(const SiteEntry& entry) {
  const Insert url{entry.url, kMaxUrlText};
  if (!entry.page) return FormatLine(kSmallLine, {url, url, url});
  const Insert title{entry.pageTitle, kMaxTitleText};
  return FormatLine(IsIndexUrl(entry.url) ? kIndexLine : kPageLine, {url, url, title});
}

// The entry's line with its facts inside the element, before the end tag
// every line template closes with.
std::string WithFacts(std::string line, const SiteEntry& entry, const OverviewLabels& labels) {
  constexpr std::string_view kLineEnd = "</dd>\r\n";
  if (line.ends_with(kLineEnd)) line.insert(line.size() - kLineEnd.size(), EntryFacts(entry, labels));
  return line;
}

}  // namespace

void WriteSiteList(const SiteList& list, const JobOptions& options, platform::File& report,
                   const SiteOverview* overview) {
  ReportOutput output(report);
  output.Add(kSiteListStart);
  std::string previousSite;
  // The ad-host test scans its whole table, so it runs once per run of a site.
  std::string testedSite;
  bool adSite = false;
  std::unordered_set<const SiteFacts*> anchored;  // sites whose first heading is written
  for (std::size_t k = 0; k < list.Count(); ++k) {
    const SiteEntry& entry = list[k];
    if (!entry.page && options.ShowAllURLs == 0) continue;
    const Site site = SiteOfUrl(entry.url);
    if (site.text != testedSite) {
      testedSite = site.text;
      adSite = IsAdSite(site.text);
    }
    if (CompareFolded(site.text, previousSite) != 0) {
      previousSite = site.text;
      if (!adSite) {
        const SiteFacts* facts = overview ? overview->Find(site.text) : nullptr;
        const bool first = facts && !anchored.contains(facts);
        if (first) output.Add(SiteAnchorLine(*facts));
        output.Add(FormatLine(kSiteHeading, {{site.text, kMaxSiteText}, {site.Host(), kMaxSiteText}}));
        if (first) {
          output.Add(SiteFactsLine(*facts, overview->Labels()));
          anchored.insert(facts);
        }
      }
    }
    if (adSite) continue;
    output.Add(overview ? WithFacts(EntryLine(entry), entry, overview->Labels()) : EntryLine(entry));
  }
  output.Add(kSiteListEnd);
}

}  // namespace tavrolunde::report
