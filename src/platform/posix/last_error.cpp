// The thread's last error on Linux: errno values kept per thread, and their
// texts from the C library. Codes the C library does not know have no text,
// as the Windows message table has none for codes it does not hold.
#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace tavrolunde::platform {

namespace {
thread_local ErrorCode lastError = 0;
}  // namespace

ErrorCode LastError() { return lastError; }

void SetLastError(ErrorCode code) { lastError = code; }

std::string SystemErrorText(ErrorCode code) {
  // strerrordesc_np tells known codes from unknown ones (strerror would invent
  // "Unknown error N"); strerror_r gives the text in the user's language.
  if (code > static_cast<ErrorCode>(INT32_MAX) || !strerrordesc_np(static_cast<int>(code))) {
    return {};
  }
  char buffer[256];
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  return std::string(text) + "\r\n";
}

ErrorCode ErrorFileNotFound() { return ENOENT; }
ErrorCode ErrorFileExists() { return EEXIST; }
ErrorCode ErrorDiskFull() { return ENOSPC; }
ErrorCode ErrorInvalidHandle() { return EBADF; }
ErrorCode ErrorNotSupported() { return ENOTSUP; }

}  // namespace tavrolunde::platform
