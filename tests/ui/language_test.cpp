// Switching the language from the Language submenu re-texts the menu bar, the
// window menu's About item and the controls at once, keeps every check mark
// and the status bar's text, and moves the radio mark.
#include <QLabel>
#include <QMenu>

#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

TEST_F(QtProgramTest, SwitchingLanguageRetextsMenusAndButtonsAndKeepsCheckMarks) {
  ASSERT_TRUE(logic.Initialise());
  // Away from the first-run marks, so that a reset would show.
  Action(ids::kCmdShowAllUrls)->trigger();
  Action(ids::kCmdLowPriority)->trigger();
  Action(ids::kCmdShutDown)->trigger();
  const QString status = dialog().StatusLabel()->text();

  Action(ids::kCmdFirstLanguage + 1)->trigger();  // Deutsch

  EXPECT_EQ(session().languageFile, "german.lng");
  const struct {
    QAction* action;
    const char* key;
  } texts[] = {
      {MenuBarPopup(0), "File"},
      {Action(ids::kCmdExport), "FileExport"},
      {Action(ids::kCmdImport), "FileImport"},
      {Action(ids::kCmdExit), "FileExit"},
      {MenuBarPopup(1), "Options"},
      {MenuBarPopup(1)->menu()->actions().at(0), "Language"},
      {Action(ids::kCmdLowPriority), "Low priority"},
      {Action(ids::kCmdDontGenerateList), "Don't generate a report"},
      {Action(ids::kCmdShowAllUrls), "Show all URLs in a report"},
      {Action(ids::kCmdUseSystemColors), "Use system colors in a report"},
      {Action(ids::kCmdShutDown), "Shut down Windows when done"},
      {MenuBarPopup(2), "Help"},
      {Action(ids::kCmdAbout), "About"},
      {SystemAction(ids::kCmdAbout), "About"},
  };
  for (const auto& text : texts) {
    EXPECT_EQ(text.action->text().toStdString(), FixtureText(GermanEntries(), text.key)) << text.key;
  }
  EXPECT_EQ(qobject_cast<QLabel*>(Control(ids::kPathLabel))->text(), "&Pfad:");
  EXPECT_EQ(Button(ids::kExportButton)->text(), "&Exportieren");
  EXPECT_EQ(Button(ids::kImportButton)->text(), "&Importieren");
  EXPECT_EQ(Button(ids::kExitButton)->text(), "&Beenden");

  EXPECT_TRUE(Action(ids::kCmdShowAllUrls)->isChecked());
  EXPECT_FALSE(Action(ids::kCmdLowPriority)->isChecked());
  EXPECT_TRUE(Action(ids::kCmdShutDown)->isChecked());
  EXPECT_TRUE(Action(ids::kCmdDontGenerateList)->isChecked());
  EXPECT_FALSE(Action(ids::kCmdUseSystemColors)->isChecked());
  EXPECT_FALSE(Action(ids::kCmdFirstLanguage)->isChecked());
  EXPECT_TRUE(Action(ids::kCmdFirstLanguage + 1)->isChecked());
  EXPECT_EQ(dialog().StatusLabel()->text(), status);

  Action(ids::kCmdFirstLanguage)->trigger();  // back to English
  EXPECT_EQ(MenuBarPopup(0)->text(), "&File");
  EXPECT_EQ(Button(ids::kExitButton)->text(), "E&xit");
  EXPECT_TRUE(Action(ids::kCmdFirstLanguage)->isChecked());
  EXPECT_TRUE(Action(ids::kCmdShowAllUrls)->isChecked());
}

}  // namespace
}  // namespace tavrolunde::testing
