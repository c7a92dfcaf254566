// Where a user's state lives (settings, URL cache, history), said the same way
// for every platform, so that the core never handles a platform's paths: the
// current user's own state, or a profile folder that holds all of it. Only a
// platform that keeps the state in files of its own can use a folder; on
// Windows the state is the system's, and always the current user's.
#pragma once

#include <string>
#include <vector>

namespace tavrolunde::platform {

struct Profile {
  std::string folder;  // empty: the current user's own state
};

// TAVROLUNDE_PROFILE=DIR names a profile folder; otherwise the user's own.
Profile DefaultProfile();

// Whether this platform can keep a profile in a folder (--profile DIR).
bool ProfileFoldersSupported();

// Whether the profile's folder is there; the current user's own state always
// counts as there (its services make their folders when they first open).
bool ProfileFolderExists(const Profile& profile);

// Where each service of the profile keeps its state, for the help text:
// {"settings", ...}, {"URL cache", ...}, {"history", ...}.
struct ProfilePlace {
  std::string service;
  std::string location;
};
std::vector<ProfilePlace> PlacesOf(const Profile& profile);

}  // namespace tavrolunde::platform
