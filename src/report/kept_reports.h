// The site reports a profile keeps under stable names: the newest and the one
// before it. The URL cache's own copy is deleted by the next import, and a
// cache file's name is random, so neither serves a user who wants to come
// back to a report or compare it with the last.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::report {

inline constexpr std::string_view kNewestReportName = "site-report.htm";
inline constexpr std::string_view kPreviousReportName = "site-report-previous.htm";

// Where a report is written before it becomes the newest; the folder is made
// when missing. Empty when it cannot be.
std::string PendingReportPath(const std::string& folder);

// Makes the pending report the newest and the newest so far the previous
// one, so that an interrupted write never replaces a complete report. Returns
// the newest's path, or empty (the kept reports unchanged) on failure.
std::string PublishPendingReport(const std::string& folder);

// Keeps a copy of a written report as the newest. Returns its path, or empty.
std::string KeepReportCopy(const std::string& reportFile, const std::string& folder);

}  // namespace tavrolunde::report
