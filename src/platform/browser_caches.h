// The caches a user can choose between: Tavrolunde's own store and the HTTP
// caches of the Chromium-family browsers found for this user. On Linux these
// browsers keep a profile's cache under the XDG cache folder and its history
// and lock under the XDG config folder, so a choice names all three places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace tavrolunde::platform {

inline constexpr const char* kOwnCacheName = "tavrolunde";

struct FoundCache {
  CacheChoice choice;
  uint64_t entries = 0;  // entry files (Chromium) or committed entries
  uint64_t bytes = 0;    // the bytes of the cache's files
};

// Whether this platform lets a user pick a cache other than its own.
bool CacheChoiceSupported();

// The own store first (its folder left empty), then every browser profile
// cache found, without counting them.
std::vector<CacheChoice> ListCacheChoices();

// The own store first (counted in `profile`), then every browser profile
// cache found, in a stable order.
std::vector<FoundCache> FindCaches(const Profile& profile);

// The cache a `--cache` argument names: a listed name, or a Cache_Data folder,
// a browser profile folder or a browser user-data folder given as a path.
// False with `error` set when it names none.
bool ChooseCache(const std::string& nameOrFolder, CacheChoice& choice, std::string& error);

}  // namespace tavrolunde::platform
