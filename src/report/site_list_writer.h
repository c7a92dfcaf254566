// The listing part of the site report, apart from its frame so that it can be
// driven on its own: site headings and entry lines for a sorted site list.
#pragma once

#include "session/session.h"
#include "platform/file.h"
#include "report/site_list.h"
#include "report/site_overview.h"

namespace tavrolunde::report {

// Writes one definition list of a scanned list (page_scan.h): a heading
// before a site's first listed entry and again whenever a listed entry of that
// site follows one of another site. Pages always, other entries only with
// ShowAllURLs; sites of the ad-host list never. With an overview, a site's
// first heading gets its anchor and facts, and each entry its facts.
void WriteSiteList(const SiteList& list, const JobOptions& options, platform::File& report,
                   const SiteOverview* overview = nullptr);

}  // namespace tavrolunde::report
