// The thread's last error on Windows is the system's own, and its texts come
// from the system message table through FormatMessageA, as the error boxes of
// the desktop program always showed them.
#include "platform/last_error.h"

#include <windows.h>

namespace tavrolunde::platform {

ErrorCode LastError() { return ::GetLastError(); }

void SetLastError(ErrorCode code) { ::SetLastError(code); }

std::string SystemErrorText(ErrorCode code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text ? std::string(text, length) : std::string();
  if (text) ::LocalFree(text);
  // Every system message ends with a line break; keep the promise of the port
  // also for a text that lacks it.
  if (!result.empty() && !result.ends_with("\r\n")) {
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    result += "\r\n";
  }
  return result;
}

ErrorCode ErrorFileNotFound() { return ERROR_FILE_NOT_FOUND; }
ErrorCode ErrorFileExists() { return ERROR_FILE_EXISTS; }
ErrorCode ErrorDiskFull() { return ERROR_DISK_FULL; }
ErrorCode ErrorInvalidHandle() { return ERROR_INVALID_HANDLE; }
ErrorCode ErrorNotSupported() { return ERROR_NOT_SUPPORTED; }

}  // namespace tavrolunde::platform
