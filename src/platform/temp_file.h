// Temporary files in the Windows pattern: the first three characters of the
// prefix, four hex digits and ".tmp", created exclusively so that no two
// callers ever share a name.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform {

// The user's temporary folder, ending with the path separator.
std::string TempDirectory();

// Creates a new empty file in `folder` and returns its path; the empty text
// (LastError set) when the folder is missing or no name is free.
std::string CreateTempFile(const std::string& folder, std::string_view prefix);

}  // namespace tavrolunde::platform
