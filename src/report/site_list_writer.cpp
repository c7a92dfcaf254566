// The listing part of the site report: a heading for each run of one site's
// entries, then a line for each listed entry.
#include "report/site_list_writer.h"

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

}  // namespace

void WriteSiteList(const SiteList& list, const JobOptions& options, platform::File& report) {
  ReportOutput output(report);
  output.Add(kSiteListStart);
  std::string previousSite;
  // The ad-host test scans its whole table, so it runs once per run of a site.
  std::string testedSite;
  bool adSite = false;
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
        output.Add(FormatLine(kSiteHeading, {{site.text, kMaxSiteText}, {site.Host(), kMaxSiteText}}));
      }
    }
    if (adSite) continue;
    output.Add(EntryLine(entry));
  }
  output.Add(kSiteListEnd);
}

}  // namespace tavrolunde::report
