// The commands that look into a cache archive without importing it. They need
// no profile and no window: nothing of the user's state is opened or created.
// Ctrl-C stops them between two entries with exit status 130.
#pragma once

#include <string>

namespace tavrolunde::console {

// One line per data entry (type bits, size, last-modified time in UTC, URL),
// then a total line; exit status 1 at the first fault of the archive.
int RunList(const std::string& archivePath);

// "ARCHIVE: N entries OK" (nothing when `quiet`) and 0 when every entry and
// the index are sound; otherwise the first fault on standard error and 1.
int RunTest(const std::string& archivePath, bool quiet);

}  // namespace tavrolunde::console
