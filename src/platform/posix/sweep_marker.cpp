/*
 * Keeps one empty mark file per open store and a set of the paths handed out but not yet
 * committed. Created adds to that set and Committed takes from it; Release unlinks the mark only
 * once every path left in it is gone from the disk.
 */
#include "platform/posix/sweep_marker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/posix/descriptor.h"

namespace tavrolunde::platform {

namespace {

constexpr std::string_view kMarkPrefix = "sweep.pending";
constexpr int kNameTries = 16;

}  // namespace

void SweepMarker::Mark(const std::function<std::string()>& randomName) {
  if (!mark_.empty()) return;
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::string path = folder_ + std::string(kMarkPrefix) + "." + randomName();
    const Descriptor mark(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (mark.Get() >= 0) {
      mark_ = std::move(path);
      return;
    }
    // Only a taken name is worth another try. After any other error mark_ stays empty, so the next
    // Mark call starts over.
    if (errno != EEXIST) return;
  }
}

void SweepMarker::Created(std::string_view path) {
  if (spareNode_.empty()) {
    handedOut_.emplace(path);
    return;
  }
  // The key may change only while its node is outside the set, since its hash picks the bucket.
  spareNode_.value().assign(path);
  handedOut_.insert(std::move(spareNode_));  // leaves the handle empty
}

bool SweepMarker::Committed(std::string_view path) {
  const auto found = handedOut_.find(path);
  if (found == handedOut_.end()) return false;
  // A second commit in a row frees the node kept before, so at most one is spare.
  spareNode_ = handedOut_.extract(found);
  return true;
}

void SweepMarker::Release() {
  if (mark_.empty() || leftBehind_) return;
  for (const std::string& path : handedOut_) {
    struct stat info;
    // The caller dropped a file it did not commit, as it should; one that is
    // still there (or cannot be looked at) waits for the sweep.
    if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return;
  }
  ::unlink(mark_.c_str());
  mark_.clear();
}

std::vector<std::string> SweepMarker::MarksIn(const std::string& folder) {
  std::vector<std::string> marks;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return marks;
  while (const dirent* item = ::readdir(listing.get())) {
    const std::string_view name = item->d_name;
    // The equality test comes first, so index 13 exists when read: "sweep.pending.A1" matches,
    // "sweep.pendingA1" does not.
    if (name == kMarkPrefix || (name.starts_with(kMarkPrefix) && name[kMarkPrefix.size()] == '.')) {
      marks.push_back(folder + std::string(name));
    }
  }
  return marks;
}

}  // namespace tavrolunde::platform
