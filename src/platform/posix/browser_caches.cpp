// The Chromium-family caches of a Linux user. Each browser keeps its user data
// (profiles, History, SingletonLock) under ~/.config/<folder> and the HTTP
// cache of a profile under ~/.cache/<folder>/<profile>/Cache/Cache_Data; a
// browser started with its own user-data folder keeps the cache inside it.
#include "platform/browser_caches.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/posix/profile_paths.h"
#include "platform/posix/stores.h"
#include "platform/url_cache.h"

namespace tavrolunde::platform {

namespace {

namespace fs = std::filesystem;

// Maps Chromium-family browsers on Linux to cache folders, and user input back to them. A fixed
// table of browsers is combined with the XDG config and cache folders: ProfileNames finds the
// profiles, BrowserChoice builds the paths of one, and ListCacheChoices keeps those whose cache
// folder exists. FindCaches adds entry counts and sizes to that list, while ChooseCache goes from
// a short name or a folder path to a single choice. Nothing is remembered between calls, so the
// file system is looked at anew each time.
struct Browser {
  const char* id;
  const char* name;
  const char* folder;  // under the XDG config and cache folders
};

// The order here is the order of the listing. An id must hold no '/', because ChooseCache treats
// text with a slash as a path and never looks it up here. A folder may have several components, as
// Brave's does.
constexpr Browser kBrowsers[] = {
    {"chromium", "Chromium", "chromium"},
    {"chrome", "Google Chrome", "google-chrome"},
    {"chrome-beta", "Google Chrome Beta", "google-chrome-beta"},
    {"chrome-dev", "Google Chrome Dev", "google-chrome-unstable"},
    {"brave", "Brave", "BraveSoftware/Brave-Browser"},
    {"edge", "Microsoft Edge", "microsoft-edge"},
    {"edge-beta", "Microsoft Edge Beta", "microsoft-edge-beta"},
    {"edge-dev", "Microsoft Edge Dev", "microsoft-edge-dev"},
    {"vivaldi", "Vivaldi", "vivaldi"},
    {"vivaldi-snapshot", "Vivaldi Snapshot", "vivaldi-snapshot"},
};

constexpr const char* kCacheUnderProfile = "/Cache/Cache_Data";

std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }
std::string CacheHome() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat looks at the link itself, so a dangling symbolic link counts as existing here, while
// IsFolder follows links.
bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// Profile folders are "Default", "Profile 1", ... and whatever else holds a
// profile's preferences or a cache.
std::vector<std::string> ProfileNames(const std::string& configFolder, const std::string& cacheFolder) {
  std::vector<std::string> names;
  // The same profile can turn up under both folders, so a name already collected is not added
  // again. A browser that is not installed has neither folder; with the error_code the iterator
  // then starts at its end instead of throwing.
  for (const std::string& base : {configFolder, cacheFolder}) {
    std::error_code error;
    for (const fs::directory_entry& item : fs::directory_iterator(base, error)) {
      const std::string name = item.path().filename().string();
      const std::string folder = item.path().string();
      const bool isProfile = Exists(folder + "/Preferences") || IsFolder(folder + kCacheUnderProfile);
      if (item.is_directory(error) && isProfile &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
  }
  // "Default" sorts before all others, the rest in byte order, so "Profile 10" comes before
  // "Profile 2".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return (a == "Default") != (b == "Default") ? a == "Default" : a < b;
  });
  return names;
}

CacheChoice BrowserChoice(const Browser& browser, const std::string& profileName) {
  const std::string userData = ConfigHome() + "/" + browser.folder;
  CacheChoice choice;
  choice.kind = CacheChoice::Kind::Chromium;
  // The default profile goes by the bare id, another by id and name, such as "brave:Profile 1";
  // ChooseCache takes this form apart again.
  choice.name = profileName == "Default" ? std::string(browser.id)
                                         : std::string(browser.id) + ":" + profileName;
  choice.browser = browser.name;
  choice.profileName = profileName;
  choice.userDataFolder = userData;
  choice.profileFolder = userData + "/" + profileName;
  const std::string separate = CacheHome() + "/" + browser.folder + "/" + profileName + kCacheUnderProfile;
  const std::string inside = choice.profileFolder + kCacheUnderProfile;
  // The folder inside the profile wins only when it exists and the XDG one does not. When neither
  // exists the XDG path is returned, so callers that need a real cache must test it with IsFolder.
  choice.cacheFolder = !IsFolder(separate) && IsFolder(inside) ? inside : separate;
  return choice;
}

bool IsEntryFileName(const std::string& name) {
  // Sixteen lowercase hex digits and "_0" make 18 characters, as in "0123456789abcdef_0". The size
  // test comes first so that begin() + 16 stays within the string.
  return name.size() == 18 && name.ends_with("_0") &&
         std::all_of(name.begin(), name.begin() + 16,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void CountChromiumCache(FoundCache& found) {
  std::error_code error;
  for (const fs::directory_entry& item : fs::directory_iterator(found.choice.cacheFolder, error)) {
    if (!item.is_regular_file(error)) continue;
    // Every regular file directly in the folder adds to the size, but only the "_0" files count as
    // entries: "0123456789abcdef_s" adds bytes and no entry. Subfolders are not entered.
    found.bytes += item.file_size(error);
    if (IsEntryFileName(item.path().filename().string())) ++found.entries;
  }
}

FoundCache OwnCache(const Profile& profile) {
  FoundCache found;
  found.choice.name = kOwnCacheName;
  found.choice.cacheFolder = PathsOf(profile).cacheFolder;
  // Opening the store would make its folder; a listing changes nothing.
  if (!IsFolder(found.choice.cacheFolder)) return found;
  const std::unique_ptr<UrlCache> cache = OpenUrlCacheFolder(found.choice.cacheFolder);
  const std::unique_ptr<CacheWalk> walk = cache->Walk();
  CacheEntryInfo entry;
  while (walk->Next(entry) == WalkStep::Entry) {
    ++found.entries;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301 bytes.
    found.bytes += (uint64_t{entry.sizeHigh} << 32) | entry.sizeLow;
  }
  return found;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Parent(const std::string& path) { return fs::path(path).parent_path().string(); }

// A browser profile folder given as a path: under a known browser's config
// folder its cache lies in the XDG cache folder, elsewhere inside it.
CacheChoice ChoiceOfProfileFolder(const std::string& profileFolder) {
  CacheChoice choice;
  choice.kind = CacheChoice::Kind::Chromium;
  choice.name = profileFolder;
  choice.browser = "Chromium";
  choice.profileName = fs::path(profileFolder).filename().string();
  choice.profileFolder = profileFolder;
  choice.userDataFolder = Parent(profileFolder);
  choice.cacheFolder = profileFolder + kCacheUnderProfile;
  for (const Browser& browser : kBrowsers) {
    // Compares whole path text, so the folder must arrive absolute, normalized and without a
    // trailing slash, as ChooseCache prepares it.
    if (choice.userDataFolder == ConfigHome() + "/" + browser.folder) {
      CacheChoice known = BrowserChoice(browser, choice.profileName);
      // The choice keeps the path the user gave as its name, not the short name BrowserChoice
      // made.
      known.name = profileFolder;
      return known;
    }
  }
  return choice;
}

// A Cache_Data folder given as a path: one in the XDG cache folder belongs to
// the profile of the same name in the config folder.
CacheChoice ChoiceOfCacheFolder(const std::string& cacheFolder) {
  // Two steps up strip "Cache/Cache_Data" and leave the profile's folder.
  const std::string profileCache = Parent(Parent(cacheFolder));
  for (const Browser& browser : kBrowsers) {
    const std::string base = CacheHome() + "/" + browser.folder + "/";
    // The slash ending base keeps "google-chrome" from matching "google-chrome-beta", and the
    // search for another slash admits only a direct child. "vivaldi/Profile 1" under the cache
    // folder gives the profile "Profile 1".
    if (profileCache.starts_with(base) && profileCache.find('/', base.size()) == std::string::npos) {
      CacheChoice known = BrowserChoice(browser, profileCache.substr(base.size()));
      // BrowserChoice may have picked the cache inside the profile; the folder actually named
      // takes precedence.
      known.cacheFolder = cacheFolder;
      known.name = cacheFolder;
      return known;
    }
  }
  CacheChoice choice = ChoiceOfProfileFolder(profileCache);
  choice.cacheFolder = cacheFolder;
  choice.name = cacheFolder;
  return choice;
}

bool IsEmptyFolder(const std::string& folder) {
  std::error_code error;
  // IsFolder must come first: a missing folder also yields the end iterator and would pass for an
  // empty one.
  return IsFolder(folder) && fs::directory_iterator(folder, error) == fs::directory_iterator();
}

}  // namespace

bool CacheChoiceSupported() { return true; }

std::vector<CacheChoice> ListCacheChoices() {
  CacheChoice own;
  own.name = kOwnCacheName;
  // The program's own cache must stay first, because FindCaches skips the first element and counts
  // that cache through OwnCache.
  std::vector<CacheChoice> choices{own};
  for (const Browser& browser : kBrowsers) {
    const std::string configFolder = ConfigHome() + "/" + browser.folder;
    const std::string cacheFolder = CacheHome() + "/" + browser.folder;
    for (const std::string& name : ProfileNames(configFolder, cacheFolder)) {
      CacheChoice choice = BrowserChoice(browser, name);
      if (IsFolder(choice.cacheFolder)) choices.push_back(std::move(choice));
    }
  }
  return choices;
}

std::vector<FoundCache> FindCaches(const Profile& profile) {
  std::vector<FoundCache> caches{OwnCache(profile)};
  const std::vector<CacheChoice> choices = ListCacheChoices();
  for (auto choice = choices.begin() + 1; choice != choices.end(); ++choice) {
    FoundCache found{*choice};
    CountChromiumCache(found);
    caches.push_back(std::move(found));
  }
  return caches;
}

// Use choice only when the result is true, since a failed lookup by name may already have
// overwritten it.
bool ChooseCache(const std::string& nameOrFolder, CacheChoice& choice, std::string& error) {
  if (nameOrFolder == kOwnCacheName) {
    choice = CacheChoice{};
    choice.name = kOwnCacheName;
    return true;
  }
  if (nameOrFolder.find('/') == std::string::npos) {
    for (const Browser& browser : kBrowsers) {
      const std::string id = browser.id;
      // The colon keeps "chrome:Profile 1" apart from ids that merely begin alike, such as
      // "chrome-beta".
      if (nameOrFolder == id || nameOrFolder.starts_with(id + ":")) {
        const std::string profileName = nameOrFolder == id ? "Default" : nameOrFolder.substr(id.size() + 1);
        choice = BrowserChoice(browser, profileName);
        if (!profileName.empty() && IsFolder(choice.cacheFolder)) return true;
      }
    }
    error = "no cache named '" + nameOrFolder + "' (see 'tavrolunde caches'; a folder is given as a path)";
    return false;
  }
  std::error_code ignored;
  // Removes "..", doubled and trailing slashes. With a trailing slash filename() would be empty
  // and the Cache_Data test below would miss.
  const std::string path = WithoutTrailingSlashes(fs::absolute(nameOrFolder, ignored).lexically_normal().string());
  // The tests run from the innermost folder outwards to user data, then profile. An empty folder
  // counts as user data not yet filled, and its Default profile is chosen.
  if (fs::path(path).filename() == "Cache_Data" || Exists(path + "/index-dir")) {
    choice = ChoiceOfCacheFolder(path);
  } else if (Exists(path + "/Local State") || IsFolder(path + "/Default") || IsEmptyFolder(path)) {
    choice = ChoiceOfProfileFolder(path + "/Default");
    choice.name = path;
  } else if (Exists(path + "/Preferences") || Exists(path + "/History") || IsFolder(path + "/Cache")) {
    choice = ChoiceOfProfileFolder(path);
  } else {
    error = "'" + nameOrFolder +
            "' is neither a listed cache nor a Chromium Cache_Data, profile or user-data folder";
    return false;
  }
  return true;
}

}  // namespace tavrolunde::platform
