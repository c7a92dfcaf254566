// The menu functions of the port on Qt menus: check states reported as the
// menu functions report them (8, 0, 0xFFFFFFFF for a missing command), items
// by position path, greying of the menu bar, texts that keep check marks.
#include <QLabel>
#include <QMenu>

#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

using platform::kMenuChecked;
using platform::kMenuMissing;
using platform::kMenuUnchecked;

// The steps run in order on one window, so each expected previous state is what the row before
// left behind: row two expects checked because row one set it, and row four expects unchecked
// because row three cleared it. Moving or dropping a row changes what its neighbours must expect.
TEST_F(QtWindowTest, CheckMenuItemReturnsThePreviousState) {
  struct Step {
    int command;
    uint32_t set;
    uint32_t previous;
  };
  const Step steps[] = {
      {ids::kCmdShowAllUrls, kMenuChecked, kMenuUnchecked},
      {ids::kCmdShowAllUrls, kMenuChecked, kMenuChecked},
      {ids::kCmdShowAllUrls, kMenuUnchecked, kMenuChecked},
      {ids::kCmdShowAllUrls, kMenuUnchecked, kMenuUnchecked},
      {ids::kCmdWebSitesSelection, kMenuChecked, kMenuMissing},
      {ids::kCmdWebSitesSelection, kMenuUnchecked, kMenuMissing},
      // The item of a plain command can carry a mark too.
      {ids::kCmdExport, kMenuChecked, kMenuUnchecked},
      {ids::kCmdExport, kMenuUnchecked, kMenuChecked},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.command << " <- " << step.set);
    EXPECT_EQ(window.CheckMenuItem(step.command, step.set), step.previous);
    // A missing command has no action to dereference, so for those rows only the returned value is
    // compared.
    if (step.previous != kMenuMissing) {
      EXPECT_EQ(Action(step.command)->isChecked(), step.set == kMenuChecked);
    }
  }
}

TEST_F(QtWindowTest, LanguageSubmenuIsFilledByPositionAndRadioMarked) {
  // The path {1, 0} used below names this same submenu: position 1 on the menu bar, then item 0 in
  // its popup.
  QMenu* languageMenu = MenuBarPopup(1)->menu()->actions().at(0)->menu();
  ASSERT_NE(languageMenu, nullptr);
  ASSERT_EQ(languageMenu->actions().size(), 1);
  EXPECT_TRUE(languageMenu->actions().at(0)->isSeparator());

  // The separator is only a placeholder. It has to go before the languages are appended, or the
  // count below would be four and every language would sit one position too low.
  window.DeleteMenuItemAt({1, 0, 0});
  window.AppendMenuItem({1, 0}, 10000, "English");
  window.AppendMenuItem({1, 0}, 10001, "Deutsch");
  window.AppendMenuItem({1, 0}, 10002, "Français");

  ASSERT_EQ(languageMenu->actions().size(), 3);
  // Two radio calls in a row, so that the second has a mark to take away: 10001 is marked first
  // and must lose its mark when 10002 gets one.
  window.CheckMenuRadioItem(10000, 10030, 10001);
  window.CheckMenuRadioItem(10000, 10030, 10002);
  // CheckMenuItem serves as a probe here. It returns the state it found, and each call sets the
  // state that is expected anyway, so the marks checked afterwards are still those of the radio
  // calls.
  EXPECT_EQ(window.CheckMenuItem(10001, kMenuUnchecked), kMenuUnchecked);
  EXPECT_EQ(window.CheckMenuItem(10002, kMenuChecked), kMenuChecked);
  EXPECT_FALSE(Action(10000)->isChecked());
  EXPECT_FALSE(Action(10001)->isChecked());
  EXPECT_TRUE(Action(10002)->isChecked());
  EXPECT_EQ(Action(10002)->text(), "Français");

  // A command outside the items changes nothing.
  window.CheckMenuRadioItem(10000, 10030, 10029);
  // 10029 lies inside the range 10000 to 10030 but has no item. Clearing the range before looking
  // for the item would leave no language marked.
  EXPECT_TRUE(Action(10002)->isChecked());
}

TEST_F(QtWindowTest, TextsByPathAndCommandKeepCheckMarksAndSubmenus) {
  window.CheckMenuItem(ids::kCmdLowPriority, kMenuChecked);

  window.SetMenuItemTextAt({1}, "&Optionen");
  window.SetMenuItemTextAt({1, 0}, "&Sprache");
  window.SetMenuItemText(ids::kCmdLowPriority, "&Niedrige Priorität");
  // Neither this path nor the command in the next call leads to an item. Both calls must return
  // quietly and leave the texts set above as they are.
  window.SetMenuItemTextAt({5, 2}, "nothing there");
  window.SetMenuItemText(12345, "nothing there");

  EXPECT_EQ(MenuBarPopup(1)->text(), "&Optionen");
  QAction* languagePopup = MenuBarPopup(1)->menu()->actions().at(0);
  EXPECT_EQ(languagePopup->text(), "&Sprache");
  // Renaming has to keep the same popup action. Putting a fresh item in its place would show the
  // right text but lose the submenu.
  EXPECT_NE(languagePopup->menu(), nullptr);
  EXPECT_EQ(Action(ids::kCmdLowPriority)->text(), "&Niedrige Priorität");
  EXPECT_TRUE(Action(ids::kCmdLowPriority)->isChecked());
}

TEST_F(QtWindowTest, MenuBarPositionsAreGreyedAndEnabled) {
  for (int position : {0, 1, 2}) window.EnableMenuBarItem(position, false);
  // No popup stands at position 7, so this call must be ignored rather than index past the end.
  window.EnableMenuBarItem(7, false);
  window.DrawMenuBar();
  for (int position : {0, 1, 2}) EXPECT_FALSE(MenuBarPopup(position)->isEnabled()) << position;

  // Enabling one position must not wake the others, which is why position 0 is looked at again.
  window.EnableMenuBarItem(1, true);
  EXPECT_TRUE(MenuBarPopup(1)->isEnabled());
  EXPECT_FALSE(MenuBarPopup(0)->isEnabled());
}

TEST_F(QtWindowTest, ControlsByIdTakeTextsAndEnabling) {
  const int controlIds[] = {ids::kPathLabel,    ids::kPathField,    ids::kBrowseButton,
                            ids::kExportButton, ids::kImportButton, ids::kExitButton};
  for (int id : controlIds) {
    SCOPED_TRACE(id);
    // The id makes each text different, so a text sent to the wrong control shows up. The umlaut
    // takes the round trip through QString beyond plain ASCII.
    const std::string text = "Text \u00e4 " + std::to_string(id);
    window.SetControlText(id, text);
    EXPECT_EQ(window.ControlText(id), text);
    window.EnableControl(id, false);
    EXPECT_FALSE(Control(id)->isEnabled());
    window.EnableControl(id, true);
    EXPECT_TRUE(Control(id)->isEnabled());
  }
  // An id without a control reads as an empty text.
  EXPECT_EQ(window.ControlText(4711), "");
}

TEST_F(QtWindowTest, StatusAndTitleShowTextsAsTheyAreNeverAsMarkup) {
  window.SetStatusText("<b>http://example.com/?a=1&b=2</b>");
  window.SetTitle("42% - Exporting - Tavrolunde");
  EXPECT_EQ(dialog().StatusLabel()->text(), "<b>http://example.com/?a=1&b=2</b>");
  // text() gives back the stored string even when a label renders it as rich text, so the
  // comparison above cannot prove plain display. The format has to be checked by itself.
  EXPECT_EQ(dialog().StatusLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog().windowTitle(), "42% - Exporting - Tavrolunde");

  // A very long URL is cut at the window's edge rather than widening it.
  window.Show();
  const int width = dialog().width();
  window.SetStatusText(std::string(10000, 'u'));
  // Layout changes wait in the event queue. Without this turn of the loop the width would be
  // compared before the long text could have widened the window.
  QTest::qWait(0);
  EXPECT_EQ(dialog().width(), width);
  window.SetStatusText("");
  EXPECT_EQ(dialog().StatusLabel()->text(), "");
}

}  // namespace
}  // namespace tavrolunde::testing
