// The listing part of the site report: a heading for each run of one site's
// entries, then a line for each listed entry.
#include "report/site_list_writer.h"

#include "report/ad_hosts.h"
#include "report/entry_classifier.h"
#include "report/report_html.h"

namespace tavrolunde::report {

namespace {

void WriteText(platform::File& report, std::string_view text) {
  report.Write(text.data(), text.size());  // a failed write does not stop the report
}

std::string EntryLine(const SiteEntry& entry, bool page, const std::string& pageTitle) {
  const Insert url{entry.url, kMaxUrlText};
  if (!page) return FormatLine(kSmallLine, {url, url, url});
  const Insert title{pageTitle, kMaxTitleText};
  return FormatLine(IsIndexUrl(entry.url) ? kIndexLine : kPageLine, {url, url, title});
}

}  // namespace

void WriteSiteList(const SiteList& list, const JobOptions& options, platform::File& report) {
  WriteText(report, kSiteListStart);
  std::string previousSite;
  std::string pageTitle;
  for (std::size_t k = 0; k < list.Count(); ++k) {
    const SiteEntry& entry = list[k];
    const bool page = ClassifyEntry(entry.url, entry.localFileName, pageTitle);
    if (!page && options.ShowAllURLs == 0) continue;
    const Site site = SiteOfUrl(entry.url);
    const bool adSite = IsAdSite(site.text);
    if (CompareFolded(site.text, previousSite) != 0) {
      previousSite = site.text;
      if (!adSite) {
        WriteText(report, FormatLine(kSiteHeading, {{site.text, kMaxSiteText}, {site.Host(), kMaxSiteText}}));
      }
    }
    if (adSite) continue;
    WriteText(report, EntryLine(entry, page, pageTitle));
  }
  WriteText(report, kSiteListEnd);
}

}  // namespace tavrolunde::report
