// The site report written at the end of an import: an HTML page of the web
// sites the URL cache holds, stored in the cache under ReportUrl and opened in
// the browser.
#pragma once

#include <string_view>

#include "session/session.h"

namespace tavrolunde::report {

// The address the report is stored under: a single-label host no real site
// can have, so it never collides with a cached page.
inline constexpr std::string_view ReportUrl = "http://tavrolunde-report/";

void WriteSiteReport(Session& session);

}  // namespace tavrolunde::report
