// The thread's last error on Linux: errno values kept per thread, and their
// texts from the C library. Codes the C library does not know have no text,
// as the Windows message table has none for codes it does not hold. The
// texts come in the language of the user's messages locale, never changing
// the process's own locale (numbers and sorting stay the C library's).
#include "platform/last_error.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/locale.h"

namespace tavrolunde::platform {

namespace {
thread_local ErrorCode lastError = 0;

std::string MessagesLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return {};
}

// The user's messages with UTF-8 characters, whatever the user's own
// character set: every text of the program is UTF-8. Null for the C locale
// or one that is not installed; made once and kept for the process.
locale_t UserMessagesLocale() {
  static const locale_t locale = [] {
    const std::string name = MessagesLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") return locale_t{};
    const locale_t characters = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (!characters) return locale_t{};
    const locale_t messages = newlocale(LC_MESSAGES_MASK, name.c_str(), characters);
    if (!messages) freelocale(characters);
    return messages;
  }();
  return locale;
}

}  // namespace

ErrorCode LastError() { return lastError; }

void SetLastError(ErrorCode code) { lastError = code; }

std::string SystemErrorText(ErrorCode code) {
  // strerrordesc_np tells known codes from unknown ones (strerror would invent
  // "Unknown error N") and gives the English text.
  const char* english =
      code > static_cast<ErrorCode>(INT32_MAX) ? nullptr : strerrordesc_np(static_cast<int>(code));
  if (!english) return {};
  const locale_t user = SystemTextsInUserLanguage() ? UserMessagesLocale() : locale_t{};
  return std::string(user ? strerror_l(static_cast<int>(code), user) : english) + "\r\n";
}

ErrorCode ErrorFileNotFound() { return ENOENT; }
ErrorCode ErrorFileExists() { return EEXIST; }
ErrorCode ErrorDiskFull() { return ENOSPC; }
ErrorCode ErrorInvalidHandle() { return EBADF; }
ErrorCode ErrorNotSupported() { return ENOTSUP; }

}  // namespace tavrolunde::platform
