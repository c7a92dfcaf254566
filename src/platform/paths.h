// Where a user's state lives, and where the program itself lies.
#pragma once

#include <string>
#include <vector>

namespace tavrolunde::platform {

struct ProfilePaths {
  std::string settingsFile;  // the registry substitute
  std::string cacheFolder;   // the URL cache store
  std::string historyFile;   // the URL history
};

// TAVROLUNDE_PROFILE=DIR puts everything under DIR; otherwise the user's
// standard folders.
ProfilePaths ResolveProfile();
ProfilePaths ProfileUnder(const std::string& folder);

// The folder of the running executable, ending with the path separator.
std::string ExecutableFolder();

// Names of the plain files in `folder` whose names end in `suffix` (letter case
// ignored), in the order of the folder listing.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

}  // namespace tavrolunde::platform
