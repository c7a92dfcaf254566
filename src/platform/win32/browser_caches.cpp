// On Windows the cache is the current user's WinINet cache; choosing another
// is a Linux feature for now, so only the own cache is listed.
#include "platform/browser_caches.h"

#include "platform/browser_lock.h"

namespace tavrolunde::platform {

bool CacheChoiceSupported() { return false; }

std::vector<CacheChoice> ListCacheChoices() {
  CacheChoice own;
  own.name = kOwnCacheName;
  return {own};
}

std::vector<FoundCache> FindCaches(const Profile&) {
  FoundCache own;
  own.choice.name = kOwnCacheName;
  return {own};
}

bool ChooseCache(const std::string& nameOrFolder, CacheChoice& choice, std::string& error) {
  if (nameOrFolder == kOwnCacheName) {
    choice = CacheChoice{};
    choice.name = kOwnCacheName;
    return true;
  }
  error = "--cache does not apply here: the cache is the current user's WinINet cache";
  return false;
}

long BrowserHoldingFolder(const std::string&) { return 0; }

}  // namespace tavrolunde::platform
