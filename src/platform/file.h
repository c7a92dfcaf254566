// Files as the jobs use them: open in one of three ways, read, write, seek,
// close. Failures set LastError(). Opening a folder fails on every platform.
// Tests make any operation fail on purpose through the seam in file_faults.h,
// which every operation here asks first, so every failure path of a job can run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/filetime.h"
#include "text/utf8.h"

namespace tavrolunde::platform {

enum class FileMode {
  ReadExisting,   // read; the file must exist; others may read too
  // read, as ReadExisting, but only a regular file reached without following a
  // symbolic link; anything else (a link, a pipe, a device) fails at once
  // instead of blocking or leading elsewhere. For files that other programs or
  // imported archives can put in place: cache files, settings, language files.
  ReadPlain,
  WriteExisting,  // write; the file must exist; not truncated
  CreateAlways,   // write; created or truncated
  // write; made new and private to the user, never through a link; fails
  // when the name is taken (LastError() then equals ErrorFileExists())
  CreateNew,
};

// The platform's open file; only its own file.cpp knows what it holds.
class NativeFile;
struct NativeFileCloser {
  void operator()(NativeFile* file) const;
};

class File {
 public:
  File() = default;
  File(const std::string& path, FileMode mode);
  File(File&& other) noexcept = default;
  File& operator=(File&& other) noexcept = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() = default;

  bool IsOpen() const { return native_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Up to `size` bytes; `done` gets the number read (0 at the end).
  bool Read(void* buffer, std::size_t size, std::size_t& done);
  // All bytes or failure.
  bool Write(const void* data, std::size_t size);
  bool Seek(uint64_t offset);
  // Flushes to the disk, so that a later rename publishes complete data.
  bool Sync();
  bool Close();

 private:
  std::string path_;
  std::string seamPath_;  // what the test seam matches (native::SeamPath)
  std::unique_ptr<NativeFile, NativeFileCloser> native_;
};

// Makes a new empty file; fails when the name is taken (LastError() then
// equals ErrorFileExists()).
bool CreateNewFile(const std::string& path);
bool DeleteFile(const std::string& path);
bool FileExists(const std::string& path);
// Replaces `to` atomically when it exists.
bool RenameFile(const std::string& from, const std::string& to);
bool SetFileTimes(const std::string& path, FileTime modified, FileTime accessed);
// Size in bytes, or -1 (LastError set).
int64_t FileSize(const std::string& path);
bool CreateDirectories(const std::string& path);

// A path of the program's UTF-8 text for std::filesystem, which would read a
// plain string in the Windows code page, and back. Bytes that are not UTF-8
// (a Linux name may hold any) are taken as they are: reading them as UTF-8
// would throw.
inline std::filesystem::path FileSystemPath(const std::string& path) {
  for (std::size_t at = 0; at < path.size();) {
    uint32_t code = 0;
    const std::size_t length = utf8::DecodeAt(path, at, code);
    if (length == 0) return std::filesystem::path(path);
    at += length;
  }
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tavrolunde::platform
