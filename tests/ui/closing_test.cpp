// Exit, File > Exit, Escape and the close box are one command: while no job
// runs they store the settings and end the window; while a job runs they only
// ask it to stop and the window stays (the close box asks first whether to
// stop and quit; answered No, nothing happens).
#include <QLineEdit>

#include "app/settings_store.h"
#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

enum class CloseBy { ExitButton, FileExit, Escape, CloseBox };

class QtClosingTest : public QtProgramTest, public ::testing::WithParamInterface<CloseBy> {
 protected:
  void Close() {
    switch (GetParam()) {
      case CloseBy::ExitButton: QTest::mouseClick(Button(ids::kExitButton), Qt::LeftButton); break;
      case CloseBy::FileExit: Action(ids::kCmdExit)->trigger(); break;
      case CloseBy::Escape: QTest::keyClick(&dialog(), Qt::Key_Escape); break;
      case CloseBy::CloseBox: dialog().close(); break;
    }
  }
  std::optional<std::string> StoredPath() {
    return session().registry->LoadText(app::kSettingsKey, "LastFileName");
  }
};

TEST_P(QtClosingTest, StoresWhatTheWindowShowsForTheNextStart) {
  ASSERT_TRUE(logic.Initialise());
  Action(ids::kCmdFirstLanguage + 1)->trigger();
  Action(ids::kCmdUseSystemColors)->trigger();
  window.SetControlText(ids::kPathField, "/srv/archives/cache.zip");

  Close();
  ASSERT_TRUE(dialog().Destroyed());
  EXPECT_FALSE(dialog().isVisible());
  window.RunUntilDestroyed();  // returns at once

  ui::QtWindow next;
  session().window = &next;
  app::MainWindow nextLogic(session(), jobs);
  ASSERT_TRUE(nextLogic.Initialise());
  EXPECT_EQ(next.ControlText(ids::kPathField), "/srv/archives/cache.zip");
  EXPECT_EQ(next.ControlText(ids::kExitButton), "&Beenden");
  EXPECT_TRUE(ui::FindCommand(next.Dialog().menuBar(), ids::kCmdUseSystemColors)->isChecked());
  EXPECT_TRUE(ui::FindCommand(next.Dialog().menuBar(), ids::kCmdFirstLanguage + 1)->isChecked());
  session().window = &window;
}

TEST_P(QtClosingTest, DuringAJobOnlyAsksForTheStop) {
  for (int i = 0; i < 20; ++i) profile.AddEntry("http://example.com/" + std::to_string(i), "page");
  ASSERT_TRUE(logic.Initialise());
  const std::string archivePath = profile.Folder() + "/cache.zip";
  window.SetControlText(ids::kPathField, archivePath);
  WriteFileBytes(archivePath, "old");
  window.SetMessageAnswerer([&](const ui::MessageRequest& request) {
    if (request.text == "A job is running. Stop it and quit?") return platform::MessageAnswer::No;
    Close();
    EXPECT_FALSE(dialog().Destroyed());
    return platform::MessageAnswer::Yes;
  });

  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());

  EXPECT_TRUE(dialog().isVisible());
  EXPECT_FALSE(StoredPath().has_value());
  EXPECT_EQ(Button(ids::kExitButton)->text(), "E&xit");
  Close();
  EXPECT_TRUE(dialog().Destroyed());
  EXPECT_EQ(StoredPath(), archivePath);
}

INSTANTIATE_TEST_SUITE_P(Ways, QtClosingTest,
                         ::testing::Values(CloseBy::ExitButton, CloseBy::FileExit, CloseBy::Escape,
                                           CloseBy::CloseBox));

}  // namespace
}  // namespace tavrolunde::testing
