// Where the program itself lies, and the files of a folder.
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"

namespace tavrolunde::platform {

// The archive path the window shows when none is stored, as an absolute path
// of this platform: in the user's Documents folder on Windows, in the home
// folder on Linux (a relative Windows name would land in the working folder).
std::string DefaultArchivePath();

// Where a profile keeps its site reports under stable names, ending with the
// path separator: the profile folder's reports/ on Linux (by default under
// the XDG data folder), the user's local application data on Windows.
std::string ReportFolder(const Profile& profile);

// The folder of the running executable, ending with the path separator.
std::string ExecutableFolder();

// The folders the program's language files may lie in, in the order they are
// searched, each ending with the path separator: the executable's folder,
// then where an install puts them (share/tavrolunde/ beside the bin/ folder).
std::vector<std::string> LanguageFolders();

// The name under which `name` lies in `folder` when letter case is ignored, as
// on Windows: the name itself when that file exists, else the first listed
// name equal to it without regard to case, else `name` unchanged.
std::string NameInFolder(const std::string& folder, const std::string& name);

// Names of the plain files in `folder` whose names end in `suffix` (letter case
// ignored), in the order of the folder listing.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

}  // namespace tavrolunde::platform
