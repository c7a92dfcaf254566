// History entries for restored pages: an HTML page with a title is listed in
// the URL history under that title, as if it had been visited here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url_history.h"

namespace tavrolunde::transfer {

// Titles longer than this many bytes of the page are cut (before they are
// read in the page's character set and their references are read).
inline constexpr std::size_t kMaxTitleLength = 1024;

// Whether the headers name an HTML page, the only kind that can have a title.
bool NamesHtmlPage(std::string_view headers);

// The title under which a restored entry goes into the history, or nothing
// when its headers do not name an HTML page or its data hold no non-empty
// <title>. Data and headers are read as text: each ends at its first zero byte.
// The title is UTF-8: read in the charset of the headers' Content-Type, else
// of a <meta> tag before the title, else as UTF-8 or the system's legacy set;
// its character references are read ("&amp;" is "&").
std::optional<std::string> HistoryTitle(std::string_view data, std::string_view headers);

// A restored page's title is looked for in this many of its first bytes:
// what an import holds of an entry stays the same whatever the entry's size.
inline constexpr std::size_t kTitleWindow = 1 << 20;

// HistoryTitle of a page whose first kTitleWindow bytes arrive in pieces,
// holding the bytes only as long as more of them could change the answer: a
// first piece that already holds the whole title (or a zero byte) is never
// copied. One finder serves page after page, keeping its memory.
class TitleFinder {
 public:
  // Starts over for a page with these headers.
  void Start(std::string_view headers);
  void Take(std::string_view piece);
  // Once every piece was taken.
  std::optional<std::string> Title() const;

 private:
  bool wanted_ = false;   // the headers name an HTML page
  bool settled_ = false;  // more bytes cannot change `title_`
  std::optional<std::string> title_;
  std::string headerCharset_;
  std::string head_;  // the first bytes, while not settled
};

// Adds the URL with its title to the history when HistoryTitle gives one. A
// null history, a page without title and a failing history all add nothing;
// nothing is ever reported.
void AddHistoryEntry(platform::UrlHistory* history, std::string_view url, std::string_view data,
                     std::string_view headers);
// As above, with the title a finder found.
void AddHistoryEntry(platform::UrlHistory* history, std::string_view url,
                     const std::optional<std::string>& title);

}  // namespace tavrolunde::transfer
