// Which cached entries the report lists as pages, and under what title. Only
// the first 5000 bytes of a cached file are ever read, and none when the
// extension of the URL or of the file already rules the entry out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrolunde::report {

inline constexpr std::size_t kReadWindow = 5000;

// The text after the last "." of `text`, searching backwards; empty when a
// backslash or the start comes first. For a URL this may hold a query or part
// of the path. A "/" does not stop the search: an extension holding one never
// names a picture or a style sheet, so this serves Linux paths as well.
std::string_view ExtensionOf(std::string_view text);

// "gif", "jpg", "jpeg", "jpe", "tif", "tiff", "pcx", "bmp", "tga", "css", "js",
// letter case ignored.
bool IsNonPageExtension(std::string_view extension);

// True when the entry is a page; `pageTitle` then holds its title (control
// bytes turned into spaces, at most kMaxTitleText bytes). Unchanged for an
// extension that rules the entry out, empty for any other non-page.
bool ClassifyEntry(std::string_view url, const std::string& localFileName, std::string& pageTitle);

// Where an entry's data lies in its file when it is a slice of it (a
// browser's cache file holds key and headers around the body).
struct DataSlice {
  uint64_t offset = 0;
  uint64_t size = 0;
};
// ClassifyEntry over the slice only.
bool ClassifyEntry(std::string_view url, const std::string& localFileName, DataSlice slice,
                   std::string& pageTitle);

}  // namespace tavrolunde::report
