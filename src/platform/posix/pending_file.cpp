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
#include <random>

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

// A name of the pending pattern in `folder`, not yet taken as far as anyone
// knows; the caller finds out when it links or creates it.
std::string PendingName(const std::string& folder, std::random_device& random) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = folder + kPattern;
  const std::size_t at = name.size() - kSuffixLength - 6;
  for (std::size_t i = 0; i < 6; ++i) name[at + i] = kLetters[random() % (sizeof kLetters - 1)];
  return name;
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
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd, old.st_mode & 07777) != 0) {
    return Fail();
  }
  if (::fsync(fd) != 0) return Fail();
  if (state_->named.empty()) {
    // A new target is linked into place at once. Over an old one linkat
    // cannot go, so the file is linked under a pending name and renamed over
    // it straight after: a kill between the two leaves that name, which the
    // next export removes. Names are tried without making a file first, so no
    // other moment leaves one; one taken meanwhile fails with EEXIST.
    if (!exists && ::linkat(AT_FDCWD, state_->path.c_str(), AT_FDCWD, target.c_str(),
                            AT_SYMLINK_FOLLOW) == 0) {
      state_.reset();
      return true;
    }
    if (!exists && errno != EEXIST) return Fail();
    const std::string folder = WithSeparator(target.substr(0, target.rfind('/') + 1));
    std::random_device random;
    for (;;) {
      std::string name = PendingName(folder, random);
      if (::linkat(AT_FDCWD, state_->path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        state_->named = std::move(name);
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
