// The site report: collects and sorts the web entries of the URL cache, writes
// the page into the cache under ReportUrl and opens it. It runs to its end
// once begun, also after a stop request, and reports none of its own failures.
//
// Steps of WriteSiteReport:
//  1. status "Seeking cache"; collect the site list. An empty list ends the
//     report here: status cleared, the earlier report kept, nothing opened.
//  2. status "Sorting"; sort. Remove the earlier report (it was collected like
//     any entry) and have the cache create the new report file.
//  3. Open the report file. If that fails: the empty file the cache made is
//     deleted, list cleared, status cleared, nothing committed, nothing shown.
//  4. Head, created line, status "Reading cache contents", site list, footer.
//  5. status "Clearing list"; clear the list; commit; open the report.
// The list is a local object, so it is empty on every way out.
#include <ctime>

#include "common/helpers.h"
#include "platform/locale.h"
#include "report/ad_hosts.h"
#include "report/entry_classifier.h"
#include "report/report_html.h"
#include "report/report_writer.h"
#include "report/site_report.h"

namespace tavrolunde::report {

namespace {

constexpr std::string_view kReportFileExtension = "htm";

void WriteText(platform::File& report, std::string_view text) {
  report.Write(text.data(), text.size());  // a failed write does not stop the report
}

std::string CreatedLine(std::time_t now) {
  const std::string time = platform::FormatTimeNoSeconds(now);
  const std::string date = platform::FormatShortDate(now);
  return FormatLine(kCreatedLine, {{time, kMaxTimeText}, {date, kMaxTimeText}});
}

std::string EntryLine(const SiteEntry& entry, bool page, const std::string& pageTitle) {
  const Insert url{entry.url, kMaxUrlText};
  if (!page) return FormatLine(kSmallLine, {url, url, url});
  const Insert title{pageTitle, kMaxTitleText};
  return FormatLine(IsIndexUrl(entry.url) ? kIndexLine : kPageLine, {url, url, title});
}

void CommitReport(Session& session, const std::string& reportFile) {
  platform::CommitRequest request;
  request.url = ReportUrl;
  request.localFileName = reportFile;
  request.entryType = platform::kNormalCacheEntry;
  request.headers = "";
  request.extension = "";
  session.cache->Commit(request);  // a failed commit leaves no report; nothing to tell
}

}  // namespace

void WriteSiteList(const SiteList& list, const JobOptions& options, platform::File& report) {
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
}

void WriteSiteReport(Session& session) {
  SetStatusText(session, LookupText(session, "Seeking cache"));
  SiteList list;
  CollectSiteList(session, list);  // an enumeration error has been shown; report what was found
  if (list.Empty()) {
    SetStatusText(session, "");
    return;
  }
  SetStatusText(session, LookupText(session, "Sorting"));
  SortSiteList(list);

  session.cache->Remove(ReportUrl);
  std::string reportFile;
  // Where the browser cannot fetch the report from the cache it opens the file
  // itself, and a browser shows a file without extension as plain text.
  session.cache->Create(ReportUrl, 0, kReportFileExtension, reportFile);
  platform::File report(reportFile, platform::FileMode::CreateAlways);
  if (!report.IsOpen()) {
    if (!reportFile.empty()) platform::DeleteFile(reportFile);  // the empty file the cache made
    ClearSiteList(list);
    SetStatusText(session, "");
    return;
  }
  WriteText(report, session.options.UseSystemColors != 0 ? kPlainHead : kColouredHead);
  WriteText(report, CreatedLine(std::time(nullptr)));
  SetStatusText(session, LookupText(session, "Reading cache contents"));
  WriteSiteList(list, session.options, report);
  WriteText(report, kFooter);
  report.Close();

  SetStatusText(session, LookupText(session, "Clearing list"));
  ClearSiteList(list);
  CommitReport(session, reportFile);
  session.system->OpenCachedPage(std::string(ReportUrl), reportFile);
}

}  // namespace tavrolunde::report
