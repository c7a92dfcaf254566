// Where the program itself lies, and the files of a folder.
#pragma once

#include <string>
#include <vector>

namespace tavrolunde::platform {

// The folder of the running executable, ending with the path separator.
std::string ExecutableFolder();

// Names of the plain files in `folder` whose names end in `suffix` (letter case
// ignored), in the order of the folder listing.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

}  // namespace tavrolunde::platform
