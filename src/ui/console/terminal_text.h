// Text fit for one terminal line. URLs and page texts may come from an imported
// archive, so every byte that a terminal would act on (control characters,
// escape sequences, broken UTF-8) is replaced before it is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrolunde::console {

// Line breaks and tabs become one blank each (CR LF one blank together); other
// control characters, C1 controls and bytes that are not valid UTF-8 become "?".
std::string PrintableText(std::string_view text);

// Every byte of a control character (C0, DEL, C1) or of broken UTF-8 written
// as \xNN, and a backslash doubled, so that the text can be read back exactly
// from a listing: for URLs printed one to a line.
std::string EscapedText(std::string_view text);

// At most `columns` characters of printable text, cut between characters,
// counting each UTF-8 character as one column.
std::string CutToColumns(std::string_view printable, std::size_t columns);

}  // namespace tavrolunde::console
