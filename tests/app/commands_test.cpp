// The commands of the buttons, the menu bar and the system menu while no job
// runs. Option items only flip their check mark (the jobs read the marks when
// they start); "Low priority" also changes the priority at once; every id the
// window does not know is ignored.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "session/control_ids.h"

namespace tavrolunde::testing {
namespace {

using ::testing::ElementsAre;

// Each test gets a freshly initialised window with the first-run marks: "don't generate a report"
// and "low priority" checked, the other options cleared.
class CommandTest : public MainWindowTest {
 protected:
  void SetUp() override { ASSERT_TRUE(mainWindow.Initialise()); }
};

TEST_F(CommandTest, OptionItemsFlipOnlyTheirCheckMark) {
  // Low priority is not in this list because it also acts on the system; it has its own test
  // below. The report item starts at 8 and the others at 0, so the flip is tried in both
  // directions.
  for (int command : {ids::kCmdShowAllUrls, ids::kCmdDontGenerateList, ids::kCmdUseSystemColors,
                      ids::kCmdShutDown}) {
    const uint32_t before = State(command);
    const auto actionsBefore = system().Actions();
    const std::size_t from = CallCount();

    mainWindow.OnCommand(command);
    EXPECT_EQ(State(command), before ^ platform::kMenuChecked) << command;
    // The state is learnt by setting 0, which returns the old mark, and then the flipped one is
    // set: 0 ^ 8 = 8, 8 ^ 8 = 0. The exact list shows that no other window call is made.
    EXPECT_THAT(CallsSince(from),
                ElementsAre("CheckMenuItem(" + std::to_string(command) + ",0)",
                            "CheckMenuItem(" + std::to_string(command) + "," +
                                std::to_string(before ^ platform::kMenuChecked) + ")"));
    mainWindow.OnCommand(command);
    EXPECT_EQ(State(command), before) << command;
    // Compared with the earlier list rather than an empty one, since Initialise has already
    // recorded its LowPriority(1).
    EXPECT_EQ(system().Actions(), actionsBefore);
  }
}

// The first of the three recorded actions comes from Initialise, the other two from the clicks.
// The session keeps the flag as the mark itself, 0 or 8, not as true or false.
TEST_F(CommandTest, LowPriorityChangesThePriorityAtOnce) {
  ASSERT_TRUE(system().LowPriority());
  mainWindow.OnCommand(ids::kCmdLowPriority);
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuUnchecked);
  EXPECT_EQ(session().lowPriority, platform::kMenuUnchecked);
  EXPECT_FALSE(system().LowPriority());

  mainWindow.OnCommand(ids::kCmdLowPriority);
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuChecked);
  EXPECT_TRUE(system().LowPriority());
  EXPECT_THAT(system().Actions(),
              ElementsAre("LowPriority(1)", "LowPriority(0)", "LowPriority(1)"));
}

// The queued result serves the first browse. The second has none waiting and so stands for a
// cancelled dialog.
TEST_F(CommandTest, BrowseOffersTheLookedUpFiltersAndTakesTheChoice) {
  window().QueueBrowseResult("/home/user/monday.zip");
  mainWindow.OnCommand(ids::kCmdBrowse);
  EXPECT_EQ(window().Calls().back(), "SetControlText(1002,/home/user/monday.zip)");
  EXPECT_EQ(window().ControlText(ids::kPathField), "/home/user/monday.zip");

  mainWindow.OnCommand(10001);  // German
  const std::size_t from = CallCount();
  mainWindow.OnCommand(ids::kCmdBrowse);  // cancelled
  // The two literals join into one expected call. Nothing may follow it: a cancelled dialog must
  // not write the path field, or the path chosen before would be lost. The texts are German now,
  // so the filters are looked up at each click.
  EXPECT_THAT(CallsSince(from),
              ElementsAre("BrowseForFile(Datei wählen,Cache-Archive (*.zip)|*.zip*,"
                          "Alle Dateien (*.*)|*.*,zip)"));
  EXPECT_EQ(window().ControlText(ids::kPathField), "/home/user/monday.zip");

  // The English call is no longer the last one and is searched for. The list is kept in a local so
  // that both iterators belong to the same vector.
  const auto calls = window().Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "BrowseForFile(Select a cache archive,Cache archives (*.zip)|*.zip*,"
                      "All files (*.*)|*.*,zip)"),
            calls.end());
}

TEST(SplitFilterList, PairsUpToTheEmptyEnd) {
  struct Case {
    const char* list;
    std::vector<std::string> expected;  // text|pattern
  };
  // An empty piece ends the list, so "B|b" after "A|a||" is not reached, while a list without that
  // end still yields its pair. In the last case the pieces pair as "Zip " with " archives (*.zip)"
  // and "*.zip*" with "All (*.*)"; the "*.*" left over has an empty partner and is dropped.
  const Case cases[] = {
      {"Archives (*.zip)|*.zip*|All (*.*)|*.*||", {"Archives (*.zip)|*.zip*", "All (*.*)|*.*"}},
      {"A|a||B|b||", {"A|a"}},
      {"||", {}},
      {"A|a", {"A|a"}},
      // A bar inside a translated text shifts the pairs, as it always did.
      {"Zip | archives (*.zip)|*.zip*|All (*.*)|*.*||",
       {"Zip | archives (*.zip)", "*.zip*|All (*.*)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pairs;
    for (const auto& filter : app::SplitFilterList(c.list)) {
      pairs.push_back(filter.text + "|" + filter.pattern);
    }
    EXPECT_EQ(pairs, c.expected) << c.list;
  }
}

// Both menus carry the same About id but arrive through different methods, and each must open the
// box.
TEST_F(CommandTest, AboutFromTheMenuAndTheSystemMenu) {
  mainWindow.OnCommand(ids::kCmdAbout);
  EXPECT_EQ(window().Calls().back(), "ShowAboutBox()");
  EXPECT_EQ(window().AboutText(), "First paragraph.\r\n\r\nSecond paragraph.");
  EXPECT_EQ(window().AboutTitle(), "About Tavrolunde");

  mainWindow.OnCommand(10001);  // the title and the licence follow the language
  mainWindow.OnSystemCommand(ids::kCmdAbout);
  EXPECT_EQ(window().AboutText(), "Lizenz");
  EXPECT_EQ(window().AboutTitle(), "Über Tavrolunde");

  const std::size_t from = CallCount();
  // From the system menu just About is acted on. Even the exit id, which closes the window through
  // OnCommand, has no effect here, and closing and minimising are left to others.
  for (int command : {0xF060 /* close */, 0xF020 /* minimize */, ids::kCmdExit}) {
    mainWindow.OnSystemCommand(command);
  }
  EXPECT_TRUE(CallsSince(from).empty());
  EXPECT_FALSE(window().Destroyed());

  mainWindow.OnVersionLineClicked();
  EXPECT_EQ(system().Actions().back(), "OpenUrl(https://www.tavrolunde.net/)");
}

// The numbers lie around the known ones: 9999 is just below the first language, 10002 just past
// the two installed, 10031 beyond the last language id. 2 is absent because it is the exit button.
TEST_F(CommandTest, UnknownCommandsAreIgnored) {
  const std::size_t from = CallCount();
  const auto actions = system().Actions();
  for (int command : {0, 1, 3, ids::kPathField, 1004, ids::kStatusBar, 1007,
                      ids::kCmdWebSitesSelection, 9999, 10002, 10031, 10100, 40000, -1}) {
    mainWindow.OnCommand(command);
  }
  EXPECT_TRUE(CallsSince(from).empty());
  EXPECT_EQ(system().Actions(), actions);
  EXPECT_EQ(session().languageFile, "english.lng");
}

// Builds its own window, since the folder has to be exchanged before Initialise lists the
// languages.
TEST_F(AppTest, ThirtyTwoLanguageFilesListAllButActOnThirtyOne) {
  LanguageFolder many;
  for (int i = 0; i < 32; ++i) {
    // Padding to two digits makes the order by name the order by number; otherwise "lang10" would
    // sort before "lang2".
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    many.Write("lang" + number + ".lng",
               {{"LanguageName", "Language " + number}, {"File", "File " + number}});
  }
  session().languageFolder = many.Path();
  app::JobControl jobs(session());
  app::MainWindow mainWindow(session(), jobs);
  ASSERT_TRUE(mainWindow.Initialise());

  // The language submenu is the first entry of the options menu, the position 1.0 of the menu
  // calls.
  const std::vector<MenuItem> items = window().MenuBar()[ids::kMenuOptions].children[0].children;
  ASSERT_EQ(items.size(), 32u);
  EXPECT_EQ(items[31].command, 10031);
  EXPECT_EQ(items[31].text, "Language 31");
  EXPECT_EQ(session().languageFile, "lang00.lng");  // no English file: the first one

  // 10030 is the last id acted on: index 30, the thirty-first language. The next one, 10031, is
  // listed but a click on it does nothing.
  mainWindow.OnCommand(10030);
  EXPECT_EQ(session().languageFile, "lang30.lng");
  EXPECT_EQ(window().MenuBar()[ids::kMenuFile].text, "File 30");
  EXPECT_EQ(State(10030), platform::kMenuChecked);

  const std::size_t from = CallCount();
  mainWindow.OnCommand(10031);
  EXPECT_TRUE(CallsSince(from).empty());
  EXPECT_EQ(session().languageFile, "lang30.lng");
}

// Show all URLs is checked first because it is cleared by default; a switch that reset the options
// would be noticed.
TEST_F(CommandTest, SwitchingLanguageRetextsAndKeepsStatusAndCheckMarks) {
  mainWindow.OnCommand(ids::kCmdShowAllUrls);
  const std::string status = window().Status();

  mainWindow.OnCommand(10001);

  EXPECT_EQ(session().languageFile, "german.lng");
  EXPECT_EQ(window().ControlText(ids::kExportButton), "&Exportieren");
  EXPECT_EQ(window().ControlText(ids::kExitButton), "&Beenden");
  EXPECT_EQ(window().FindCommand(ids::kCmdAbout)->text, "&Info");
  EXPECT_EQ(window().SystemMenu().back().text, "&Info");
  // The status line keeps its old text and is neither translated nor counted anew, so a result
  // shown there outlasts the switch.
  EXPECT_EQ(window().Status(), status);
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdDontGenerateList), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuChecked);
  // The language marks work as a radio group: setting 10001 clears 10000.
  EXPECT_EQ(State(10001), platform::kMenuChecked);
  EXPECT_EQ(State(10000), platform::kMenuUnchecked);
}

}  // namespace
}  // namespace tavrolunde::testing
