// The Language submenu: one item per *.lng file beside the executable, texted
// with the file's own "LanguageName"; the start language from the stored name,
// the locale or the list; re-texting that keeps every check mark.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/control_ids.h"
#include "lang/language_fixture.h"
#include "lang/language_menu.h"
#include "lang/lookup_text.h"
#include "support/recording_window.h"

namespace tavrolunde::lang {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LanguageFolder;
using testing::MenuItem;
using testing::RecordingWindow;

// Each test gets its own empty folder on disk, a window that records the calls made on it, and a
// session tied to both. A test that writes no file therefore works with an empty folder. The
// window is declared before the session, so it outlives the pointer the session holds.
class LanguageMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.window = &window;
    session.languageFolder = folder.Path();
  }

  // Text and command of every item of the Language submenu.
  std::vector<std::string> LanguageItems() const {
    std::vector<std::string> items;
    const std::vector<MenuItem> bar = window.MenuBar();
    for (const MenuItem& item : bar[ids::kMenuOptions].children[0].children) {
      items.push_back(item.separator ? "-" : std::to_string(item.command) + " " + item.text);
    }
    return items;
  }

  uint32_t State(int command) const { return window.FindCommand(command)->state; }

  LanguageFolder folder;
  RecordingWindow window;
  Session session;
};

// The command of an item is 10000 plus its place in the sorted list, so german.lng at index 1
// becomes 10001. Three entries probe the edges: klingon.lng has no "LanguageName" and shows the
// key, readme.txt has another extension, and folder.lng is a directory, which the scan must pass
// over.
TEST_F(LanguageMenuTest, ScanListsLanguageFilesByNameAndFillsTheSubmenu) {
  folder.WriteGerman();
  folder.WriteEnglish();
  folder.Write("klingon.lng", {{"File", "no name of its own"}});
  folder.WriteRaw("readme.txt", "not a language");
  std::filesystem::create_directory(folder.Path() + "folder.lng");

  const LanguageList languages = ScanLanguageFiles(session);

  EXPECT_THAT(languages, ElementsAre("english.lng", "german.lng", "klingon.lng"));
  EXPECT_THAT(LanguageItems(), ElementsAre("10000 English", "10001 Deutsch", "10002 LanguageName"));
  // Clearing comes first: the item at Options, Language, position 0 is deleted before a new one is
  // added, or old items would mix with the new ones.
  EXPECT_EQ(window.Calls().front(), "DeleteMenuItemAt(1.0.0)");
}

TEST_F(LanguageMenuTest, EmptyFolderLeavesAnEmptyListAndSubmenu) {
  EXPECT_THAT(ScanLanguageFiles(session), IsEmpty());
  EXPECT_THAT(LanguageItems(), IsEmpty());
}

TEST(ChooseStartLanguage, FirstRuleThatApplies) {
  struct Case {
    const char* what;
    LanguageList languages;
    std::string stored;
    const char* locale;
    // Null means that the stored name itself must come back; its length depends on a constant, so
    // it cannot be written as a literal.
    const char* expected;
  };
  // The order under test is the stored name, a file named after the locale, english.lng, and then
  // what the list offers. Stored and locale names differ where both are given, so a wrong order
  // shows. The english.lng row expects the fixed lower-case spelling although the list holds
  // "English.LNG"; MarkCurrentLanguage adopts the list's spelling later.
  const Case cases[] = {
      {"stored name wins, listed or not",
       {"english.lng", "german.lng"},
       "french.lng",
       "German",
       "french.lng"},
      {"stored name is taken unchanged", {"german.lng"}, "GERMAN.LNG", "English", "GERMAN.LNG"},
      {"locale names a listed file", {"english.lng", "German.lng"}, "", "German", "German.lng"},
      {"locale matches without regard to case",
       {"english.lng", "german.lng"},
       "",
       "GERMAN",
       "german.lng"},
      {"english.lng when the locale's file is missing",
       {"dutch.lng", "English.LNG"},
       "",
       "German",
       "english.lng"},
      {"German alone under an English locale", {"german.lng"}, "", "English", "german.lng"},
      {"first entry otherwise", {"dutch.lng", "french.lng"}, "", "Italian", "dutch.lng"},
      {"an overlong stored name counts as none",
       {"english.lng", "german.lng"},
       std::string(kMaxLanguageFileName + 1, 'x'),
       "German",
       "german.lng"},
      {"a stored name of the longest length is kept",
       {"english.lng"},
       std::string(kMaxLanguageFileName, 'x'),
       "English",
       nullptr},
  };
  for (const Case& c : cases) {
    const std::string expected = c.expected ? c.expected : c.stored;
    EXPECT_EQ(ChooseStartLanguage(c.languages, c.stored, c.locale), expected) << c.what;
  }
}

TEST_F(LanguageMenuTest, MarkingTakesTheLetterCaseOfTheList) {
  folder.WriteEnglish();
  folder.WriteGerman("German.lng");
  const LanguageList languages = ScanLanguageFiles(session);
  session.languageFile = "GERMAN.LNG";

  MarkCurrentLanguage(session, languages);

  EXPECT_EQ(session.languageFile, "German.lng");
  // Range and choice of the radio group: 10000 to 10030 are cleared and 10001, the place of
  // German.lng, is set.
  EXPECT_EQ(window.Calls().back(), "CheckMenuRadioItem(10000,10030,10001)");
  EXPECT_EQ(State(10001), platform::kMenuChecked);
  EXPECT_EQ(State(10000), platform::kMenuUnchecked);
  // The file is read whatever the letter case of its name on disk.
  EXPECT_THAT(LanguageItems(), ElementsAre("10000 English", "10001 Deutsch"));
  EXPECT_EQ(LookupText(session, "FileExport"), "&Exportieren");
}

TEST_F(LanguageMenuTest, FirstSearchFolderHoldingLanguageFilesIsUsed) {
  LanguageFolder besideTheProgram;
  LanguageFolder installed;
  installed.WriteGerman("GERMAN.LNG");
  // The first folder holds no language file, the second holds one, and the third another. Just
  // GERMAN.LNG in the result shows that the search stops at the first hit and does not merge
  // folders.
  session.languageFolders = {besideTheProgram.Path(), installed.Path(), folder.Path()};
  folder.WriteEnglish();

  EXPECT_THAT(ScanLanguageFiles(session), ElementsAre("GERMAN.LNG"));
  // The scan has stored the folder it chose in the session, where the lookup below finds it. The
  // file is found even though its name on disk is in capitals.
  EXPECT_EQ(session.languageFolder, installed.Path());
  session.languageFile = "german.lng";
  EXPECT_EQ(LookupText(session, "File"), "&Datei");
}

TEST_F(LanguageMenuTest, NameNotInTheListMarksNothingAndShowsKeys) {
  // The program's folder is a sub-folder here, so that a file planted beside
  // it can prove that no lookup reaches it.
  std::filesystem::create_directory(folder.Path() + "exe");
  session.languageFolder = folder.Path() + "exe/";
  folder.WriteEnglish("exe/english.lng");
  folder.WriteGerman("exe/german.lng");
  folder.Write("planted.lng", {{"File", "planted"}, {"FileExport", "planted"}});
  const LanguageList languages = ScanLanguageFiles(session);

  // An unlisted name, two ways of climbing out of the folder, and a full path. None is in the
  // list, so marking leaves the name as it is and makes no call on the window.
  for (const std::string& name : std::vector<std::string>{
           "french.lng", "../planted.lng", "..\\planted.lng", folder.Path() + "planted.lng"}) {
    session.languageFile = name;
    const std::size_t callsBefore = window.Calls().size();
    MarkCurrentLanguage(session, languages);
    EXPECT_EQ(session.languageFile, name);
    EXPECT_EQ(window.Calls().size(), callsBefore) << name;

    // Each lookup falls back to its key: "&File" here would mean that english.lng was read,
    // "planted" that a lookup had left the folder.
    ApplyInterfaceTexts(session);
    EXPECT_EQ(window.MenuBar()[ids::kMenuFile].text, "File") << name;
    EXPECT_EQ(window.FindCommand(ids::kCmdExport)->text, "FileExport") << name;
  }
}

TEST_F(LanguageMenuTest, InterfaceTextsInOrderKeepingCheckMarks) {
  folder.WriteEnglish();
  for (int command : {ids::kCmdLowPriority, ids::kCmdDontGenerateList, ids::kCmdShutDown}) {
    window.CheckMenuItem(command, platform::kMenuChecked);
  }
  const std::size_t callsBefore = window.Calls().size();

  ApplyInterfaceTexts(session);

  const std::vector<std::string> calls = window.Calls();
  // Calls ending in "At" name a menu by position, the others by command or control id; Export is
  // therefore texted twice under 1001, as menu item and as button. ElementsAre also fixes the
  // order, with DrawMenuBar last, after the bar's texts have changed.
  EXPECT_THAT(
      std::vector<std::string>(calls.begin() + callsBefore, calls.end()),
      ElementsAre("SetMenuItemTextAt(0,&File)", "SetMenuItemText(1001,&Export)",
                  "SetMenuItemText(1000,&Import)", "SetMenuItemText(2,E&xit)",
                  "SetMenuItemTextAt(1,&Options)", "SetMenuItemText(40011,Low &priority)",
                  "SetMenuItemTextAt(1.0,&Language)",
                  "SetMenuItemText(40005,&Don't generate a report)",
                  "SetMenuItemText(40001,&Show all URLs in a report)",
                  "SetMenuItemText(40007,&Use system colors in a report)",
                  "SetMenuItemText(40017,Shut down when done)", "SetMenuItemTextAt(2,&Help)",
                  "SetMenuItemText(1006,&About)", "SetSystemMenuItemText(1006,&About)",
                  "SetControlText(1006,&Path:)", "SetControlText(1001,&Export)",
                  "SetControlText(1000,&Import)", "SetControlText(2,E&xit)", "DrawMenuBar()"));
  EXPECT_EQ(State(ids::kCmdLowPriority), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdDontGenerateList), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdShutDown), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdUseSystemColors), platform::kMenuUnchecked);
}

TEST_F(LanguageMenuTest, LanguageCommandSwitchesAndRetexts) {
  folder.WriteEnglish();
  folder.WriteGerman();
  const LanguageList languages = ScanLanguageFiles(session);
  session.languageFile = "english.lng";
  MarkCurrentLanguage(session, languages);
  ApplyInterfaceTexts(session);
  // Set between the two rounds of texts, so that the switch has a check mark and a status line to
  // preserve.
  window.CheckMenuItem(ids::kCmdShowAllUrls, platform::kMenuChecked);
  window.SetStatusText("Cache size = 1.00 MB");

  EXPECT_TRUE(OnLanguageCommand(session, languages, 10001));

  EXPECT_EQ(session.languageFile, "german.lng");
  EXPECT_EQ(window.MenuBar()[ids::kMenuFile].text, "&Datei");
  EXPECT_EQ(window.FindCommand(ids::kCmdLowPriority)->text, "&Niedrige Priorität");
  EXPECT_EQ(State(10001), platform::kMenuChecked);
  EXPECT_EQ(State(10000), platform::kMenuUnchecked);
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_EQ(window.Status(), "Cache size = 1.00 MB");
}

TEST_F(LanguageMenuTest, CommandsWithoutALanguageDoNothing) {
  folder.WriteEnglish();
  folder.WriteGerman();
  const LanguageList languages = ScanLanguageFiles(session);
  const std::size_t callsBefore = window.Calls().size();
  // With two files listed, 10002 is the first number past the list; 10030 ends the radio group,
  // 10031 and 9999 lie outside it, and the last is an ordinary menu command.
  for (int command : {10002, 10030, 10031, 9999, ids::kCmdExport}) {
    EXPECT_FALSE(OnLanguageCommand(session, languages, command)) << command;
  }
  EXPECT_EQ(window.Calls().size(), callsBefore);
  EXPECT_EQ(session.languageFile, "english.lng");
}

}  // namespace
}  // namespace tavrolunde::lang
