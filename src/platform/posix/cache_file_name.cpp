// Local file names of the URL cache. The Windows cache takes the URL's last
// path segment and replaces <>:"|?*; on Linux the name must also never hold a
// separator, a control byte or a lone dot name, and must stay short, because
// URLs come from imported archives, which are outside input.
#include "platform/posix/cache_file_name.h"

#include <algorithm>

#include "text/utf8.h"

namespace tavrolunde::platform::cache_names {

namespace {

bool IsSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Every byte that could change the meaning of a file name becomes '_'; valid
// UTF-8 passes, other high bytes do not. Cut at `limit` bytes on a character
// boundary.
std::string SafePart(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    std::string_view piece = text.substr(pos, 1);
    if (c >= 0x80) {
      uint32_t code;
      length = utf8::DecodeAt(text, pos, code);
      piece = length ? text.substr(pos, length) : std::string_view("_");
      length = std::max<std::size_t>(length, 1);
    } else if (c < 0x20 || c == 0x7F ||
               std::string_view("<>:\"|?*/\\").find(c) != std::string_view::npos) {
      piece = "_";
    }
    if (out.size() + piece.size() > limit) break;
    out += piece;
    pos += length;
  }
  // No hidden files, and never "." or "..".
  for (char& c : out) {
    if (c != '.') break;
    c = '_';
  }
  return out;
}

// The path part of the URL without query and fragment: after "scheme://host"
// when the URL has one, else from its first separator.
std::string_view PathOf(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = url.find("://");
  std::size_t start = 0;
  if (scheme != std::string_view::npos && scheme > 0 &&
      std::all_of(url.begin(), url.begin() + scheme, IsSchemeCharacter)) {
    start = scheme + 3;
  }
  const std::size_t path = url.find_first_of("/\\", start);
  return path == std::string_view::npos ? std::string_view() : url.substr(path);
}

std::string Suffix(const BaseName& base) {
  return base.extension.empty() ? std::string() : "." + base.extension;
}

}  // namespace

BaseName DeriveBaseName(std::string_view url, std::string_view extension) {
  const std::string_view path = PathOf(url);
  std::string_view segment = path.substr(std::min(path.size(), path.find_last_of("/\\") + 1));
  std::string_view ownExtension;
  if (const std::size_t dot = segment.rfind('.'); dot != std::string_view::npos) {
    ownExtension = segment.substr(dot + 1);
    // A long tail after the last dot is part of the name, not an extension.
    if (ownExtension.size() <= kMaxExtension || !extension.empty())
      segment = segment.substr(0, dot);
    else
      ownExtension = {};
  }
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  BaseName base;
  base.stem = SafePart(segment, kMaxStem);
  base.extension = SafePart(extension.empty() ? ownExtension : extension, kMaxExtension);
  return base;
}

std::string NumberedName(const BaseName& base, int counter) {
  return base.stem + "[" + std::to_string(counter) + "]" + Suffix(base);
}

std::string RandomName(const BaseName& base, std::string_view randomCharacters) {
  return base.stem + std::string(randomCharacters) + Suffix(base);
}

}  // namespace tavrolunde::platform::cache_names
