// The site report written at the end of an import: an HTML page of the web
// sites the URL cache holds, stored in the cache under ReportUrl and opened in
// the browser.
#pragma once

#include <string_view>

#include "session/job_outcome.h"
#include "session/session.h"

namespace tavrolunde::report {

// The address the report is stored under: a single-label host no real site
// can have, so it never collides with a cached page.
inline constexpr std::string_view ReportUrl = "http://tavrolunde-report/";

// Completed with the report's file once it is committed, without one when
// there was nothing to report or the file could not be made; failed (with the
// report written from what was found) when the cache walk failed. `archive`,
// when given, is named in the report's summary.
// With a report folder in the session, a copy of the committed report is kept
// there as the newest (kept_reports.h), and that copy is the outcome's file.
JobOutcome WriteSiteReport(Session& session, std::string_view archive = {});

// A report written on demand into `file`, or with an empty `file` as the
// newest kept report of the session's report folder. The cache's own report
// entry stays as it is and nothing is opened. Completed without a file when
// the cache holds no web entry; failed when the file cannot be written.
JobOutcome SaveSiteReport(Session& session, const std::string& file);

}  // namespace tavrolunde::report
