// A main window over a temporary profile and a temporary folder of language
// files (English and German fixtures), with the recording window and the fake
// system of the profile. The locale is fixed to "C", whose language is
// English, so the start language never depends on the machine. The system is
// always the fake, so the power-off guard of the test run is lifted here to
// let the tests see the job frame ask for a power-off.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/job_control.h"
#include "app/main_window.h"
#include "lang/language_fixture.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::testing {

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    languages.WriteEnglish();
    languages.WriteGerman();
    session().languageFolder = languages.Path();
  }

  Session& session() { return profile.session(); }
  RecordingWindow& window() { return profile.window(); }
  FakeSystem& system() { return profile.system(); }

  // The check state of a menu command (kMenuMissing when no item carries it).
  uint32_t State(int command) {
    const MenuItem* item = window().FindCommand(command);
    return item ? item->state : platform::kMenuMissing;
  }

  std::size_t CallCount() { return window().Calls().size(); }
  // The calls recorded after the first `from` ones.
  std::vector<std::string> CallsSince(std::size_t from) {
    const std::vector<std::string> calls = window().Calls();
    return std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end());
  }

  ScopedEnv locale{"LC_ALL", "C"};
  ScopedEnv powerOffAllowed{app::kNoPowerOffVariable, std::nullopt};
  LanguageFolder languages;
  TestProfile profile;
};

// The AppTest fixture with a job control and a main window over it.
class MainWindowTest : public AppTest {
 protected:
  MainWindowTest() : jobs(session()), mainWindow(session(), jobs) {}

  app::JobControl jobs;
  app::MainWindow mainWindow;
};

}  // namespace tavrolunde::testing
