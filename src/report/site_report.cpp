// The site report: collects and sorts the web entries of the URL cache, writes
// the page into the cache under ReportUrl and opens it. It runs to its end
// once begun, also after a stop request, and reports none of its own failures.
//
// Steps of WriteSiteReport:
//  1. status "Seeking cache"; collect the site list, while helper threads tell
//     its pages apart (page_scan.h). An empty list ends the report here:
//     status cleared, the earlier report kept, nothing opened.
//  2. status "Sorting"; sort. Remove the earlier report (it was collected like
//     any entry) and have the cache create the new report file.
//  3. Open the report file. If that fails: the empty file the cache made is
//     deleted, list cleared, status cleared, nothing committed, nothing shown.
//  4. Head (with its character set), created line, status "Reading cache
//     contents", the overview (summary and index of sites), site list, footer.
//  5. status "Clearing list"; clear the list; commit; keep a copy under a
//     stable name in the profile (kept_reports.h); open the report.
// The list is a local object, so it is empty on every way out; the scan is
// finished before the list is cleared, as its helpers write into the entries.
#include "report/site_report.h"

#include <ctime>
#include <optional>

#include "feedback/job_feedback.h"
#include "platform/locale.h"
#include "program_version.h"
#include "report/page_scan.h"
#include "report/report_html.h"
#include "report/kept_reports.h"
#include "report/site_list_writer.h"
#include "report/site_overview.h"

namespace tavrolunde::report {

namespace {

constexpr std::string_view kReportFileExtension = "htm";

void WriteText(platform::File& report, std::string_view text) {
  report.Write(text.data(), text.size());  // a failed write does not stop the report
}

std::string Head(bool systemColors) {
  const std::string charset = platform::CodePageCharsetName();
  return FormatLine(systemColors ? kPlainHead : kColouredHead, {{charset, kMaxTimeText}});
}

OverviewLabels Labels(Session& session) {
  OverviewLabels labels;
  for (std::string* label : {&labels.archive, &labels.created, &labels.sites, &labels.pages,
                             &labels.size, &labels.pageCount, &labels.onePage, &labels.cachedCopy}) {
    *label = LookupText(session, *label);
  }
  return labels;
}

std::string CreatedLine(std::time_t now) {
  const std::string time = platform::FormatTimeNoSeconds(now);
  const std::string date = platform::FormatShortDate(now);
  return FormatLine(kCreatedLine,
                    {{kProgramVersion, kMaxTimeText}, {time, kMaxTimeText}, {date, kMaxTimeText}});
}

bool CommitReport(Session& session, const std::string& reportFile) {
  platform::CommitRequest request;
  request.url = ReportUrl;
  request.localFileName = reportFile;
  request.entryType = platform::kNormalCacheEntry;
  request.headers = "";
  request.extension = "";
  return session.cache->Commit(request);  // a failed commit leaves no report; nothing to tell
}

// Step 1 and the sort: false when there is nothing to report, the list then
// empty and the status cleared.
bool CollectAndSort(Session& session, SiteList& list, PageScan& scan, JobOutcome& outcome) {
  SetStatusText(session, LookupText(session, "Seeking cache"));
  // The earlier report is listed but never scanned: its file goes before the
  // listing is written, so it is never a page.
  const auto scanUnlessEarlierReport = [&scan](SiteEntry& entry) {
    if (entry.url != ReportUrl) scan.Add(entry);
  };
  // An enumeration error has been shown; the report tells what was found.
  if (!CollectSiteList(session, list, scanUnlessEarlierReport)) {
    outcome.Fail("Error", "", platform::LastError());
  }
  if (list.Empty()) {
    SetStatusText(session, "");
    return false;
  }
  SetStatusText(session, LookupText(session, "Sorting"));
  SortSiteList(list);
  return true;
}

// Step 4 into an open report file, which it closes; then the list is cleared.
bool WriteReport(Session& session, SiteList& list, PageScan& scan, platform::File& report,
                 std::string_view archive) {
  const std::time_t now = std::time(nullptr);
  WriteText(report, Head(session.options.UseSystemColors != 0));
  WriteText(report, CreatedLine(now));
  SetStatusText(session, LookupText(session, "Reading cache contents"));
  scan.Finish();
  std::optional<SiteOverview> overview;
  if (session.reportOverview) {
    overview.emplace(list, session.options, Labels(session));
    const std::string createdAt = platform::FormatShortDate(now) + " " + platform::FormatTimeNoSeconds(now);
    WriteText(report, OverviewHtml(*overview, archive, createdAt));
  }
  WriteSiteList(list, session.options, report, overview ? &*overview : nullptr);
  WriteText(report, kFooter);
  const bool closed = report.Close();
  SetStatusText(session, LookupText(session, "Clearing list"));
  ClearSiteList(list);
  return closed;
}

}  // namespace

JobOutcome WriteSiteReport(Session& session, std::string_view archive) {
  SiteList list;
  PageScan scan;
  JobOutcome outcome;
  if (!CollectAndSort(session, list, scan, outcome)) return outcome;

  session.cache->Remove(ReportUrl);
  std::string reportFile;
  // Where the browser cannot fetch the report from the cache it opens the file
  // itself, and a browser shows a file without extension as plain text.
  session.cache->Create(ReportUrl, 0, kReportFileExtension, reportFile);
  platform::File report(reportFile, platform::FileMode::CreateAlways);
  if (!report.IsOpen()) {
    if (!reportFile.empty()) platform::DeleteFile(reportFile);  // the empty file the cache made
    scan.Finish();
    ClearSiteList(list);
    SetStatusText(session, "");
    return outcome;
  }
  WriteReport(session, list, scan, report, archive);
  if (CommitReport(session, reportFile)) {
    // The copy under a stable name is what the user is told of: the cache's
    // own goes with the next import.
    const std::string kept = KeepReportCopy(reportFile, session.reportFolder);
    outcome.reportFile = kept.empty() ? reportFile : kept;
  }
  session.system->OpenCachedPage(std::string(ReportUrl), reportFile);
  return outcome;
}

JobOutcome SaveSiteReport(Session& session, const std::string& file) {
  SiteList list;
  PageScan scan;
  JobOutcome outcome;
  if (!CollectAndSort(session, list, scan, outcome)) return outcome;
  const bool keep = file.empty();
  const std::string target = keep ? PendingReportPath(session.reportFolder) : file;
  platform::File report(target, platform::FileMode::CreateAlways);
  if (!report.IsOpen()) {
    const platform::ErrorCode error = platform::LastError();
    scan.Finish();
    ClearSiteList(list);
    SetStatusText(session, "");
    return FailedOutcome("Cannot create the report file", target.empty() ? session.reportFolder : target,
                         error);
  }
  if (!WriteReport(session, list, scan, report, {})) {
    const platform::ErrorCode error = platform::LastError();
    if (keep) platform::DeleteFile(target);
    return FailedOutcome("Cannot write the report file", target, error);
  }
  outcome.reportFile = keep ? PublishPendingReport(session.reportFolder) : target;
  if (outcome.reportFile.empty()) {
    return FailedOutcome("Cannot write the report file", session.reportFolder, platform::LastError());
  }
  SetStatusText(session, "");
  return outcome;
}

}  // namespace tavrolunde::report
