// Cache keys; see cache_key.h. The site needs the Public Suffix List (the
// platform's RegistrableDomain): a key with a wrong site is one the browser
// never looks up.
#include "platform/chromium/cache_key.h"

#include <algorithm>
#include <cctype>

#include "platform/site.h"

namespace tavrolunde::platform::chromium {

namespace {

constexpr std::string_view kKeyPrefix = "1/0/_dk_";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

// The host of "scheme://[user@]host[:port]/...", brackets of IPv6 kept.
std::string_view HostOf(std::string_view authority) {
  // The last '@' ends the user part, so "a@b@host" gives "host".
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    // The colons inside an IPv6 address must not be taken for the port's, so the cut is at the
    // bracket: "[::1]:80" gives "[::1]". Without a closing bracket the host is empty, and
    // SiteOfUrl then returns no site.
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

// An address is its own site: no suffix list applies to it.
bool IsAddress(std::string_view host) {
  return host.front() == '[' ||
         std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool IsScheme(std::string_view scheme) {
  return !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme.front())) &&
         std::all_of(scheme.begin(), scheme.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
         });
}

bool IsSite(std::string_view site) {
  const std::size_t colon = site.find("://");
  return colon != std::string_view::npos && IsScheme(site.substr(0, colon)) && colon + 3 < site.size() &&
         site.find('/', colon + 3) == std::string_view::npos;
}

bool HasControlByte(std::string_view text) {
  // Without the cast, bytes of 0x80 and above would be negative where char is signed, and UTF-8
  // text would count as control bytes.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace

std::string SiteOfUrl(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || !IsScheme(url.substr(0, colon))) return {};
  const std::string_view rest = url.substr(colon + 3);
  const std::string host = Lowered(HostOf(rest.substr(0, rest.find_first_of("/?#"))));
  // Spaces separate the parts of a key, so a host holding one would shift them.
  if (host.empty() || host.find(' ') != std::string::npos || HasControlByte(host)) return {};
  return Lowered(url.substr(0, colon)) + "://" + (IsAddress(host) ? host : RegistrableDomain(host));
}

std::string_view UrlWithoutFragment(std::string_view url) { return url.substr(0, url.find('#')); }

std::string TypedNavigationKey(std::string_view url) {
  const std::string site = SiteOfUrl(url);
  if (site.empty()) return {};
  std::string key(kKeyPrefix);
  key.append(site).append(" ").append(site).append(" ").append(UrlWithoutFragment(url));
  return key;
}

std::string_view UrlOfKey(std::string_view key) {
  const std::size_t space = key.rfind(' ');
  return space == std::string_view::npos ? key : key.substr(space + 1);
}

bool IsKeyOfUrl(std::string_view key, std::string_view url) {
  if (!key.starts_with(kKeyPrefix) || HasControlByte(key)) return false;
  std::string_view rest = key.substr(kKeyPrefix.size());
  if (rest.starts_with("s_")) rest.remove_prefix(2);
  if (rest.starts_with("cn_")) rest.remove_prefix(3);
  const std::size_t first = rest.find(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t second = rest.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view keyedUrl = rest.substr(second + 1);
  // The sites need only be well formed and are not compared with the URL's own. The URL may hold
  // no space, so that UrlOfKey, which cuts at the last space, returns this same URL.
  return IsSite(rest.substr(0, first)) && IsSite(rest.substr(first + 1, second - first - 1)) &&
         !keyedUrl.empty() && keyedUrl.find(' ') == std::string_view::npos &&
         keyedUrl == UrlWithoutFragment(url);
}

}  // namespace tavrolunde::platform::chromium
