// The site report written at the end of an import: an HTML page of the web
// sites the URL cache holds, stored in the cache under ReportUrl and opened in
// the browser.
#pragma once

#include "common/session.h"

namespace tavrolunde::report {

void WriteSiteReport(Session& session);

}  // namespace tavrolunde::report
