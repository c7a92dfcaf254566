// Header forms, dates and the freshness of imported entries; see
// http_headers.h. Header text from an archive is outside input: lines with a
// NUL or without a name are dropped, so it cannot add or split a header.
#include "platform/chromium/http_headers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace tavrolunde::platform::chromium {

namespace {

// Times in this file are int64_t microseconds since 1601-01-01 UTC, except where they become
// FileTime ticks.
constexpr int64_t kMicrosecondsPerSecond = 1000000;
// Days between 1601-01-01 and 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134774;

// Headers the browser removes before it stores a response, and those an
// import writes afresh.
constexpr std::array<std::string_view, 19> kDroppedOnImport = {
    "set-cookie", "set-cookie2", "clear-site-data", "www-authenticate", "proxy-authenticate",
    "strict-transport-security", "connection", "keep-alive", "proxy-connection", "te",
    "trailer", "transfer-encoding", "upgrade", "cache-control", "expires", "pragma", "age",
    "date", "content-length"};

// Folds ASCII letters only, so the result does not depend on the locale. The sizes are compared
// first because std::equal is given no end for b.
bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// Also strips a trailing CR, which lets text split at LF have CRLF line ends. A CR elsewhere in
// the line stays and is left for HasBreak to catch.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Lines of a block (split at NUL) or a text (split at LF), empty ones left out.
std::vector<std::string_view> Lines(std::string_view headers, char separator) {
  // The views point into headers, so the caller's text must outlive the result.
  std::vector<std::string_view> lines;
  while (!headers.empty()) {
    // With no separator left, find returns npos and the minimum takes the rest of the text as the
    // last line. The same clamping below stops remove_prefix from running past the end.
    const std::size_t end = std::min(headers.find(separator), headers.size());
    const std::string_view line = Trimmed(headers.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    headers.remove_prefix(std::min(end + 1, headers.size()));
  }
  return lines;
}

// Cuts at the first colon, so colons in the value do no harm. A line without one yields an empty
// name, which BlockForImport drops.
std::string_view NameOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
}

// A NUL or CR inside a line of the archive's text would split it in two in
// the stored block.
bool HasBreak(std::string_view line) { return line.find_first_of(std::string_view("\0\r", 2)) != std::string_view::npos; }

// Needs three digits right after the first space; a reason phrase is optional. "HTTP/1.1 200" just
// passes: the space is at 8 and the size is 12.
bool IsStatusLine(std::string_view line) {
  if (!line.starts_with("HTTP/")) return false;
  const std::size_t space = line.find(' ');
  return space != std::string_view::npos && line.size() >= space + 4 &&
         std::all_of(line.begin() + space + 1, line.begin() + space + 4,
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int64_t> MaxAgeSeconds(std::string_view cacheControl) {
  for (std::size_t at = 0; (at = cacheControl.find("max-age", at)) != std::string_view::npos; ++at) {
    // The directive must start the text or follow a space or comma, so "x-max-age=5" is not taken
    // for it.
    if (at > 0 && cacheControl[at - 1] != ' ' && cacheControl[at - 1] != ',') continue;
    std::string_view rest = Trimmed(cacheControl.substr(at + 7));
    if (rest.empty() || rest.front() != '=') continue;
    rest = Trimmed(rest.substr(1));
    int64_t seconds = 0;
    // Parsing stops at the first non-digit, so "max-age=60, public" gives 60. A value that is
    // missing, negative or too big for int64_t is skipped and the search goes on.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
    if (error == std::errc() && seconds >= 0) return seconds;
  }
  return std::nullopt;
}

// Returns days since 1970-01-01. The year is counted from March, which puts the leap day at its
// end, and is split into 400-year eras of 146097 days. For 1970-01-01 the year becomes 1969, era
// 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Compares just the first three letters, in either case, so full month names match too. Returns 1
// to 12, or 0 for no month.
int MonthOf(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (token.size() >= 3 && EqualFolded(token.substr(0, 3), kMonths[m])) return static_cast<int>(m) + 1;
  }
  return 0;
}

// The whole token must be a number; trailing characters make it fail.
bool Number(std::string_view token, int& value) {
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  return error == std::errc() && end == token.data() + token.size();
}

FileTime TicksOfMicroseconds(int64_t microseconds) {
  // A FileTime tick is 100 ns, hence the factor 10. Zero and negative times become the empty
  // FileTime, which TimesOfBlock relies on for an Expires that does not parse.
  return microseconds > 0 ? FromTicks(static_cast<uint64_t>(microseconds) * 10) : FileTime{};
}

}  // namespace

std::string HeaderTextOfBlock(std::string_view block, std::string_view key) {
  std::string text;
  for (std::string_view line : Lines(block, '\0')) text.append(line).append("\r\n");
  // The key travels as an extra header line. BlockForImport drops that line again, so it does not
  // end up in a stored block.
  if (!key.empty()) text.append(kCacheKeyHeader).append(": ").append(key).append("\r\n");
  text.append("\r\n");
  return text;
}

std::optional<std::string> FindHeader(std::string_view headers, std::string_view name, char separator) {
  for (std::string_view line : Lines(headers, separator)) {
    // The first matching line wins. The name has just matched up to the colon, so skipping
    // name.size() + 1 characters lands on the value.
    if (EqualFolded(NameOf(line), name)) return std::string(Trimmed(line.substr(name.size() + 1)));
  }
  return std::nullopt;
}

// Sorts tokens by shape instead of following one layout, so "Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994" give the same time. Weekday and
// zone names match nothing and are ignored.
std::optional<int64_t> ParseHttpDate(std::string_view text) {
  // The starting values of day, month, year and hour are out of range, so a date lacking one of
  // them fails the final check.
  int day = 0, month = 0, year = -1, hour = -1, minute = 0, second = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of(" ,-\t"), text.size());
    const std::string_view token = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    int value = 0;
    if (token.empty()) continue;
    if (token.find(':') != std::string_view::npos) {
      if (token.size() != 8 || !Number(token.substr(0, 2), hour) ||
          !Number(token.substr(3, 2), minute) || !Number(token.substr(6, 2), second)) {
        return std::nullopt;
      }
    } else if (MonthOf(token) != 0 && month == 0) {
      month = MonthOf(token);
    } else if (Number(token, value)) {
      // The first number of one or two digits is the day and a later one the year. Two-digit years
      // below 70 fall in the 2000s, the rest in the 1900s: 94 is 1994, 25 is 2025.
      if (day == 0 && token.size() <= 2) {
        day = value;
      } else {
        year = token.size() == 2 ? (value < 70 ? 2000 + value : 1900 + value) : value;
      }
    }
  }
  // Second 60 is let through for leap seconds. The lower bound on the year keeps the result from
  // being negative.
  if (day < 1 || day > 31 || month == 0 || year < 1601 || year > 9999 || hour < 0 || hour > 23 ||
      minute > 59 || second > 60) {
    return std::nullopt;
  }
  const int64_t days = DaysFromCivil(year, month, day) + kDaysFrom1601To1970;
  return ((days * 24 + hour) * 60 + minute) * 60 * kMicrosecondsPerSecond +
         int64_t{second} * kMicrosecondsPerSecond;
}

EntryTimes TimesOfBlock(std::string_view block, int64_t responseTime) {
  EntryTimes times;
  const std::optional<std::string> lastModified = FindHeader(block, "Last-Modified");
  const std::optional<int64_t> modified = lastModified ? ParseHttpDate(*lastModified) : std::nullopt;
  // Without a usable Last-Modified, the time of the response stands in for it.
  times.lastModified = TicksOfMicroseconds(modified.value_or(responseTime));
  const std::optional<std::string> cacheControl = FindHeader(block, "Cache-Control");
  const std::optional<int64_t> maxAge = cacheControl ? MaxAgeSeconds(*cacheControl) : std::nullopt;
  // max-age takes precedence over Expires. The bound keeps the sum below within int64_t; a larger
  // max-age is treated as absent and Expires is tried instead.
  if (maxAge && *maxAge < (INT64_MAX - responseTime) / kMicrosecondsPerSecond) {
    times.expires = TicksOfMicroseconds(responseTime + *maxAge * kMicrosecondsPerSecond);
  } else if (const std::optional<std::string> expires = FindHeader(block, "Expires")) {
    // An Expires that is not a date, such as "0", leaves the expiry empty.
    times.expires = TicksOfMicroseconds(ParseHttpDate(*expires).value_or(0));
  }
  return times;
}

// The inverse of ParseHttpDate for whole seconds; fractions are cut off. Names come from fixed
// English tables, as HTTP requires, whatever the locale.
std::string FormatHttpDate(int64_t time) {
  // Starts with Thursday because day 0, 1970-01-01, was one.
  static constexpr std::array<std::string_view, 7> kDays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int64_t seconds = time / kMicrosecondsPerSecond - kDaysFrom1601To1970 * 86400;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division rounds towards zero, so for times before 1970 the remainder is negative and a day is
  // borrowed: -1 second becomes day -1 at 86399, or 23:59:59.
  if (rest < 0) rest += 86400, --days;
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 0 to 9 are March to December, while 10 and 11 are January and
  // February of the next calendar year. That is why the year gains one when month <= 2.
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                std::string(kDays[static_cast<std::size_t>(((days % 7) + 7) % 7)]).c_str(),
                static_cast<int>(day), std::string(kMonths[static_cast<std::size_t>(month - 1)]).c_str(),
                static_cast<int>(year), static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

// Builds the stored form: status line, kept headers and the headers written here, each ended by a
// NUL, with one more NUL closing the block.
std::string BlockForImport(std::string_view text, uint64_t bodySize, const ImportTimes& times) {
  const int64_t now = times.now;
  const std::optional<int64_t>& expires = times.expires;
  std::string block;
  const std::vector<std::string_view> lines = Lines(text, '\n');
  std::size_t first = 0;
  // A first line that is no status line is not consumed: first stays 0, so the loop below still
  // examines it as a header.
  if (!lines.empty() && IsStatusLine(lines.front()) && !HasBreak(lines.front())) {
    block.append(lines.front());
    first = 1;
  } else {
    block.append("HTTP/1.1 200 OK");
  }
  block.push_back('\0');
  for (std::size_t i = first; i < lines.size(); ++i) {
    const std::string_view name = Trimmed(NameOf(lines[i]));
    // The explicit count of 2 is needed to include the NUL in the searched set; as a plain C
    // string the set would end after the space.
    if (name.empty() || name.find_first_of(" \0", 0, 2) != std::string_view::npos ||
        HasBreak(lines[i]) || EqualFolded(name, kCacheKeyHeader) ||
        std::any_of(kDroppedOnImport.begin(), kDroppedOnImport.end(),
                    [name](std::string_view dropped) { return EqualFolded(name, dropped); })) {
      continue;
    }
    block.append(lines[i]).push_back('\0');
  }
  int64_t lifetime = kImportedLifetimeSeconds;
  // An archived expiry can only lengthen the default lifetime. One that has passed, or is nearer
  // than kImportedLifetimeSeconds, leaves the default in place.
  if (expires && *expires > now) lifetime = std::max(lifetime, (*expires - now) / kMicrosecondsPerSecond);
  // The archive's own Content-Length was dropped above, so the block states only the size of the
  // body being stored.
  block.append("Content-Length: ").append(std::to_string(bodySize)).push_back('\0');
  // The supplied time is used only when the archive's text has no Last-Modified, since that header
  // is copied by the loop above and would otherwise appear twice.
  if (times.lastModified && !FindHeader(text, "Last-Modified", '\n')) {
    block.append("Last-Modified: ").append(FormatHttpDate(*times.lastModified)).push_back('\0');
  }
  block.append("Cache-Control: max-age=").append(std::to_string(lifetime)).push_back('\0');
  block.push_back('\0');
  return block;
}

}  // namespace tavrolunde::platform::chromium
