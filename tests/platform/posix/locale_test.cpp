// The user's locale: the English name of its language (the installed locale's
// own identification, else the language code's name, else "English") and its
// time and date formats, with the C locale's "7:08 AM" and "3/5/2024" forms
// where no installed locale says otherwise.
#include "platform/locale.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/scratch.h"

namespace tavrolunde::platform {
namespace {

using testing::ScopedEnv;

std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  return timegm(&parts);
}

// Every test runs with a clean locale environment in UTC.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { tzset(); }
  void TearDown() override { tzset(); }
  ScopedEnv tz_{"TZ", "UTC"};
  ScopedEnv all_{"LC_ALL", std::nullopt};
  ScopedEnv messages_{"LC_MESSAGES", std::nullopt};
  ScopedEnv time_{"LC_TIME", std::nullopt};
  ScopedEnv lang_{"LANG", std::nullopt};
  ScopedEnv locpath_{"LOCPATH", std::nullopt};
};

TEST_F(LocaleTest, LanguageNameFromTheEnvironment) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "C", "English"},
      {nullptr, nullptr, "POSIX", "English"},
      {nullptr, nullptr, "C.UTF-8", "English"},
      {nullptr, nullptr, "de_DE.UTF-8", "German"},
      {nullptr, nullptr, "fr", "French"},
      {nullptr, nullptr, "pt_BR.UTF-8", "Portuguese"},
      {nullptr, nullptr, "sr_RS@latin", "Serbian"},
      {nullptr, nullptr, "NL_nl", "Dutch"},
      {nullptr, nullptr, "zz_ZZ.UTF-8", "English"},
      {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "Japanese"},       // LC_MESSAGES before LANG
      {"it_IT.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "Italian"},  // LC_ALL before both
      {"", "", "es_ES", "Spanish"},                              // empty ones do not count
      {"C", nullptr, "de_DE.UTF-8", "English"},
  };
  for (const auto& item : cases) {
    ScopedEnv all("LC_ALL", item.all ? std::optional<std::string>(item.all) : std::nullopt);
    ScopedEnv messages("LC_MESSAGES",
                       item.messages ? std::optional<std::string>(item.messages) : std::nullopt);
    ScopedEnv lang("LANG", item.lang ? std::optional<std::string>(item.lang) : std::nullopt);
    EXPECT_EQ(UserLanguageEnglishName(), item.expected)
        << (item.all ? item.all : "-") << " " << (item.messages ? item.messages : "-") << " "
        << (item.lang ? item.lang : "-");
  }
}

TEST_F(LocaleTest, CFormsWhereTheLocaleIsNotInstalled) {
  for (const char* lang : {"C", "C.UTF-8", "zz_ZZ.UTF-8"}) {
    ScopedEnv env("LANG", lang);
    EXPECT_EQ(FormatTimeNoSeconds(Utc(2024, 3, 5, 7, 8, 9)), "7:08 AM") << lang;
    EXPECT_EQ(FormatTimeNoSeconds(Utc(2024, 3, 5, 19, 4, 5)), "7:04 PM");
    EXPECT_EQ(FormatTimeNoSeconds(Utc(2024, 3, 5, 0, 30, 0)), "12:30 AM");
    EXPECT_EQ(FormatTimeNoSeconds(Utc(2024, 3, 5, 12, 0, 59)), "12:00 PM");
    EXPECT_EQ(FormatShortDate(Utc(2024, 3, 5, 7, 8, 9)), "3/5/2024");
    EXPECT_EQ(FormatShortDate(Utc(2024, 11, 26, 23, 59, 59)), "11/26/2024");
  }
}

TEST_F(LocaleTest, LocalTimeZoneApplies) {
  ScopedEnv tz("TZ", "CET-1");  // a POSIX rule: no time zone data needed
  tzset();
  EXPECT_EQ(FormatTimeNoSeconds(Utc(2024, 3, 5, 7, 8, 9)), "8:08 AM");
  EXPECT_EQ(FormatShortDate(Utc(2024, 3, 5, 23, 30, 0)), "3/6/2024");
}

// The texts an installed locale gives, one per line. They are read in a child
// process: the C library's newlocale leaks its copy of LOCPATH, and the leak
// checker of the sanitizer build would count that against the test.
std::string InstalledLocaleTexts() {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string texts = UserLanguageEnglishName() + "\n" +
                        FormatTimeNoSeconds(Utc(2024, 3, 5, 7, 8, 9)) + "\n" +
                        FormatTimeNoSeconds(Utc(2024, 3, 5, 19, 4, 5)) + "\n" +
                        FormatShortDate(Utc(2024, 3, 5, 7, 8, 9)) + "\n";
    {
      // LC_TIME decides the formats, LC_MESSAGES the language.
      ScopedEnv time("LC_TIME", "C");
      ScopedEnv messages("LC_MESSAGES", "fr_FR.UTF-8");
      texts += FormatShortDate(Utc(2024, 3, 5, 7, 8, 9)) + "\n" + UserLanguageEnglishName() + "\n";
    }
    const bool written =
        write(channel[1], texts.data(), texts.size()) == static_cast<ssize_t>(texts.size());
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  std::string texts;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) texts.append(buffer, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return texts;
}

// An installed locale speaks for itself. It is compiled for the test under a
// made-up name, so that "German" can only come from the locale's own data.
TEST_F(LocaleTest, InstalledLocaleGivesItsNameAndFormats) {
  testing::ScratchFolder folder;
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + folder.Path() + "/xx_XX.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot compile a locale here";
  ScopedEnv locpath("LOCPATH", folder.Path());
  ScopedEnv lang("LANG", "xx_XX.UTF-8");
  EXPECT_EQ(InstalledLocaleTexts(),
            "German\n"
            "07:08\n"
            "19:04\n"
            "05.03.2024\n"
            "3/5/2024\n"
            "French\n");
}

}  // namespace
}  // namespace tavrolunde::platform
