// Local file names of the URL cache store, derived from a URL the way the
// Windows cache names its files ("logo[1].gif"), but made safe for a Linux
// folder: whatever the URL holds, the result is one plain file name.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform::cache_names {

// Upper bounds of the parts, in bytes. Whole names stay far below NAME_MAX.
inline constexpr std::size_t kMaxStem = 120;
inline constexpr std::size_t kMaxExtension = 16;
inline constexpr int kLastCounter = 255;  // [1] .. [255], then random characters

struct BaseName {
  std::string stem;       // empty when the URL gives nothing usable
  std::string extension;  // without the dot; may be empty
};

// The last path segment of the URL (query and fragment dropped) split into stem
// and extension; a non-empty `extension` replaces the URL's own. Both parts hold
// no separators, control bytes or <>:"|?* and do not start with a dot.
BaseName DeriveBaseName(std::string_view url, std::string_view extension);

// "stem[n].ext" (or "stem[n]" without an extension).
std::string NumberedName(const BaseName& base, int counter);
// "stem" + the random characters + ".ext", used when the stem is empty or
// every counter is taken.
std::string RandomName(const BaseName& base, std::string_view randomCharacters);

}  // namespace tavrolunde::platform::cache_names
