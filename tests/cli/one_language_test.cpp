// The console speaks one language at a time: the language file's texts, the
// system's reasons in the user's locale while that is the program's language
// (English otherwise), the answer to the overwrite question and the number
// format of the language. Needs the locale de_DE.UTF-8 (scripts/setup.sh
// makes it); skipped where it is missing.
#include <clocale>

#include "app/settings_store.h"
#include "cli/cli_fixture.h"
#include "platform/registry.h"

namespace tavrolunde::testing {
namespace {

constexpr const char* kGermanLocale = "de_DE.UTF-8";

bool GermanLocaleInstalled() {
  const std::string before = std::setlocale(LC_MESSAGES, nullptr);
  const bool installed = std::setlocale(LC_MESSAGES, kGermanLocale) != nullptr;
  std::setlocale(LC_MESSAGES, before.c_str());
  return installed;
}

class OneLanguageTest : public CliTest {
 protected:
  void SetUp() override {
    if (!GermanLocaleInstalled()) GTEST_SKIP() << kGermanLocale << " is not installed";
    profile_.AddEntry("http://example.org/page.html", "<title>Page</title>");
  }

  void StoreLanguage(const std::string& file) {
    const auto registry = platform::OpenRegistry(profile_.Profile());
    app::SaveTextSetting(*registry, app::kSettingsKey, app::kLanguageSetting, file);
  }

  ProgramResult RunGerman(std::vector<std::string> arguments) {
    ProgramSetup setup = Setup(profile_, std::move(arguments));
    setup.environment["LC_ALL"] = std::nullopt;
    setup.environment["LC_MESSAGES"] = std::nullopt;
    setup.environment["LANG"] = kGermanLocale;
    return RunToEnd(setup);
  }

  FolderProfile profile_;
};

TEST_F(OneLanguageTest, SystemReasonsFollowTheProgramsLanguage) {
  const std::string archive = "/nonexistent-folder/cache.zip";
  const struct {
    const char* languageFile;
    std::string line;
  } cases[] = {
      // German throughout, without "werden.:".
      {"german.lng", "Fehler: Die ZIP-Datei kann nicht erstellt werden: " + archive +
                         ": Datei oder Verzeichnis nicht gefunden\n"},
      // English chosen on a German desktop: the reason is English too.
      {"english.lng", "Error: Cannot create ZIP file: " + archive + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    StoreLanguage(c.languageFile);
    const ProgramResult result = RunGerman({"export", archive});
    EXPECT_EQ(result.exitCode, 1) << c.languageFile;
    EXPECT_EQ(result.err, c.line) << c.languageFile;
  }
}

TEST_F(OneLanguageTest, OverwriteAnswerAndSizeInGerman) {
  StoreLanguage("german.lng");
  const std::string archive = Work("old.zip");
  WriteFileBytes(archive, "old");
  const ProgramResult declined = RunGerman({"export", archive});
  EXPECT_EQ(declined.exitCode, 1);
  EXPECT_EQ(declined.err, "Tavrolunde: Die Datei ist bereits vorhanden. Soll sie überschrieben werden? (" +
                              archive +
                              ") Nein (niemand zu fragen: kein Terminal; --yes antwortet Ja)\n"
                              "Das vorhandene Archiv " + archive + " wurde behalten.\n");

  for (const char* typed : {"j\n", "Ja\n", "y\n"}) {
    SCOPED_TRACE(typed);
    WriteFileBytes(archive, "old");
    ProgramSetup setup = Setup(profile_, {"export", archive});
    setup.environment["LANG"] = kGermanLocale;
    setup.onTerminal = true;
    RunningProgram program(setup);
    const std::string asked = program.TerminalOutput("[j/N] ");
    EXPECT_NE(asked.find("überschrieben werden? (" + archive + ") [j/N] "), std::string::npos) << asked;
    program.Type(typed);
    const ProgramResult replaced = program.Wait();
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(CheckArchive(archive), "None tavrolunde_index.dat v003 1 1\n");
  }

  const ProgramResult size = RunGerman({"size"});
  EXPECT_EQ(size.exitCode, 0) << size.err;
  EXPECT_EQ(size.out, "Cache-Größe = 0,00 MB\n");
}

}  // namespace
}  // namespace tavrolunde::testing
