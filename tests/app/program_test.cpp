// Program start-up: when the URL history cannot be opened the program says so
// in fixed English without any window and ends; otherwise the front-end's
// window runs over a session wired to the profile.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/posix/profile_paths.h"
#include "app_fixture.h"

namespace tavrolunde::testing {
namespace {

TEST_F(AppTest, HistoryThatCannotBeOpenedEndsTheProgramWithoutAWindow) {
  const std::string folder = profile.Folder() + "/broken";
  // A folder where the history file should be cannot be opened as one.
  const std::string historyFile = platform::PathsOf(platform::Profile{folder}).historyFile;
  std::filesystem::create_directories(historyFile);

  std::vector<std::string> shown;
  bool windowRan = false;
  app::ProgramPorts ports;
  ports.system = &system();
  ports.profile = platform::Profile{folder};
  ports.languageFolder = languages.Path();
  ports.showStartupError = [&](const std::string& text, const std::string& caption) {
    shown.push_back(caption + ": " + text);
  };
  ports.runMainWindow = [&](Session&) { windowRan = true; };

  EXPECT_EQ(app::RunProgram(ports), 0);
  // The Linux port names its own operation and the system's reason.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Error: Cannot open the URL history " + historyFile + ": ", 0), 0u)
      << shown[0];
  EXPECT_EQ(shown[0].find("CoCreateInstance"), std::string::npos);
  EXPECT_EQ(shown[0].find("unknown reason"), std::string::npos) << shown[0];
  EXPECT_FALSE(windowRan);
}

TEST_F(AppTest, TheWindowRunsOverTheProfilesServices) {
  app::ProgramPorts ports;
  ports.system = &system();
  ports.profile = profile.Profile();
  ports.languageFolder = languages.Path();
  ports.showStartupError = [](const std::string& text, const std::string&) {
    ADD_FAILURE() << text;
  };
  bool initialised = false;
  std::string storedPath;
  ports.runMainWindow = [&](Session& session) {
    EXPECT_NE(session.cache, nullptr);
    EXPECT_NE(session.history, nullptr);
    EXPECT_NE(session.registry, nullptr);
    EXPECT_EQ(session.system, &system());
    EXPECT_EQ(session.languageFolder, languages.Path());
    ASSERT_FALSE(session.tempDirectory.empty());
    EXPECT_EQ(session.tempDirectory.back(), '/');

    RecordingWindow window;
    session.window = &window;
    app::JobControl jobs(session);
    app::MainWindow mainWindow(session, jobs);
    initialised = mainWindow.Initialise();
    window.SetControlText(1002, "/home/user/saved.zip");
    mainWindow.OnCommand(2);
    EXPECT_TRUE(window.Destroyed());
    storedPath = session.registry->LoadText("Software\\Tavrolunde", "LastFileName").value_or("");
  };

  EXPECT_EQ(app::RunProgram(ports), 0);
  EXPECT_TRUE(initialised);
  EXPECT_EQ(storedPath, "/home/user/saved.zip");
}

}  // namespace
}  // namespace tavrolunde::testing
