// Where a profile's state lies on Linux: one folder holds everything when the
// profile names one (tests always do), else the XDG base folders, each falling
// back to its standard place under the home folder.
#pragma once

#include <string>

#include "platform/profile.h"

namespace tavrolunde::platform {

struct ProfilePaths {
  std::string settingsFile;  // the registry substitute
  std::string cacheFolder;   // the URL cache store, ending with '/'
  std::string historyFile;   // the URL history
};

ProfilePaths PathsOf(const Profile& profile);
ProfilePaths ProfileUnder(const std::string& folder);

// An XDG base folder ("XDG_CACHE_HOME", "/.cache"), without a trailing '/'.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome);

}  // namespace tavrolunde::platform
