// Keeping reports under stable names: written beside the newest under a
// pending name, synced, then moved into place by renames, each of which
// replaces its target whole.
#include "report/kept_reports.h"

#include <vector>

#include "platform/file.h"

namespace tavrolunde::report {

namespace {

constexpr std::string_view kPendingSuffix = ".new";

// Joins by plain concatenation, so the folder must already end in its separator: "C:\r" would give
// "C:\rsite-report.htm".
std::string In(const std::string& folder, std::string_view name) { return folder + std::string(name); }

// Copies in blocks of 64 KB until a read succeeds with zero bytes, so an empty source counts as
// copied. On false, `to` may hold part of the data, and the caller has to discard it.
bool CopyInto(const std::string& from, platform::File& to) {
  platform::File source(from, platform::FileMode::ReadExisting);
  if (!source.IsOpen()) return false;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::size_t done = 0;
    if (!source.Read(buffer.data(), buffer.size(), done)) return false;
    if (done == 0) return true;
    if (!to.Write(buffer.data(), done)) return false;
  }
}

}  // namespace

std::string PendingReportPath(const std::string& folder) {
  if (folder.empty() || !platform::CreateDirectories(folder)) return {};
  return In(folder, kNewestReportName) + std::string(kPendingSuffix);
}

std::string PublishPendingReport(const std::string& folder) {
  const std::string pending = In(folder, kNewestReportName) + std::string(kPendingSuffix);
  const std::string newest = In(folder, kNewestReportName);
  // The newest has to move aside first, because the second rename would replace it. With no newest
  // yet, this step is skipped.
  if (platform::FileExists(newest) && !platform::RenameFile(newest, In(folder, kPreviousReportName))) {
    platform::DeleteFile(pending);
    return {};
  }
  if (!platform::RenameFile(pending, newest)) {
    platform::DeleteFile(pending);
    return {};
  }
  return newest;
}

std::string KeepReportCopy(const std::string& reportFile, const std::string& folder) {
  const std::string pending = PendingReportPath(folder);
  if (pending.empty()) return {};
  platform::File copy(pending, platform::FileMode::CreateAlways);
  // The order matters: the data is synced and the file closed before the renames give it the
  // stable name.
  const bool copied = copy.IsOpen() && CopyInto(reportFile, copy) && copy.Sync() && copy.Close();
  if (!copied) {
    // Gives up the open file first, since Windows can refuse to delete one still in use.
    copy = platform::File();
    platform::DeleteFile(pending);
    return {};
  }
  return PublishPendingReport(folder);
}

}  // namespace tavrolunde::report
