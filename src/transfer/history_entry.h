// History entries for restored pages: an HTML page with a title is listed in
// the URL history under that title, as if it had been visited here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url_history.h"

namespace tavrolunde::transfer {

// Titles longer than this are cut (before "&nbsp;" is replaced).
inline constexpr std::size_t kMaxTitleLength = 1024;

// Whether the headers name an HTML page, the only kind that can have a title.
bool NamesHtmlPage(std::string_view headers);

// The title under which a restored entry goes into the history, or nothing
// when its headers do not name an HTML page or its data hold no non-empty
// <title>. Data and headers are read as text: each ends at its first zero byte.
std::optional<std::string> HistoryTitle(std::string_view data, std::string_view headers);

// Adds the URL with its title to the history when HistoryTitle gives one. A
// null history, a page without title and a failing history all add nothing;
// nothing is ever reported.
void AddHistoryEntry(platform::UrlHistory* history, std::string_view url, std::string_view data,
                     std::string_view headers);

}  // namespace tavrolunde::transfer
