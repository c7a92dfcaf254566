// Cache keys of the HTTP cache: `1/0/_dk_[s_][cn_]<top site> <frame site> <url>`.
// A site is scheme + registrable domain, without port; the URL keeps port and
// query but loses its fragment, and is the text after the key's last space.
// The browser looks a page up under the key of how it was opened, so a key
// made here can only be the typed-navigation one; an entry read from a cache
// keeps its own key wherever it travels.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform::chromium {

// "http://example.co.uk" for "http://www.example.co.uk:8081/a?b#c"; empty
// when the URL has no scheme and host.
std::string SiteOfUrl(std::string_view url);

std::string_view UrlWithoutFragment(std::string_view url);

// The key a typed or bookmarked navigation (and a same-site subresource of
// such a page) is cached under; empty when the URL has no site.
std::string TypedNavigationKey(std::string_view url);

// The URL a key caches: the text after its last space.
std::string_view UrlOfKey(std::string_view key);

// Whether `key` has the form above, holds no control byte, and caches `url`
// (without its fragment). Keys from an archive are used only when it holds.
bool IsKeyOfUrl(std::string_view key, std::string_view url);

}  // namespace tavrolunde::platform::chromium
