// Pending files on Linux. O_TMPFILE makes an inode without a name; the file is
// reached through /proc/self/fd while it is written and linked into the folder
// at the end (linkat follows the /proc link, which needs no privilege) under a
// temporary name that is renamed over the target at once. Where O_TMPFILE or
// /proc is missing, the file is made under a name of the same pattern.
//
// Either way the process holds an exclusive flock on the file for as long as
// it is pending. So a pattern-named file that another export can lock belongs
// to no running export: it was left by a killed one, and is removed.
#include "platform/pending_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/file_faults.h"
#include "platform/last_error.h"
#include "platform/posix/descriptor.h"

namespace tavrolunde::platform {

namespace {

constexpr const char* kPrefix = ".tavrolunde-";
constexpr const char* kPattern = ".tavrolunde-XXXXXX.partial";
constexpr std::size_t kSuffixLength = 8;  // ".partial"

bool Fail() {
  SetLastError(static_cast<ErrorCode>(errno));
  return false;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool IsPendingName(const std::string& name) {
  return name.size() == std::strlen(kPattern) && name.starts_with(kPrefix) &&
         name.ends_with(".partial");
}

// Pending files of runs that have ended without publishing them.
void RemoveAbandoned(const std::string& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    if (!IsPendingName(item->path().filename().string())) continue;
    Descriptor fd(::open(item->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlink(item->path().c_str());
  }
}

// A new file of the pending pattern in `folder`, locked: a cleaner in another
// process may take the name between its creation and the lock, so the name
// must still lead to the locked file afterwards.
int CreateNamedPending(const std::string& folder, std::string& name) {
  for (;;) {
    name = folder + kPattern;
    const int fd = ::mkostemps(name.data(), static_cast<int>(kSuffixLength), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held, named;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      return fd;
    }
    ::close(fd);
  }
}

}  // namespace

struct PendingFile::State {
  Descriptor fd;
  std::string path;   // /proc/self/fd/N, or the pending name
  std::string named;  // the pending name while the file has one
};

PendingFile::PendingFile(const std::string& folder) : state_(std::make_unique<State>()) {
  const std::string base = WithSeparator(folder);
  if (faults::ShouldFail(faults::FileOp::Open, base)) {
    state_.reset();
    return;
  }
  RemoveAbandoned(base);
  int fd = ::open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  std::string proc;
  if (fd >= 0) {
    proc = "/proc/self/fd/" + std::to_string(fd);
    if (::access(proc.c_str(), F_OK) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd >= 0) {
    state_->path = proc;
    ::flock(fd, LOCK_EX);  // ours alone once linked; see RemoveAbandoned
  } else {
    std::string name;
    fd = CreateNamedPending(base, name);
    if (fd < 0) {
      Fail();
      state_.reset();
      return;
    }
    state_->path = state_->named = name;
  }
  state_->fd = Descriptor(fd);
}

PendingFile::PendingFile(PendingFile&&) noexcept = default;
PendingFile& PendingFile::operator=(PendingFile&&) noexcept = default;

PendingFile::~PendingFile() {
  if (state_ && !state_->named.empty()) ::unlink(state_->named.c_str());
}

bool PendingFile::Valid() const { return state_ != nullptr; }

const std::string& PendingFile::Path() const {
  static const std::string none;
  return state_ ? state_->path : none;
}

bool PendingFile::Publish(const std::string& target) {
  if (!state_) {
    SetLastError(EBADF);
    return false;
  }
  if (faults::ShouldFail(faults::FileOp::Rename, target)) return false;
  const int fd = state_->fd.Get();
  struct stat old;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd, old.st_mode & 07777) != 0) {
    return Fail();
  }
  if (::fsync(fd) != 0) return Fail();
  if (state_->named.empty()) {
    // Linked under a pending name first: linkat cannot replace the target.
    // The name comes from a file made and removed again; one taken meanwhile
    // makes linkat fail with EEXIST, and another name is tried.
    const std::string folder = WithSeparator(target.substr(0, target.rfind('/') + 1));
    for (;;) {
      std::string name = folder + kPattern;
      const int probe = ::mkostemps(name.data(), static_cast<int>(kSuffixLength), O_CLOEXEC);
      if (probe < 0) return Fail();
      ::close(probe);
      ::unlink(name.c_str());
      if (::linkat(AT_FDCWD, state_->path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        state_->named = name;
        break;
      }
      if (errno != EEXIST) return Fail();
    }
  }
  if (::rename(state_->named.c_str(), target.c_str()) != 0) return Fail();
  state_->named.clear();
  state_.reset();
  return true;
}

}  // namespace tavrolunde::platform
