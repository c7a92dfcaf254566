// Reading one value from a profile (INI) file by the Windows rules: section and
// key ignore case and surrounding blanks, a matching pair of quotes around the
// value is dropped, the first of duplicate keys and sections wins, and the value
// is cut to bufferSize - 1 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrolunde::platform {

// The value, or defaultText (its trailing blanks removed) when the file,
// section or key is missing.
std::string GetProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view defaultText,
                             std::size_t bufferSize);

}  // namespace tavrolunde::platform
