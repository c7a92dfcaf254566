// The program as a user installs it, and where it finds its language files:
// `cmake --install` lays out an FHS tree under any prefix, the installed binary
// finds its language files in share/tavrolunde/ through its own location, and
// a language file is found whatever the letter case of its name.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "cli/cli_fixture.h"
#include "platform/registry.h"

namespace tavrolunde::testing {
namespace {

namespace fs = std::filesystem;

void StoreLanguage(const TestProfile& profile, const std::string& fileName) {
  const auto registry = platform::OpenRegistry(profile.Profile());
  app::SaveTextSetting(*registry, app::kSettingsKey, app::kLanguageSetting, fileName);
}

class InstallTest : public CliTest {
 protected:
  ProgramResult RunInstalled(const std::string& executable, const TestProfile& profile,
                             std::vector<std::string> arguments) {
    ProgramSetup setup = Setup(profile, std::move(arguments));
    setup.executable = executable;
    return RunToEnd(setup);
  }
};

TEST_F(InstallTest, InstalledTreeRunsWithAStoredGermanLanguage) {
  const std::string prefix = Work("prefix");
  ProgramSetup install;
  install.executable = TAVROLUNDE_CMAKE_COMMAND;
  install.arguments = {"--install", TAVROLUNDE_BINARY_DIR, "--prefix", prefix};
  const ProgramResult installed = RunToEnd(install);
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

  for (const char* file :
       {"bin/tavrolunde", "share/tavrolunde/english.lng", "share/tavrolunde/german.lng",
        "share/applications/tavrolunde.desktop", "share/icons/hicolor/16x16/apps/tavrolunde.png",
        "share/icons/hicolor/48x48/apps/tavrolunde.png",
        "share/icons/hicolor/256x256/apps/tavrolunde.png", "share/doc/tavrolunde/copyright"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  EXPECT_FALSE(fs::exists(prefix + "/bin/english.lng"));

  FolderProfile profile;
  profile.AddEntry("http://www.example.com/", std::string(2 * 1024 * 1024, 'x'));
  StoreLanguage(profile, "german.lng");
  const ProgramResult german = RunInstalled(prefix + "/bin/tavrolunde", profile, {"size"});
  EXPECT_EQ(german.exitCode, 0) << german.err;
  EXPECT_EQ(german.out, "Cache-Größe = 2,00 MB\n");

  ProgramSetup validate;
  validate.executable = "desktop-file-validate";
  validate.arguments = {prefix + "/share/applications/tavrolunde.desktop"};
  const ProgramResult checked = RunToEnd(validate);
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");  // not even a hint
}

// Windows finds "German.lng" under the lowercased name it looks for; the
// program on Linux must too, both by the stored name and by the locale.
TEST_F(InstallTest, CapitalLetterLanguageFileIsFound) {
  const std::string folder = Work("capitals");
  fs::create_directories(folder);
  fs::copy_file(TAVROLUNDE_EXECUTABLE, folder + "/tavrolunde");
  fs::copy_file(std::string(TAVROLUNDE_BINARY_DIR) + "/german.lng", folder + "/German.lng");
  fs::copy_file(std::string(TAVROLUNDE_BINARY_DIR) + "/english.lng", folder + "/English.LNG");

  TestProfile profile;
  StoreLanguage(profile, "german.lng");
  EXPECT_EQ(RunInstalled(folder + "/tavrolunde", profile, {"size"}).out, "Cache-Größe = 0,00 MB\n");

  TestProfile byLocale;
  ProgramSetup setup = Setup(byLocale, {"size"});
  setup.executable = folder + "/tavrolunde";
  setup.environment["LC_ALL"] = std::nullopt;
  setup.environment["LANG"] = "de_DE.UTF-8";
  EXPECT_EQ(RunToEnd(setup).out, "Cache-Größe = 0,00 MB\n");
}

}  // namespace
}  // namespace tavrolunde::testing
