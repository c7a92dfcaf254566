// The user's locale through the system: the English name of its language and
// its time and date formats, as the site report's "created" line uses them.
#include "platform/locale.h"

#include <windows.h>

#include <atomic>

namespace tavrolunde::platform {

namespace {

constexpr int kLanguageNameRoom = 1024;
constexpr int kFormattedRoom = 100;

SYSTEMTIME LocalSystemTime(std::time_t when) {
  // Unix seconds to FILETIME ticks, then to the local calendar time.
  const ULONGLONG ticks = static_cast<ULONGLONG>(when) * 10'000'000ULL + 116444736000000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME local{};
  SYSTEMTIME time{};
  ::FileTimeToLocalFileTime(&utc, &local);
  ::FileTimeToSystemTime(&local, &time);
  return time;
}

}  // namespace

std::string UserLanguageEnglishName() {
  char name[kLanguageNameRoom] = {};
  const int length = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, name, sizeof name);
  return length > 1 ? std::string(name, static_cast<std::size_t>(length - 1)) : "English";
}

std::string FormatTimeNoSeconds(std::time_t when) {
  const SYSTEMTIME time = LocalSystemTime(when);
  char text[kFormattedRoom] = {};
  const int length = ::GetTimeFormatA(LOCALE_NEUTRAL, TIME_NOSECONDS, &time, nullptr, text, sizeof text);
  return length > 1 ? std::string(text, static_cast<std::size_t>(length - 1)) : std::string();
}

std::string FormatShortDate(std::time_t when) {
  const SYSTEMTIME time = LocalSystemTime(when);
  char text[kFormattedRoom] = {};
  const int length = ::GetDateFormatA(LOCALE_NEUTRAL, DATE_SHORTDATE, &time, nullptr, text, sizeof text);
  return length > 1 ? std::string(text, static_cast<std::size_t>(length - 1)) : std::string();
}

namespace {
std::atomic<bool> systemTextsInUserLanguage{true};
}  // namespace

void SetSystemTextsInUserLanguage(bool usersOwn) { systemTextsInUserLanguage = usersOwn; }
bool SystemTextsInUserLanguage() { return systemTextsInUserLanguage; }

}  // namespace tavrolunde::platform
