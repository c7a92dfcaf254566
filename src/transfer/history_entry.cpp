// Page titles for the URL history. The text is searched the way the desktop
// program always searched it: as zero-terminated 8-bit text, ASCII letters
// folded, so a zero byte ahead of the title hides it. The title found is read
// in the page's character set and its character references are read, so the
// history holds the text a browser shows ("Fish & Chips", "Grüße").
#include "transfer/history_entry.h"
#include "report/page_text.h"
#include "text/ascii.h"

#include <algorithm>

namespace tavrolunde::transfer {

namespace {

constexpr std::string_view kHtmlContentType = "content-type: text/htm";
constexpr std::string_view kTitleStart = "<title>";
constexpr std::string_view kTitleEnd = "</title>";

std::string_view AsText(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

// The title in the first bytes of a page; `final` tells whether more bytes
// could still change it. The first "<title>" and the first "</title>" after it
// are the same in any longer stretch, and a zero byte ends the text.
std::optional<std::string> TitleIn(std::string_view data, std::string_view headerCharset, bool& final) {
  const std::string_view page = AsText(data);
  final = page.size() < data.size();
  const std::size_t start = ascii::FindIgnoringCase(page, kTitleStart, 0);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t textStart = start + kTitleStart.size();
  const std::size_t end = ascii::FindIgnoringCase(page, kTitleEnd, textStart);
  if (end == std::string_view::npos) return std::nullopt;
  final = true;
  if (end == textStart) return std::nullopt;
  const std::string charset =
      headerCharset.empty() ? report::MetaCharset(page.substr(0, start)) : std::string(headerCharset);
  const std::string_view title = page.substr(textStart, std::min(end - textStart, kMaxTitleLength));
  return report::DecodeCharacterReferences(report::PageTextAsUtf8(title, charset));
}

}  // namespace

bool NamesHtmlPage(std::string_view headers) {
  return ascii::FindIgnoringCase(AsText(headers), kHtmlContentType, 0) != std::string_view::npos;
}

std::optional<std::string> HistoryTitle(std::string_view data, std::string_view headers) {
  if (!NamesHtmlPage(headers)) return std::nullopt;
  bool final = false;
  return TitleIn(data, report::HeaderCharset(AsText(headers)), final);
}

void TitleFinder::Start(std::string_view headers) {
  wanted_ = NamesHtmlPage(headers);
  headerCharset_ = wanted_ ? report::HeaderCharset(AsText(headers)) : std::string();
  settled_ = false;
  title_.reset();
  head_.clear();
}

void TitleFinder::Take(std::string_view piece) {
  if (!wanted_ || settled_) return;
  if (head_.empty()) {
    title_ = TitleIn(piece.substr(0, kTitleWindow), headerCharset_, settled_);
    if (settled_) return;
  }
  head_.append(piece.substr(0, kTitleWindow - head_.size()));
}

std::optional<std::string> TitleFinder::Title() const {
  if (!wanted_) return std::nullopt;
  if (settled_) return title_;
  bool final = false;
  return TitleIn(head_, headerCharset_, final);
}

void AddHistoryEntry(platform::UrlHistory* history, std::string_view url,
                     const std::optional<std::string>& title) {
  if (history == nullptr || !title) return;
  history->AddUrl(AsText(url), *title);
}

void AddHistoryEntry(platform::UrlHistory* history, std::string_view url, std::string_view data,
                     std::string_view headers) {
  if (history == nullptr) return;
  AddHistoryEntry(history, url, HistoryTitle(data, headers));
}

}  // namespace tavrolunde::transfer
