// Texts of a web page's declared character set turned into the program's own
// text, UTF-8. The names are the labels pages use ("windows-1252", "Shift_JIS").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrolunde::platform {

// The bytes as UTF-8; nothing when the system does not know the character
// set. Bytes the set does not define become U+FFFD.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, std::string_view charset);

// The 8-bit character set that pages without a declared one are taken to be
// in when they are not UTF-8: the system's ANSI code page on Windows (the
// system's, not the program's, which is UTF-8), windows-1252 on Linux.
std::string LegacyCharsetName();

}  // namespace tavrolunde::platform
