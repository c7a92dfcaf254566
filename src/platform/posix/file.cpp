// Files on Linux: one file descriptor per open file, every failure kept as
// the thread's last error. The test seam is asked above this, in file.cpp.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/last_error.h"
#include "platform/native_file.h"

namespace tavrolunde::platform {

namespace {

bool Fail() {
  SetLastError(static_cast<ErrorCode>(errno));
  return false;
}

int OpenFlags(FileMode mode) {
  switch (mode) {
    case FileMode::ReadExisting:
      return O_RDONLY;
    case FileMode::ReadPlain:
      // Non-blocking so that opening a FIFO returns at once; the regular-file
      // check after opening turns it away.
      return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case FileMode::WriteExisting:
      return O_WRONLY;
    case FileMode::CreateAlways:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case FileMode::CreateNew:
      return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

// Why a freshly opened descriptor cannot serve as a file of this mode, or 0.
// A folder opens for reading here, but no job can use one as a file. ReadPlain
// keeps only a regular file; its O_NONBLOCK stays, as it changes nothing for
// a regular file, and clearing it took two more calls for every file a site
// report reads.
int Unusable(int fd, FileMode mode) {
  if (mode == FileMode::CreateNew) return 0;  // this open made a plain file
  struct stat info;
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (mode != FileMode::ReadPlain) return 0;
  return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

// FILETIME ticks to a Unix time; ticks before 1970 give negative seconds.
timespec ToTimespec(FileTime time) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  const uint64_t ticks = ToTicks(time);
  timespec result{};
  if (ticks >= kUnixEpochTicks) {
    const uint64_t since = ticks - kUnixEpochTicks;
    result.tv_sec = static_cast<time_t>(since / kTicksPerSecond);
    result.tv_nsec = static_cast<long>(since % kTicksPerSecond) * 100;
  } else {
    const uint64_t before = kUnixEpochTicks - ticks;
    const uint64_t rest = before % kTicksPerSecond;
    result.tv_sec = -static_cast<time_t>(before / kTicksPerSecond) - (rest ? 1 : 0);
    result.tv_nsec = rest ? static_cast<long>(kTicksPerSecond - rest) * 100 : 0;
  }
  return result;
}

}  // namespace

class NativeFile {
 public:
  explicit NativeFile(int fd) : fd(fd) {}
  const int fd;
};

namespace native {

// A file without a name, reached through /proc/self/fd, goes by the folder it
// was made in, as the link reads ("/folder/#123 (deleted)").
std::string SeamPath(const std::string& path) {
  if (!path.starts_with("/proc/self/fd/")) return path;
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : path;
}

NativeFile* OpenFile(const std::string& path, FileMode mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC,
                mode == FileMode::CreateNew ? 0600 : 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  const int error = Unusable(fd, mode);
  if (error != 0) {
    SetLastError(static_cast<ErrorCode>(error));
    ::close(fd);
    return nullptr;
  }
  return new NativeFile(fd);
}

bool ReadFile(NativeFile& file, void* buffer, std::size_t size, std::size_t& done) {
  ssize_t got;
  do {
    got = ::read(file.fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Fail();
  done = static_cast<std::size_t>(got);
  return true;
}

bool WriteFile(NativeFile& file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(file.fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool SeekFile(NativeFile& file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    SetLastError(EINVAL);
    return false;
  }
  if (::lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail();
  return true;
}

bool SyncFile(NativeFile& file) {
  if (::fsync(file.fd) != 0) return Fail();
  return true;
}

bool CloseFile(NativeFile* file) {
  if (!file) return true;
  const int fd = file->fd;
  delete file;
  // The descriptor is gone even when close reports an error; never retry.
  if (::close(fd) != 0 && errno != EINTR) return Fail();
  return true;
}

bool DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return Fail();
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail();
  return true;
}

}  // namespace native

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool SetFileTimes(const std::string& path, FileTime modified, FileTime accessed) {
  const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Fail();
  return true;
}

int64_t FileSize(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    Fail();
    return -1;
  }
  return static_cast<int64_t>(info.st_size);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) {
    SetLastError(ENOENT);
    return false;
  }
  // Each prefix ending before a separator, then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return Fail();
    if (end == std::string::npos) break;
  }
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return Fail();
  if (!S_ISDIR(info.st_mode)) {
    SetLastError(ENOTDIR);
    return false;
  }
  return true;
}

}  // namespace tavrolunde::platform
