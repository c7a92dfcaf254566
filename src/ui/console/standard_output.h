// Standard output of the console commands. A write that fails (a full disk,
// `list > /dev/full`) must not pass for success: the first failure's reason
// is kept, and the program ends reporting it, as the standard tools do.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::console {

// Writes the text and a line break, and flushes.
void PrintLine(std::string_view text);
// Writes the text as it is, and flushes.
void PrintText(std::string_view text);

// The system's reason for the first failed write to standard output; empty
// when every write so far succeeded.
std::string OutputFailure();

}  // namespace tavrolunde::console
