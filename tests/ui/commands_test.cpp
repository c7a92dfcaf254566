// The window only forwards: every button, menu item, Escape and the close box
// arrives as its command, check marks stay as the program set them (Qt would
// flip them by itself), and closing does not close the window.
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

// Checks that the window turns user input into command numbers and decides nothing itself. The
// constructor replaces the program's handlers with recorders and shows the window; each test then
// works real buttons, keys and menu items and compares the recorded list, order and repeats
// included. Since nothing acts on a recorded command, a check mark that moves or a window that
// closes would be the window's own doing.
class ForwardingTest : public QtWindowTest {
 protected:
  ForwardingTest() {
    // The handlers are given by position: ordinary commands, window menu commands, clicks on the
    // version line, the close box. They capture this, so they are valid only as long as the
    // fixture.
    window.SetCommands({[this](int command) { commands.push_back(command); },
                        [this](int command) { systemCommands.push_back(command); },
                        [this] { ++versionClicks; },
                        {}});  // no close box handler: it sends command 2
    window.Show();
  }

  std::vector<int> commands;
  std::vector<int> systemCommands;
  int versionClicks = 0;
};

TEST_F(ForwardingTest, ButtonsSendTheirIds) {
  for (int id : {ids::kBrowseButton, ids::kExportButton, ids::kImportButton, ids::kExitButton}) {
    QTest::mouseClick(Button(id), Qt::LeftButton);
  }
  EXPECT_EQ(commands, (std::vector<int>{ids::kCmdBrowse, ids::kCmdExport, ids::kCmdImport, ids::kCmdExit}));
}

TEST_F(ForwardingTest, MenuItemsSendTheirCommandsAndLeaveCheckMarksToTheProgram) {
  // One item starts checked and one unchecked. Qt flips a checkable action when it is triggered,
  // so both directions of an unwanted flip would show below.
  window.CheckMenuItem(ids::kCmdLowPriority, platform::kMenuChecked);
  const int menuCommands[] = {ids::kCmdExport,          ids::kCmdImport,     ids::kCmdExit,
                              ids::kCmdLowPriority,     ids::kCmdShutDown,   ids::kCmdDontGenerateList,
                              ids::kCmdShowAllUrls,     ids::kCmdUseSystemColors, ids::kCmdAbout};
  for (int command : menuCommands) Action(command)->trigger();

  EXPECT_EQ(commands, std::vector<int>(std::begin(menuCommands), std::end(menuCommands)));
  EXPECT_TRUE(Action(ids::kCmdLowPriority)->isChecked());
  EXPECT_FALSE(Action(ids::kCmdShutDown)->isChecked());
  EXPECT_EQ(window.CheckMenuItem(ids::kCmdShutDown, platform::kMenuUnchecked), platform::kMenuUnchecked);
}

TEST_F(ForwardingTest, PickingALanguageKeepsTheRadioMarkWhereTheProgramPutIt) {
  window.DeleteMenuItemAt({1, 0, 0});
  window.AppendMenuItem({1, 0}, 10000, "English");
  window.AppendMenuItem({1, 0}, 10001, "Deutsch");
  // The range 10000 to 10030 covers both appended languages, and the last argument names the one
  // that gets the mark.
  window.CheckMenuRadioItem(10000, 10030, 10000);

  Action(10001)->trigger();
  Action(10000)->trigger();

  EXPECT_EQ(commands, (std::vector<int>{10001, 10000}));
  EXPECT_TRUE(Action(10000)->isChecked());
  EXPECT_FALSE(Action(10001)->isChecked());
}

TEST_F(ForwardingTest, EscapeAndTheCloseBoxSendExitAndTheWindowStaysOpen) {
  // Escape is sent to the path field, not to the window, so it must also get past a focused text
  // field. It and the close box give one Exit each.
  QTest::keyClick(Control(ids::kPathField), Qt::Key_Escape);
  EXPECT_TRUE(dialog().close() == false);
  EXPECT_EQ(commands, (std::vector<int>{ids::kCmdExit, ids::kCmdExit}));
  EXPECT_TRUE(dialog().isVisible());
}

TEST_F(ForwardingTest, ReturnInThePathFieldSendsNothing) {
  Control(ids::kPathField)->setFocus();
  QTest::keyClick(Control(ids::kPathField), Qt::Key_Return);
  EXPECT_TRUE(commands.empty());
}

TEST_F(ForwardingTest, OnlyDestroyClosesTheWindowAndEndsItsLoop) {
  // A zero timer fires only once an event loop runs, so Destroy is called from inside
  // RunUntilDestroyed.
  QTimer::singleShot(0, [&] { window.Destroy(); });
  window.RunUntilDestroyed();  // would hang if Destroy did not end it
  EXPECT_FALSE(dialog().isVisible());
  // After Destroy the close is accepted and sends no command, unlike the refused close of a living
  // window.
  EXPECT_TRUE(dialog().close());
  EXPECT_TRUE(commands.empty());
}

TEST_F(ForwardingTest, TheWindowMenuCarriesTheAddedAboutAndItsOwnClose) {
  window.AppendSystemMenuSeparator();
  window.AppendSystemMenuItem(ids::kCmdAbout, "&About");
  window.SetSystemMenuItemText(ids::kCmdAbout, "&Info");
  ASSERT_TRUE(window.HasSystemMenu());

  SystemAction(ids::kCmdAbout)->trigger();
  EXPECT_EQ(SystemAction(ids::kCmdAbout)->text(), "&Info");
  EXPECT_EQ(systemCommands, std::vector<int>{ids::kCmdAbout});
  EXPECT_TRUE(commands.empty());

  // The window menu's own Close is found by its text. It arrives as Exit among the ordinary
  // commands, not the system commands.
  for (QAction* action : dialog().SystemMenu()->actions()) {
    if (action->text() == "&Close") action->trigger();
  }
  EXPECT_EQ(commands, std::vector<int>{ids::kCmdExit});
}

}  // namespace
}  // namespace tavrolunde::testing
