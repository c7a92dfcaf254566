// Closing while no job runs reads the check marks as a job start would, then
// writes the last path, the language and the six options, in that order, and
// destroys the window. The next start finds everything as it was left.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "app_fixture.h"
#include "platform/paths.h"
#include "session/control_ids.h"

namespace tavrolunde::testing {
namespace {

using ::testing::ElementsAre;

// Passes every call on to the profile's registry and records the writes.
class WriteRecordingRegistry : public platform::Registry {
 public:
  // Holds a reference to the wrapped registry, which must outlive this object; what is saved here
  // can be read back from there.
  explicit WriteRecordingRegistry(platform::Registry& inner) : inner_(inner) {}
  // Notes the write, then passes it on, so a later LoadText or a second session finds the value as
  // well. The subkey and the name are parted by a bar.
  void SaveText(std::string_view subKey, std::string_view name, std::string_view text) override {
    writes.push_back(std::string(subKey) + "|" + std::string(name) + "=" + std::string(text));
    inner_.SaveText(subKey, name, text);
  }
  void SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) override {
    // The # after the equals sign tells a number from a text: the number 8 is noted as "=#8", the
    // text "8" as "=8".
    writes.push_back(std::string(subKey) + "|" + std::string(name) + "=#" + std::to_string(number));
    inner_.SaveNumber(subKey, name, number);
  }
  std::optional<std::string> LoadText(std::string_view subKey, std::string_view name) override {
    return inner_.LoadText(subKey, name);
  }
  std::optional<uint32_t> LoadNumber(std::string_view subKey, std::string_view name) override {
    return inner_.LoadNumber(subKey, name);
  }
  // The saves in call order since the fixture was built; reads leave no trace here.
  std::vector<std::string> writes;

 private:
  platform::Registry& inner_;
};

class ClosingTest : public MainWindowTest {
 protected:
  // The recorder goes into the session before Initialise, so the whole life of the window is
  // recorded. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    session().registry = &registry;
    ASSERT_TRUE(mainWindow.Initialise());
  }

  // A second run of the program over the same profile, with a window of its own.
  struct NextRun {
    // Takes over what lasts between two runs (cache, history, registry, system, language folder)
    // and nothing else. The language, the options and the marks of the first run are left behind,
    // so the second window can know them just from the registry.
    explicit NextRun(ClosingTest& test) {
      session.window = &window;
      session.cache = test.session().cache;
      session.history = test.session().history;
      session.registry = test.session().registry;
      session.system = test.session().system;
      session.languageFolder = test.session().languageFolder;
    }
    RecordingWindow window;
    Session session;
  };

  // Built after the base class, when the profile exists, and before SetUp puts the recorder into
  // the session. At that moment the pointer still names the profile's own registry, so the
  // recorder does not wrap itself.
  WriteRecordingRegistry registry{*profile.session().registry};
};

// The list of writes has exactly eight entries, which also shows that neither Initialise nor the
// four commands before the exit save anything.
TEST_F(ClosingTest, StoresTheSettingsInOrderAndDestroysTheWindow) {
  mainWindow.OnCommand(ids::kCmdShowAllUrls);
  mainWindow.OnCommand(ids::kCmdDontGenerateList);
  mainWindow.OnCommand(ids::kCmdShutDown);
  // Language commands count up from 10000 in list order: 10000 is English, 10001 German.
  mainWindow.OnCommand(10001);
  window().SetControlText(ids::kPathField, "/home/user/friday.zip");
  // Taken after the preparations, so the clicks and the path set above do not count among the
  // closing's calls.
  const std::size_t from = CallCount();

  mainWindow.OnCommand(ids::kCmdExit);

  // 8 is a checked mark and 0 a cleared one. WebSitesSelection gets 4294967295 (0xFFFFFFFF), the
  // answer of CheckMenuItem when no menu item carries the command.
  EXPECT_THAT(
      registry.writes,
      ElementsAre("Software\\Tavrolunde|LastFileName=/home/user/friday.zip",
                  "Software\\Tavrolunde|Language=german.lng", "Software\\Tavrolunde|ShowAllURLs=#8",
                  "Software\\Tavrolunde|DontGenerateList=#0",
                  "Software\\Tavrolunde|UseSystemColors=#0",
                  "Software\\Tavrolunde|WebSitesSelection=#4294967295",
                  "Software\\Tavrolunde|LowPriority=#8",
                  "Software\\Tavrolunde|Shut down Windows when done=#8"));
  const std::vector<std::string> calls = CallsSince(from);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "Destroy()");
  // The marks are read as a job reads them, then 40011; none is changed.
  std::vector<std::string> reads;
  // A mark is read with two calls: the first sets 0 and returns the previous state, the second
  // puts that state back. For 40001, checked above, this gives 0 and then 8.
  for (const std::string& call : calls) {
    if (call.rfind("CheckMenuItem(", 0) == 0) reads.push_back(call);
  }
  EXPECT_THAT(reads, ElementsAre("CheckMenuItem(40010,0)", "CheckMenuItem(40010,4294967295)",
                                 "CheckMenuItem(40001,0)", "CheckMenuItem(40001,8)",
                                 "CheckMenuItem(40005,0)", "CheckMenuItem(40005,0)",
                                 "CheckMenuItem(40007,0)", "CheckMenuItem(40007,0)",
                                 "CheckMenuItem(40017,0)", "CheckMenuItem(40017,8)",
                                 "CheckMenuItem(40011,0)", "CheckMenuItem(40011,8)"));
  // Without the second call of each pair these marks would be left cleared by the reading.
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdShutDown), platform::kMenuChecked);
}

// Colours and low priority are flipped away from their first-run marks (0 to 8 and 8 to 0), so
// defaults alone could not pass for stored values.
TEST_F(ClosingTest, TheNextStartFindsEverythingAsItWasLeft) {
  mainWindow.OnCommand(ids::kCmdUseSystemColors);
  mainWindow.OnCommand(ids::kCmdLowPriority);
  mainWindow.OnCommand(10001);
  window().SetControlText(ids::kPathField, "/home/user/friday.zip");
  mainWindow.OnCommand(ids::kCmdExit);

  NextRun next(*this);
  app::JobControl jobs(next.session);
  app::MainWindow nextWindow(next.session, jobs);
  ASSERT_TRUE(nextWindow.Initialise());

  // Looks in the second window, where State() would ask the first one. The item must exist, as the
  // pointer is not tested.
  auto state = [&](int command) { return next.window.FindCommand(command)->state; };
  EXPECT_EQ(state(ids::kCmdUseSystemColors), platform::kMenuChecked);
  EXPECT_EQ(state(ids::kCmdLowPriority), platform::kMenuUnchecked);
  EXPECT_EQ(state(ids::kCmdDontGenerateList), platform::kMenuChecked);
  EXPECT_EQ(state(ids::kCmdShowAllUrls), platform::kMenuUnchecked);
  EXPECT_EQ(state(10001), platform::kMenuChecked);
  EXPECT_EQ(next.session.languageFile, "german.lng");
  EXPECT_EQ(next.window.ControlText(ids::kPathField), "/home/user/friday.zip");
  EXPECT_EQ(next.session.registry->LoadNumber(app::kSettingsKey, "WebSitesSelection"), 0xFFFFFFFFu);
}

// An empty text is a stored value, not an absent one: LoadText would return nullopt for a name
// without a value, and that does not equal "".
TEST_F(ClosingTest, EmptiedPathIsStoredEmptyAndShowsTheDefaultNextTime) {
  window().SetControlText(ids::kPathField, "");
  mainWindow.OnCommand(ids::kCmdExit);
  EXPECT_EQ(registry.LoadText(app::kSettingsKey, "LastFileName"), "");

  NextRun next(*this);
  app::JobControl jobs(next.session);
  app::MainWindow nextWindow(next.session, jobs);
  ASSERT_TRUE(nextWindow.Initialise());
  EXPECT_EQ(next.window.ControlText(ids::kPathField), platform::DefaultArchivePath());
}

// The three paths are closed one after another in the same recording window, each save replacing
// the last. 1200 bytes become 999; the straddling path becomes 998, since its 999th byte is the
// first half of "ä"; 999 bytes stay whole.
TEST_F(ClosingTest, StoredPathIsCutTo999BytesOnACharacterBoundary) {
  struct Case {
    std::string path;
    std::string stored;
  };
  const std::string ascii(1200, 'a');
  // "ä" is two bytes; placed at bytes 998-999 it would be split by the cut.
  const std::string straddling = std::string(998, 'b') + "\xC3\xA4" + "tail";
  const Case cases[] = {
      {ascii, ascii.substr(0, 999)},
      {straddling, std::string(998, 'b')},
      {std::string(999, 'c'), std::string(999, 'c')},
  };
  for (const Case& c : cases) {
    window().SetControlText(ids::kPathField, c.path);
    mainWindow.OnCommand(ids::kCmdExit);
    EXPECT_EQ(registry.LoadText(app::kSettingsKey, "LastFileName"), c.stored);
  }
}

}  // namespace
}  // namespace tavrolunde::testing
