// Page titles for the URL history. The text is searched the way the desktop
// program always searched it: as zero-terminated 8-bit text, ASCII letters
// folded, so a zero byte ahead of the title hides it.
#include "transfer/history_entry.h"
#include "text/ascii.h"

#include <algorithm>

namespace tavrolunde::transfer {

namespace {

constexpr std::string_view kHtmlContentType = "content-type: text/htm";
constexpr std::string_view kTitleStart = "<title>";
constexpr std::string_view kTitleEnd = "</title>";
constexpr std::string_view kNoBreakSpace = "&nbsp;";

std::string_view AsText(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::string ReplaceNoBreakSpaces(std::string_view title) {
  std::string out;
  out.reserve(title.size());
  std::size_t from = 0;
  for (std::size_t at = title.find(kNoBreakSpace); at != std::string_view::npos;
       at = title.find(kNoBreakSpace, from)) {
    out.append(title.substr(from, at - from));
    out.push_back(' ');
    from = at + kNoBreakSpace.size();
  }
  out.append(title.substr(from));
  return out;
}

}  // namespace

bool NamesHtmlPage(std::string_view headers) {
  return ascii::FindIgnoringCase(AsText(headers), kHtmlContentType, 0) != std::string_view::npos;
}

std::optional<std::string> HistoryTitle(std::string_view data, std::string_view headers) {
  if (!NamesHtmlPage(headers)) return std::nullopt;
  const std::string_view page = AsText(data);
  const std::size_t start = ascii::FindIgnoringCase(page, kTitleStart, 0);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t textStart = start + kTitleStart.size();
  const std::size_t end = ascii::FindIgnoringCase(page, kTitleEnd, textStart);
  if (end == std::string_view::npos || end == textStart) return std::nullopt;
  const std::string_view title =
      page.substr(textStart, std::min(end - textStart, kMaxTitleLength));
  return ReplaceNoBreakSpaces(title);
}

void AddHistoryEntry(platform::UrlHistory* history, std::string_view url, std::string_view data,
                     std::string_view headers) {
  if (history == nullptr) return;
  const std::optional<std::string> title = HistoryTitle(data, headers);
  if (!title) return;
  history->AddUrl(AsText(url), *title);
}

}  // namespace tavrolunde::transfer
