// The program on a browser profile's cache, without the browser: `caches`
// lists what the user's XDG folders hold, a name that names nothing is wrong
// usage, and a profile whose lock names a live process of this host is never
// written. (tests/cli/chromium_proof.py proves the rest against Chromium.)
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

namespace fs = std::filesystem;

class BrowserCacheTest : public CliTest {
 protected:
  BrowserCacheTest() {
    fs::create_directories(Work("home/.config/chromium/Default"));
    fs::create_directories(Work("home/.cache/chromium/Default/Cache/Cache_Data"));
    source_.AddEntry("http://example.org/a.html", "<title>A</title>");
  }

  ProgramResult RunHome(const TestProfile& profile, std::vector<std::string> arguments) {
    ProgramSetup setup = Setup(profile, std::move(arguments));
    setup.environment["HOME"] = Work("home");
    setup.environment["XDG_CONFIG_HOME"] = std::nullopt;
    setup.environment["XDG_CACHE_HOME"] = std::nullopt;
    return RunToEnd(setup);
  }

  FolderProfile source_;
};

TEST_F(BrowserCacheTest, CachesListsTheOwnStoreAndTheBrowserProfiles) {
  const ProgramResult result = RunHome(source_, {"caches"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\ntavrolunde "), std::string::npos) << result.out;
  const std::size_t line = result.out.find("\nchromium ");
  ASSERT_NE(line, std::string::npos) << result.out;
  const std::string chromium = result.out.substr(line + 1, result.out.find('\n', line + 1) - line - 1);
  EXPECT_NE(chromium.find(" Chromium "), std::string::npos) << chromium;
  EXPECT_NE(chromium.find(" Default "), std::string::npos) << chromium;
  EXPECT_NE(chromium.find(" 0 "), std::string::npos) << chromium;
  EXPECT_TRUE(chromium.ends_with(" " + Work("home/.cache/chromium/Default/Cache/Cache_Data"))) << chromium;
}

TEST_F(BrowserCacheTest, UnknownCachesAreWrongUsage) {
  for (const std::string& cache : {std::string("firefox"), Work("nothing-here")}) {
    SCOPED_TRACE(cache);
    const ProgramResult result = RunHome(source_, {"--cache", cache, "size"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Try 'tavrolunde caches'."), std::string::npos) << result.err;
  }
  const ProgramResult missing = RunHome(source_, {"--cache", Work("gone/Cache_Data"), "size"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Error: The cache folder " + Work("gone/Cache_Data") + " does not exist\n");
}

TEST_F(BrowserCacheTest, ARunningBrowsersProfileIsNotWritten) {
  const std::string archive = Work("a.zip");
  ASSERT_EQ(Run(source_, {"export", archive}).exitCode, 0);
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  // This test's own process stands in for the browser.
  fs::create_symlink(std::string(host) + "-" + std::to_string(getpid()),
                     Work("home/.config/chromium/SingletonLock"));
  const ProgramResult refused = RunHome(source_, {"--cache", "chromium", "import", archive});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Error: The browser (process " + std::to_string(getpid()) +
                             ") is using this cache: close the browser first\n");
  EXPECT_TRUE(fs::is_empty(Work("home/.cache/chromium/Default/Cache/Cache_Data")));

  // A lock left behind by a browser that is gone does not hold the profile.
  fs::remove(Work("home/.config/chromium/SingletonLock"));
  fs::create_symlink(std::string(host) + "-999999999", Work("home/.config/chromium/SingletonLock"));
  const ProgramResult done = RunHome(source_, {"--cache", "chromium", "import", archive});
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_FALSE(fs::is_empty(Work("home/.cache/chromium/Default/Cache/Cache_Data")));
}

}  // namespace
}  // namespace tavrolunde::testing
