// Where a user's state lives (settings, URL cache, history), said the same way
// for every platform, so that the core never handles a platform's paths: the
// current user's own state, or a profile folder that holds all of it. Only a
// platform that keeps the state in files of its own can use a folder; on
// Windows the state is the system's, and always the current user's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavrolunde::platform {

// Which URL cache a profile's jobs work on: Tavrolunde's own store, or the
// HTTP cache of a Chromium-family browser profile, whose history and lock
// lie in other folders than the cache itself.
struct CacheChoice {
  enum class Kind { Own, Chromium };
  Kind kind = Kind::Own;
  std::string name;            // as listed by `caches` (the own store: "tavrolunde")
  std::string browser;         // "Chromium", "Google Chrome", ...; empty for the own store
  std::string profileName;     // "Default", "Profile 1", ...
  std::string cacheFolder;     // the Cache_Data folder
  std::string profileFolder;   // the browser profile's folder (History)
  std::string userDataFolder;  // the browser's user-data folder (SingletonLock)
};

struct Profile {
  Profile() = default;
  explicit Profile(std::string folder, CacheChoice cache = {})
      : folder(std::move(folder)), cache(std::move(cache)) {}

  std::string folder;  // empty: the current user's own state
  CacheChoice cache;   // settings always stay the profile's own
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
