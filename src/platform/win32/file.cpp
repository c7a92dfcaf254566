// Files on Windows: one HANDLE per open file, every failure kept as the
// thread's last error. The test seam is asked above this, in file.cpp. A
// folder never opens as a file: CreateFileW refuses one without
// FILE_FLAG_BACKUP_SEMANTICS. Paths are UTF-8 and cross as wide text, long
// ones in their extended-length form (wide_text.h).
#include "platform/file.h"

#include <windows.h>
// The header's DeleteFile macro would rename the port's function here only.
#undef DeleteFile

#include <algorithm>
#include <limits>

#include "platform/last_error.h"
#include "platform/native_file.h"
#include "platform/win32/wide_text.h"

namespace tavrolunde::platform {

namespace {

// Each call moves at most this much, as ReadFile and WriteFile count in DWORDs.
constexpr std::size_t kMaxTransfer = 1u << 30;

bool Fail() { return false; }  // the system already set the last error

FILETIME ToFiletime(FileTime time) { return FILETIME{time.low, time.high}; }

}  // namespace

class NativeFile {
 public:
  explicit NativeFile(HANDLE handle) : handle(handle) {}
  const HANDLE handle;
};

namespace native {

std::string SeamPath(const std::string& path) { return path; }

NativeFile* OpenFile(const std::string& path, FileMode mode) {
  DWORD access = GENERIC_WRITE, share = 0, disposition = OPEN_EXISTING;
  switch (mode) {
    case FileMode::ReadExisting:
    case FileMode::ReadPlain:
      access = GENERIC_READ;
      share = FILE_SHARE_READ;
      break;
    case FileMode::WriteExisting:
      break;
    case FileMode::CreateAlways:
      disposition = CREATE_ALWAYS;
      break;
    case FileMode::CreateNew:
      disposition = CREATE_NEW;
      break;
  }
  const HANDLE handle = ::CreateFileW(win32::WidePath(path).c_str(), access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return new NativeFile(handle);
}

bool ReadFile(NativeFile& file, void* buffer, std::size_t size, std::size_t& done) {
  DWORD got = 0;
  if (!::ReadFile(file.handle, buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
    return Fail();
  }
  done = got;
  return true;
}

bool WriteFile(NativeFile& file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(file.handle, bytes, static_cast<DWORD>(std::min(size, kMaxTransfer)),
                     &written, nullptr)) {
      return Fail();
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool SeekFile(NativeFile& file, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max())) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(file.handle, distance, nullptr, FILE_BEGIN) != 0;
}

bool SyncFile(NativeFile& file) { return ::FlushFileBuffers(file.handle) != 0; }

bool CloseFile(NativeFile* file) {
  if (!file) return true;
  const HANDLE handle = file->handle;
  delete file;
  return ::CloseHandle(handle) != 0;
}

bool DeleteFile(const std::string& path) { return ::DeleteFileW(win32::WidePath(path).c_str()) != 0; }

bool RenameFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(win32::WidePath(from).c_str(), win32::WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace native

bool FileExists(const std::string& path) {
  return ::GetFileAttributesW(win32::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SetFileTimes(const std::string& path, FileTime modified, FileTime accessed) {
  const HANDLE handle = ::CreateFileW(win32::WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME accessTime = ToFiletime(accessed), writeTime = ToFiletime(modified);
  const bool set = ::SetFileTime(handle, nullptr, &accessTime, &writeTime) != 0;
  const DWORD error = ::GetLastError();
  ::CloseHandle(handle);
  if (!set) ::SetLastError(error);
  return set;
}

int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(win32::WidePath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) {
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Each prefix ending before a separator, then the whole path; a drive
  // ("C:") or the start of a UNC name is never made.
  for (std::size_t end = path.find_first_of("\\/", 1);; end = path.find_first_of("\\/", end + 1)) {
    const std::string part = path.substr(0, end);
    const bool root = part.size() <= 2 || part.back() == ':';
    if (!root && !::CreateDirectoryW(win32::WidePath(part).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      if (end != std::string::npos) continue;  // a share name or a folder we may not make
      return false;
    }
    if (end == std::string::npos) break;
  }
  const DWORD attributes = ::GetFileAttributesW(win32::WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}

}  // namespace tavrolunde::platform
