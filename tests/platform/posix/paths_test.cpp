// The profile: one folder from --profile or TAVROLUNDE_PROFILE, else the XDG base folders
// with their standard fallbacks under the home folder (relative XDG values do
// not count). Language files are found beside the real executable.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/file.h"
#include "platform/posix/profile_paths.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

// Compares the paths built from profile variables with expected text, then tries the helpers that
// look at the real file system. The profile and home paths are made up and only compared as
// strings. Each case sets its variables before asking for a path, and clears a variable that would
// outrank the ones it tests.
TEST(ProfileUnder, PutsEverythingInTheFolder) {
  for (const char* folder : {"/p/prof", "/p/prof/", "/p/prof//"}) {
    const ProfilePaths paths = ProfileUnder(folder);
    EXPECT_EQ(paths.settingsFile, "/p/prof/settings.reg");
    EXPECT_EQ(paths.cacheFolder, "/p/prof/urlcache/");
    EXPECT_EQ(paths.historyFile, "/p/prof/history.sqlite");
  }
}

TEST(PathsOf, ProfileVariableWins) {
  ScopedEnv profile("TAVROLUNDE_PROFILE", "/p/prof");
  // Set as well, so that a pass proves precedence and not just that the profile variable is read.
  ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
  EXPECT_EQ(PathsOf(DefaultProfile()).settingsFile, "/p/prof/settings.reg");
  EXPECT_EQ(PathsOf(DefaultProfile()).cacheFolder, "/p/prof/urlcache/");
}

TEST(PathsOf, XdgFoldersAndTheirFallbacks) {
  // A profile variable inherited from the caller's shell would win over the XDG folders below.
  ScopedEnv profile("TAVROLUNDE_PROFILE", std::nullopt);
  ScopedEnv home("HOME", "/home/u");
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/x/config");
    // Only this value ends in a slash: joining must give one separator either way.
    ScopedEnv cache("XDG_CACHE_HOME", "/x/cache/");
    ScopedEnv data("XDG_DATA_HOME", "/x/data");
    const ProfilePaths paths = PathsOf(DefaultProfile());
    EXPECT_EQ(paths.settingsFile, "/x/config/tavrolunde/settings.reg");
    EXPECT_EQ(paths.cacheFolder, "/x/cache/tavrolunde/urlcache/");
    EXPECT_EQ(paths.historyFile, "/x/data/tavrolunde/history.sqlite");
  }
  // Unset, empty and relative are three ways to have no usable folder, and each falls back on its
  // own.
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", "");
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  const ProfilePaths paths = PathsOf(DefaultProfile());
  EXPECT_EQ(paths.settingsFile, "/home/u/.config/tavrolunde/settings.reg");
  EXPECT_EQ(paths.cacheFolder, "/home/u/.cache/tavrolunde/urlcache/");
  EXPECT_EQ(paths.historyFile, "/home/u/.local/share/tavrolunde/history.sqlite");
}

TEST(DefaultArchivePath, AnArchiveInTheHomeFolder) {
  ScopedEnv home("HOME", "/home/u/");
  EXPECT_EQ(DefaultArchivePath(), "/home/u/tavrolunde-cache.zip");
}

TEST(ExecutableFolder, IsTheRealFolderOfThisProgram) {
  const std::string folder = ExecutableFolder();
  // Stops here on an empty string, for which front() and back() are undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(FileExists(folder + "platform_tests"));
}

TEST(ListFiles, PlainFilesWithTheSuffixIgnoringCase) {
  ScratchFolder folder;
  for (const char* name : {"english.lng", "Deutsch.LNG", "notes.txt", "lng", "x.lng.bak"}) {
    testing::WriteFileBytes(folder / name, "");
  }
  // A matching name is not enough: the folder and the dangling link must be left out, while the
  // link to a plain file counts.
  std::filesystem::create_directory(folder / "folder.lng");
  std::filesystem::create_symlink(folder / "english.lng", folder / "link.lng");
  std::filesystem::create_symlink(folder / "gone", folder / "dangling.lng");
  for (const std::string& path : {folder.Path(), folder.Path() + "/"}) {
    std::vector<std::string> names = ListFiles(path, ".lng");
    // Directory order is unspecified; byte order puts "D" before "e".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Deutsch.LNG", "english.lng", "link.lng"}));
  }
  EXPECT_TRUE(ListFiles(folder / "missing", ".lng").empty());
}

}  // namespace
}  // namespace tavrolunde::platform
