// Page test and title of a cached entry. The tag scans stop 10 bytes before
// the end of what was read, so files of 10 bytes or fewer are never pages and a
// "</title>" in the last 10 bytes is not seen.
#include "report/entry_classifier.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/file.h"
#include "report/report_html.h"
#include "report/site_list.h"

namespace tavrolunde::report {

namespace {

constexpr std::string_view kNonPageExtensions[] = {"gif", "jpg", "jpeg", "jpe", "tif", "tiff",
                                                   "pcx", "bmp", "tga",  "css", "js"};

// Reads at most kReadWindow bytes from the start of the data (of the file,
// without a slice); -1 when it cannot be opened.
std::ptrdiff_t ReadWindow(const std::string& path, const std::optional<DataSlice>& slice,
                          std::array<char, kReadWindow>& window) {
  platform::File file(path, platform::FileMode::ReadPlain);
  if (!file.IsOpen()) return -1;
  std::size_t want = window.size();
  if (slice) {
    if (!file.Seek(slice->offset)) return -1;
    want = static_cast<std::size_t>(std::min<uint64_t>(want, slice->size));
  }
  std::size_t done = 0;
  if (!file.Read(window.data(), want, done)) return -1;
  return static_cast<std::ptrdiff_t>(done);
}

bool LooksLikePicture(std::string_view bytes) {
  if (PrefixMatches(bytes, "GIF", 3)) return true;
  return static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[2]) == 0xFF;
}

void BlankControlBytes(std::string& text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
}

// The first position in [from, end) where `tag` matches by PrefixMatches, or
// `end`.
std::size_t FindTag(std::string_view bytes, std::string_view tag, std::size_t from, std::size_t end) {
  for (std::size_t p = from; p < end; ++p) {
    if (PrefixMatches(bytes.substr(p), tag, tag.size())) return p;
  }
  return end;
}

// "<html>" or "<!" (a document type or a comment) before `scanEnd`.
bool HasDocumentMark(std::string_view bytes, std::size_t scanEnd) {
  for (std::size_t p = 0; p < scanEnd; ++p) {
    const std::string_view at = bytes.substr(p);
    if (PrefixMatches(at, "<html>", 6) || PrefixMatches(at, "<!", 2)) return true;
  }
  return false;
}

std::string TitleAt(std::string_view bytes, std::size_t titleTag, std::size_t scanEnd,
                    std::string_view url) {
  const std::size_t closeTag = FindTag(bytes, "</title>", titleTag, scanEnd);
  const std::size_t contentStart = titleTag + 7;
  if (closeTag <= contentStart) return std::string(url.substr(0, kMaxTitleText));
  std::string_view content = bytes.substr(contentStart, closeTag - contentStart);
  const std::size_t zero = content.find('\0');
  if (zero != std::string_view::npos) content = content.substr(0, zero);
  return std::string(content);
}

}  // namespace

std::string_view ExtensionOf(std::string_view text) {
  for (std::size_t k = text.size(); k > 0; --k) {
    const char c = text[k - 1];
    if (c == '\\') return {};
    if (c == '.') return text.substr(k);
  }
  return {};
}

bool IsNonPageExtension(std::string_view extension) {
  for (std::string_view candidate : kNonPageExtensions) {
    if (CompareFolded(extension, candidate) == 0) return true;
  }
  return false;
}

namespace {

bool Classify(std::string_view url, const std::string& localFileName,
              const std::optional<DataSlice>& slice, std::string& pageTitle) {
  if (IsNonPageExtension(ExtensionOf(url))) return false;
  if (IsNonPageExtension(ExtensionOf(localFileName))) return false;
  pageTitle.clear();
  std::array<char, kReadWindow> window;
  const std::ptrdiff_t read = ReadWindow(localFileName, slice, window);
  if (read < 8) return false;
  const std::string_view bytes(window.data(), static_cast<std::size_t>(read));
  if (LooksLikePicture(bytes)) return false;

  const std::size_t scanEnd = read > 10 ? static_cast<std::size_t>(read - 10) : 0;
  const std::size_t titleTag = FindTag(bytes, "<title>", 0, scanEnd);
  if (titleTag != scanEnd) {
    pageTitle = TitleAt(bytes, titleTag, scanEnd, url);
  } else if (HasDocumentMark(bytes, scanEnd)) {
    pageTitle.assign(url.substr(0, kMaxTitleText));
  } else {
    return false;
  }
  BlankControlBytes(pageTitle);
  return true;
}

}  // namespace

bool ClassifyEntry(std::string_view url, const std::string& localFileName, std::string& pageTitle) {
  return Classify(url, localFileName, std::nullopt, pageTitle);
}

bool ClassifyEntry(std::string_view url, const std::string& localFileName, DataSlice slice,
                   std::string& pageTitle) {
  return Classify(url, localFileName, slice, pageTitle);
}

}  // namespace tavrolunde::report
