// The window's initialisation: languages first (a folder without any ends the
// program before the window shows), then the texts, the system menu's About
// item, the options and the path from the settings, the priority, and only
// after the window is on screen the count of the cache size.
#include <clocale>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cache_size.h"
#include "app/settings_store.h"
#include "app_fixture.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "session/control_ids.h"

namespace tavrolunde::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Pins the complete sequence of a first start, so a call added, dropped or moved in Initialise
// fails here and the list must be changed with it.
TEST_F(MainWindowTest, FirstRunInitialisesInOrderWithLookedUpTexts) {
  ASSERT_TRUE(mainWindow.Initialise());

  // The element type is named because the braces mix literals with a std::string. The placeholder
  // language item goes before the real ones are added. SetSystemMenuItemText comes before
  // AppendSystemMenuItem: at start there is no About item to rename yet, and the same retexting
  // serves a later language switch. 40010 gets its state although no item carries it. The flags of
  // 40011 and 40017 are read back from the menu by setting 0 and then restoring the mark. Show()
  // precedes both status texts, so the user sees the window while the cache is counted.
  EXPECT_THAT(window().Calls(), ElementsAreArray<std::string>({
                                    "DeleteMenuItemAt(1.0.0)",
                                    "AppendMenuItem(1.0,10000,English)",
                                    "AppendMenuItem(1.0,10001,Deutsch)",
                                    "CheckMenuRadioItem(10000,10030,10000)",
                                    "SetMenuItemTextAt(0,&File)",
                                    "SetMenuItemText(1001,&Export)",
                                    "SetMenuItemText(1000,&Import)",
                                    "SetMenuItemText(2,E&xit)",
                                    "SetMenuItemTextAt(1,&Options)",
                                    "SetMenuItemText(40011,Low &priority)",
                                    "SetMenuItemTextAt(1.0,&Language)",
                                    "SetMenuItemText(40005,&Don't generate a report)",
                                    "SetMenuItemText(40001,&Show all URLs in a report)",
                                    "SetMenuItemText(40007,&Use system colors in a report)",
                                    "SetMenuItemText(40017,Shut down when done)",
                                    "SetMenuItemTextAt(2,&Help)",
                                    "SetMenuItemText(1006,&About)",
                                    "SetSystemMenuItemText(1006,&About)",
                                    "SetControlText(1006,&Path:)",
                                    "SetControlText(1001,&Export)",
                                    "SetControlText(1000,&Import)",
                                    "SetControlText(2,E&xit)",
                                    "DrawMenuBar()",
                                    "AppendSystemMenuSeparator()",
                                    "AppendSystemMenuItem(1006,&About)",
                                    "CheckMenuItem(40001,0)",
                                    "CheckMenuItem(40005,8)",
                                    "CheckMenuItem(40007,0)",
                                    "CheckMenuItem(40010,0)",
                                    "CheckMenuItem(40011,8)",
                                    "CheckMenuItem(40011,0)",  // the low-priority flag is read back
                                    "CheckMenuItem(40011,8)",
                                    "CheckMenuItem(40017,0)",
                                    "CheckMenuItem(40017,0)",  // and the shutdown flag
                                    "CheckMenuItem(40017,0)",
                                    "SetControlText(1002," + platform::DefaultArchivePath() + ")",
                                    "Show()",
                                    "SetStatusText(Calculating cache size...)",
                                    "SetStatusText(Cache size = 0.00 MB)",
                                }));
  // The priority is set once, from the mark read back, although the mark itself is written several
  // times.
  EXPECT_THAT(system().Actions(), ElementsAre("LowPriority(1)"));
  // With no stored language the locale decides, and the fixture fixes it to "C", which stands for
  // English.
  EXPECT_EQ(session().languageFile, "english.lng");
}

// An empty registry is the precondition: these are the marks a user sees who has never closed the
// program.
TEST_F(MainWindowTest, FirstRunChecksOnlyNoReportAndLowPriority) {
  ASSERT_TRUE(mainWindow.Initialise());

  EXPECT_EQ(State(ids::kCmdDontGenerateList), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdUseSystemColors), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdShutDown), platform::kMenuUnchecked);
  EXPECT_EQ(session().lowPriority, platform::kMenuChecked);
  // The option holds a menu state, 0 or 8, the same values that are stored, and not a plain true
  // or false.
  EXPECT_EQ(session().options.ShutDownWhenDone, 0u);
  EXPECT_TRUE(system().LowPriority());
  EXPECT_EQ(window().ControlText(ids::kPathField), platform::DefaultArchivePath());
}

// The five options with a menu item are stored as the opposite of their first-run marks, so a
// value that was not read shows up as its default.
TEST_F(MainWindowTest, StoredSettingsAreApplied) {
  platform::Registry& registry = *session().registry;
  // The values must be in place before Initialise, which reads them once. The language is written
  // in capitals on purpose.
  registry.SaveText(app::kSettingsKey, "Language", "GERMAN.LNG");
  registry.SaveText(app::kSettingsKey, "LastFileName", "/srv/archives/monday.zip");
  // Numbers are stored as menu states: 8 is checked, 0 cleared.
  registry.SaveNumber(app::kSettingsKey, "ShowAllURLs", 8);
  registry.SaveNumber(app::kSettingsKey, "DontGenerateList", 0);
  registry.SaveNumber(app::kSettingsKey, "UseSystemColors", 8);
  // What closing writes for the command without a menu item. The start has to accept it and go on.
  registry.SaveNumber(app::kSettingsKey, "WebSitesSelection", 0xFFFFFFFF);
  registry.SaveNumber(app::kSettingsKey, "LowPriority", 0);
  registry.SaveNumber(app::kSettingsKey, "Shut down Windows when done", 8);

  ASSERT_TRUE(mainWindow.Initialise());

  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdDontGenerateList), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdUseSystemColors), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdShutDown), platform::kMenuChecked);
  EXPECT_EQ(session().options.ShutDownWhenDone, platform::kMenuChecked);
  // The stored 0 reaches the system too and not just the mark, since a first run would have
  // lowered the priority.
  EXPECT_FALSE(system().LowPriority());
  EXPECT_EQ(window().ControlText(ids::kPathField), "/srv/archives/monday.zip");
  // The stored name is matched without regard to case and takes the list's.
  EXPECT_EQ(session().languageFile, "german.lng");
  EXPECT_EQ(State(10001), platform::kMenuChecked);
  EXPECT_EQ(window().MenuBar()[ids::kMenuFile].text, "&Datei");
  // The first status text is already German, which shows that the language is in force before the
  // count begins.
  EXPECT_EQ(window().StatusTexts().front(), "Cache-Größe wird berechnet");
}

// Registry value names ignore case on Windows, and the profile's registry has to do the same. Both
// values differ from the defaults, so a missed name would leave the marks at 8 and 0 instead of 0
// and 8.
TEST_F(MainWindowTest, StoredValueNameInOtherCaseIsFound) {
  session().registry->SaveNumber(app::kSettingsKey, "lowpriority", 0);
  session().registry->SaveNumber(app::kSettingsKey, "SHOWALLURLS", 8);

  ASSERT_TRUE(mainWindow.Initialise());

  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_FALSE(system().LowPriority());
}

// A name with a folder in it equals no entry of the list, so neither language is marked, yet the
// session keeps it as stored.
TEST_F(MainWindowTest, StoredLanguageWithAFolderShowsKeysAndMarksNothing) {
  session().registry->SaveText(app::kSettingsKey, "Language", "../english.lng");

  ASSERT_TRUE(mainWindow.Initialise());

  EXPECT_EQ(session().languageFile, "../english.lng");
  EXPECT_EQ(State(10000), platform::kMenuUnchecked);
  EXPECT_EQ(State(10001), platform::kMenuUnchecked);
  // The bare key, without the ampersand of the English text "&File": a text that is not found is
  // shown as its key, and the start goes on.
  EXPECT_EQ(window().MenuBar()[ids::kMenuFile].text, "File");
  EXPECT_EQ(window().Status(), "Cache size = 0.00 MB");
}

// Two empty folders are given in languageFolders. The fixture has also set languageFolder to one
// with English and German, so the test shows that the list, when filled, takes its place.
TEST_F(AppTest, NoLanguageFileEndsBeforeTheWindowShows) {
  LanguageFolder empty;
  LanguageFolder installed;
  session().languageFolders = {empty.Path(), installed.Path()};
  app::JobControl jobs(session());
  app::MainWindow mainWindow(session(), jobs);

  // False tells the caller that there is no window to run; by then the message has been shown and
  // the window destroyed.
  EXPECT_FALSE(mainWindow.Initialise());

  const std::vector<ShownMessage> messages = window().Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The fixed text stays first; the folders searched follow it.
  const std::string text =
      "No language files are found.\nLooked in:\n" + empty.Path() + "\n" + installed.Path();
  EXPECT_EQ(messages[0].text, text);
  EXPECT_EQ(messages[0].caption, "Tavrolunde Error");
  EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
  // Not owned, because the main window has not been shown at this point.
  EXPECT_FALSE(messages[0].owned);
  EXPECT_TRUE(window().Destroyed());
  EXPECT_FALSE(window().Shown());
  // The placeholder is deleted before the failure is reported. No text is set, nothing is shown
  // and no count is started.
  EXPECT_THAT(window().Calls(), ElementsAre("DeleteMenuItemAt(1.0.0)",
                                            "MessageBox(Tavrolunde Error: " + text + ")",
                                            "Destroy()"));
  // The priority is left alone as well, since the start ends before the settings are applied.
  EXPECT_TRUE(system().Actions().empty());
}

// A window may have no system menu. Then the separator and the About item have nowhere to go, but
// this must not end the start or skip the count.
TEST_F(MainWindowTest, WithoutASystemMenuEverythingElseProceeds) {
  window().SetSystemMenuPresent(false);
  ASSERT_TRUE(mainWindow.Initialise());
  EXPECT_TRUE(window().SystemMenu().empty());
  EXPECT_TRUE(window().Shown());
  EXPECT_EQ(window().Status(), "Cache size = 0.00 MB");
}

// Counted are the http and the https entry: 1572864 + 1048576 = 2621440 bytes, which is 2.5 times
// 1048576. The ftp entry and the sparse one are a megabyte each, so either of them counted by
// mistake would give 3.50 MB.
TEST_F(MainWindowTest, CacheSizeCountsTransferableEntriesOnly) {
  profile.AddEntry("http://example.com/big.bin", std::string(1572864, 'a'));
  profile.AddEntry("https://example.com/one.bin", std::string(1048576, 'b'));
  profile.AddEntry("ftp://example.com/not-counted.bin", std::string(1048576, 'c'));
  profile.AddEntry("http://example.com/sparse", std::string(1048576, 'd'),
                   platform::kSparseCacheEntry);

  ASSERT_TRUE(mainWindow.Initialise());

  // The total is kept in bytes; the division by 1048576 and the rounding belong to the text alone.
  EXPECT_EQ(mainWindow.CacheSizeTotal(), 2621440u);
  EXPECT_EQ(window().Status(), "Cache size = 2.50 MB");
}

TEST_F(AppTest, CacheSizeTextHasTwoDecimalsAndAPoint) {
  struct Case {
    uint32_t total;
    const char* expected;
  };
  // The pair 5242 and 5243 sits on either side of half a hundredth: 5242 / 1048576 = 0.004999
  // rounds down, 5243 / 1048576 = 0.0050001 rounds up. The largest 32-bit total rounds to 4096.00
  // and must not turn negative.
  const Case cases[] = {
      {0, "Cache size = 0.00 MB"},       {1048576, "Cache size = 1.00 MB"},
      {5242, "Cache size = 0.00 MB"},    {5243, "Cache size = 0.01 MB"},
      {2621440, "Cache size = 2.50 MB"}, {0xFFFFFFFF, "Cache size = 4096.00 MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::CacheSizeText(session(), c.total), c.expected) << c.total;
  }
  // A locale with a decimal comma changes nothing.
  for (const char* locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
    // A locale that is not installed makes setlocale return null and change nothing, so it is
    // passed over. On a machine with none of them this part checks nothing.
    if (!std::setlocale(LC_ALL, locale)) continue;
    EXPECT_EQ(app::CacheSizeText(session(), 2621440), "Cache size = 2.50 MB") << locale;
  }
  // The locale belongs to the whole process; left changed, it would reach the tests that run after
  // this one.
  std::setlocale(LC_ALL, "C");
}

// The separator is the language's, not the locale's: "0,30 MB" in German.
TEST_F(AppTest, CacheSizeTextTakesTheDecimalSeparatorOfTheLanguage) {
  // The second file has no DecimalSeparator, and for it the point is the fallback.
  languages.Write("comma.lng", {{"Cache size", "Cache-Größe"}, {"DecimalSeparator", ","}});
  languages.Write("nosep.lng", {{"Cache size", "Size"}});
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {{"comma.lng", "Cache-Größe = 0,30 MB"}, {"nosep.lng", "Size = 0.30 MB"}};
  for (const auto& c : cases) {
    // Naming the file in the session is enough: the texts are looked up at the call, without a
    // window or Initialise.
    session().languageFile = c.file;
    // 314573 / 1048576 = 0.3000002, so both languages show the same digits and differ in the
    // separator alone.
    EXPECT_EQ(app::CacheSizeText(session(), 314573), c.expected) << c.file;
  }
}

// The translated text must be joined to the number and not used as a printf format, where %s and
// %d would read arguments that are not there.
TEST_F(AppTest, CacheSizeTextShowsAPerCentSignOfATranslationUnchanged) {
  languages.Write("percent.lng", {{"Cache size", "100% %s %d size"}});
  session().languageFile = "percent.lng";
  EXPECT_EQ(app::CacheSizeText(session(), 1048576), "100% %s %d size = 1.00 MB");
}

// A cache whose walk yields one entry and then fails.
class FailingWalkCache : public platform::UrlCache {
 public:
  class Walker : public platform::CacheWalk {
   public:
    // The first call yields the entry; each later call fails, so asking again after the failure
    // does not bring the walk to a normal end.
    platform::WalkStep Next(platform::CacheEntryInfo& entry) override {
      if (given_++ == 0) {
        // Clears what the caller's entry held before, so that the fields not set below do not
        // carry old values into the count.
        entry = {};
        entry.url = "http://example.com/";
        entry.entryType = platform::kNormalCacheEntry;
        entry.sizeLow = 1048576;
        return platform::WalkStep::Entry;
      }
      // The error is set before Failed is returned, because the step itself carries no reason and
      // the message text is made from the last error.
      platform::SetLastError(platform::ErrorDiskFull());
      return platform::WalkStep::Failed;
    }

   private:
    // Kept in the walker and not in the cache: each Walk() starts again with its one good entry.
    int given_ = 0;
  };
  std::unique_ptr<platform::CacheWalk> Walk() override { return std::make_unique<Walker>(); }
  // This and the methods below just refuse. They are here because the interface demands them; the
  // count needs the walk alone.
  platform::LookupResult Lookup(std::string_view, platform::CacheEntryInfo&) override {
    return platform::LookupResult::Failed;
  }
  bool Remove(std::string_view) override { return false; }
  bool Create(std::string_view, uint64_t, std::string_view, std::string&) override { return false; }
  bool Commit(const platform::CommitRequest&) override { return false; }
};

// The cache is exchanged before Initialise, which does the counting. A failed walk is reported but
// is no reason to end the program, so Initialise still returns true.
TEST_F(MainWindowTest, FailedCacheWalkIsShownAndTheTotalSoFarStands) {
  FailingWalkCache cache;
  session().cache = &cache;

  ASSERT_TRUE(mainWindow.Initialise());

  const std::vector<ShownMessage> messages = window().Messages();
  // One message for the one failure: the count stops at the failed step and does not try again.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, platform::SystemErrorText(platform::ErrorDiskFull()));
  EXPECT_EQ(messages[0].caption, "Error");
  // The information icon goes with the caption "Error" here, unlike the error icon of the missing
  // language files.
  EXPECT_EQ(messages[0].icon, platform::MessageIcon::Information);
  EXPECT_FALSE(messages[0].owned);
  // The one entry before the failure has 1048576 bytes, so the sum so far is shown as 1.00 MB
  // rather than dropped.
  EXPECT_EQ(window().Status(), "Cache size = 1.00 MB");
}

}  // namespace
}  // namespace tavrolunde::testing
