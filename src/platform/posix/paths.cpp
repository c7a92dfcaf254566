// Where a profile's state lives on Linux: one folder given by --profile or
// TAVROLUNDE_PROFILE (tests always use one), else the XDG base folders, each
// falling back to its standard place under the home folder. The program's own
// files are found from the real path of the running binary, so an installed
// tree can be moved to any prefix. Also the files of a folder.
#include "platform/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/last_error.h"
#include "platform/posix/profile_paths.h"
#include "text/ascii.h"

namespace tavrolunde::platform {

namespace {

constexpr const char* kProgramFolder = "/tavrolunde";

// The root keeps its slash: "/a//" becomes "/a", but "//" becomes "/".
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, hence the size of our own.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; only `found` tells the two apart. pw_dir
  // points into `buffer`, so it must be copied out before returning.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return "/tmp";
}

// `folder` must be empty or end with a separator, as the name is appended directly.
bool IsPlainFile(const std::string& folder, const dirent& item) {
  if (item.d_type == DT_REG) return true;
  // Some file systems do not report a type, and a link has to be followed to its target, so these
  // two cost a stat. A link to a regular file counts as one; a broken link does not.
  if (item.d_type != DT_UNKNOWN && item.d_type != DT_LNK) return false;
  struct stat info;
  return ::stat((folder + item.d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') {
    return WithoutTrailingSeparators(value);
  }
  return WithoutTrailingSeparators(HomeFolder()) + fallbackUnderHome;
}

ProfilePaths ProfileUnder(const std::string& folder) {
  const std::string base = WithoutTrailingSeparators(folder);
  // Keeps a profile in the root from getting a doubled slash: "/" gives "/settings.reg", and "/p/"
  // gives "/p/settings.reg".
  const std::string prefix = base == "/" ? base : base + "/";
  return ProfilePaths{prefix + "settings.reg", prefix + "urlcache/", prefix + "history.sqlite"};
}

ProfilePaths PathsOf(const Profile& profile) {
  // A given folder overrides the XDG variables for all three places at once.
  if (!profile.folder.empty()) return ProfileUnder(profile.folder);
  return ProfilePaths{
      XdgFolder("XDG_CONFIG_HOME", "/.config") + kProgramFolder + "/settings.reg",
      XdgFolder("XDG_CACHE_HOME", "/.cache") + kProgramFolder + "/urlcache/",
      XdgFolder("XDG_DATA_HOME", "/.local/share") + kProgramFolder + "/history.sqlite",
  };
}

bool ProfileFoldersSupported() { return true; }

bool ProfileFolderExists(const Profile& profile) {
  // No folder means the XDG places, which are not looked at here.
  if (profile.folder.empty()) return true;
  struct stat info;
  return ::stat(profile.folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<ProfilePlace> PlacesOf(const Profile& profile) {
  const ProfilePaths paths = PathsOf(profile);
  return {{"settings", paths.settingsFile},
          {"URL cache", paths.cacheFolder},
          {"history", paths.historyFile}};
}

std::string ReportFolder(const Profile& profile) {
  if (!profile.folder.empty()) {
    const std::string base = WithoutTrailingSeparators(profile.folder);
    return (base == "/" ? base : base + "/") + "reports/";
  }
  return XdgFolder("XDG_DATA_HOME", "/.local/share") + kProgramFolder + "/reports/";
}

std::string DefaultArchivePath() {
  return WithoutTrailingSeparators(HomeFolder()) + "/tavrolunde-cache.zip";
}

std::string ExecutableFolder() {
  struct Free {
    void operator()(char* text) const { std::free(text); }
  };
  // With a null buffer realpath allocates the result with malloc, so it has to go back through
  // free.
  std::unique_ptr<char, Free> real(::realpath("/proc/self/exe", nullptr));
  if (!real) {
    SetLastError(static_cast<ErrorCode>(errno));
    return "./";
  }
  std::string path = real.get();
  // The slash is kept, so callers can append a name directly: "/opt/bin/tavrolunde" gives
  // "/opt/bin/".
  return path.substr(0, path.rfind('/') + 1);
}

std::vector<std::string> LanguageFolders() {
  const std::string executable = ExecutableFolder();
  // The ".." is resolved in the text alone, without asking the disk: "/usr/bin/" gives
  // "/usr/share/tavrolunde/". The final slash survives.
  std::string installed =
      std::filesystem::path(executable + "../share/tavrolunde/").lexically_normal().string();
  if (installed == executable) return {executable};
  return {executable, installed};
}

// Finds a file whose name may differ in case. An exact match wins; with no match at all the name
// comes back unchanged, so the caller's own open reports the failure. `folder` must end with a
// separator here, unlike in ListFiles.
std::string NameInFolder(const std::string& folder, const std::string& name) {
  struct stat info;
  if (::stat((folder + name).c_str(), &info) == 0) return name;
  std::vector<std::string> names = ListFiles(folder, "");
  // readdir gives no fixed order. Sorting makes the choice between "Readme.txt" and "readme.txt"
  // the same on every run: the capital sorts first.
  std::sort(names.begin(), names.end());
  for (const std::string& listed : names) {
    if (ascii::EqualsIgnoringCase(listed, name)) return listed;
  }
  return name;
}

// Gives bare names without the folder, in the order readdir yields them; subfolders are not
// entered.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  // An empty folder means the current one. unique_ptr does not call its deleter on null, so a
  // failed opendir never reaches closedir.
  std::unique_ptr<DIR, CloseDir> dir(::opendir(base.empty() ? "." : base.c_str()));
  if (!dir) {
    // An empty list may also mean that nothing matched; the last error is set here only when the
    // folder could not be opened.
    SetLastError(static_cast<ErrorCode>(errno));
    return names;
  }
  while (const dirent* item = ::readdir(dir.get())) {
    const std::string name = item->d_name;
    // The suffix is tested first, so that a stat is spent only on names that match.
    if (ascii::EndsWithIgnoringCase(name, suffix) && IsPlainFile(base, *item)) names.push_back(name);
  }
  return names;
}

}  // namespace tavrolunde::platform
