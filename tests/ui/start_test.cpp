// The window as the program opens it on a fresh profile: laid out in dialog
// units of the 8-point font, fixed in size, the template's controls and menus
// texted from the language file, the first-run options and the cache size.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>

#include "platform/paths.h"
#include "qt_fixture.h"
#include "session/control_ids.h"
#include "ui/qt/dialog_units.h"

namespace tavrolunde::testing {
namespace {

TEST_F(QtProgramTest, OpensOnAFreshProfileWithTheLanguagesTextsAndFirstRunOptions) {
  profile.AddEntry("http://example.com/big.bin", std::string(1024 * 1024, 'x'));
  profile.AddEntry("ftp://example.com/not-counted.bin", std::string(4096, 'y'));

  // Initialise puts the cache size on the status bar, so the entries are added before it runs.
  ASSERT_TRUE(logic.Initialise());

  EXPECT_TRUE(dialog().isVisible());
  EXPECT_EQ(dialog().windowTitle(), "Tavrolunde");
  // The 1024 * 1024 byte page is 1,048,576 bytes, which divided twice by 1024 gives 1.00.
  EXPECT_EQ(dialog().StatusLabel()->text(), "Cache size = 1.00 MB");
  EXPECT_EQ(qobject_cast<QLineEdit*>(Control(ids::kPathField))->text(),
            QString::fromStdString(platform::DefaultArchivePath()));

  EXPECT_EQ(MenuBarPopup(0)->text(), "&File");
  EXPECT_EQ(MenuBarPopup(1)->text(), "&Options");
  EXPECT_EQ(MenuBarPopup(2)->text(), "&Help");
  EXPECT_EQ(Action(ids::kCmdExport)->text(), "&Export");
  EXPECT_EQ(Action(ids::kCmdShutDown)->text(), "Shut down when done");
  EXPECT_EQ(qobject_cast<QLabel*>(Control(ids::kPathLabel))->text(), "&Path:");
  EXPECT_EQ(Button(ids::kExitButton)->text(), "E&xit");

  const struct {
    int command;
    bool checked;
  } firstRun[] = {{ids::kCmdDontGenerateList, true}, {ids::kCmdLowPriority, true},
                  {ids::kCmdShowAllUrls, false},     {ids::kCmdUseSystemColors, false},
                  {ids::kCmdShutDown, false}};
  for (const auto& option : firstRun) {
    SCOPED_TRACE(option.command);
    // An action that is not checkable also reports isChecked() as false, so the options expected
    // to be off would pass without this line.
    EXPECT_TRUE(Action(option.command)->isCheckable());
    EXPECT_EQ(Action(option.command)->isChecked(), option.checked);
  }

  // The placeholder is gone; one item per file, the current one marked.
  const QList<QAction*> languageItems = MenuBarPopup(1)->menu()->actions().at(0)->menu()->actions();
  // Two items, because the fixture writes an English and a German file. The assertion also guards
  // the indexing below.
  ASSERT_EQ(languageItems.size(), 2);
  EXPECT_EQ(languageItems[0]->text(), "English");
  EXPECT_TRUE(languageItems[0]->isChecked());
  EXPECT_EQ(languageItems[1]->text(), "Deutsch");
  EXPECT_FALSE(languageItems[1]->isChecked());

  QAction* about = SystemAction(ids::kCmdAbout);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "&About");
  const QList<QAction*> systemItems = dialog().SystemMenu()->actions();
  // The last but one item is the separator, so exactly one item follows it at the end of the
  // window menu.
  EXPECT_TRUE(systemItems.at(systemItems.size() - 2)->isSeparator());
}

TEST_F(QtProgramTest, WindowIsFixedCentredAndLaidOutInDialogUnits) {
  ASSERT_TRUE(logic.Initialise());

  // A Qt window whose minimum and maximum sizes are equal cannot be resized.
  EXPECT_EQ(dialog().minimumSize(), dialog().maximumSize());
  const Qt::WindowFlags flags = dialog().windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  // Expected places are computed from the dialog font rather than written in pixels, so they
  // follow whatever font metrics the machine has. Rect takes left, top, width and height: the path
  // field spans 33 to 210, and the browse button starts at 217 and ends at 234, inside the width
  // of 238.
  const ui::DialogUnits units(ui::DialogFont());
  EXPECT_EQ(Control(ids::kPathLabel)->geometry(), units.Rect(5, 11, 27, 8));
  EXPECT_EQ(Control(ids::kPathField)->geometry(), units.Rect(33, 8, 177, 14));
  EXPECT_EQ(Control(ids::kBrowseButton)->geometry(), units.Rect(217, 8, 17, 14));
  EXPECT_EQ(Control(ids::kExportButton)->geometry(), units.Rect(34, 28, 50, 14));
  EXPECT_EQ(Control(ids::kImportButton)->geometry(), units.Rect(97, 28, 50, 14));
  EXPECT_EQ(Control(ids::kExitButton)->geometry(), units.Rect(159, 28, 50, 14));
  EXPECT_EQ(dialog().centralWidget()->width(), units.X(238));
  // The status bar lies within the 63 units of the window's client height.
  EXPECT_EQ(dialog().centralWidget()->height() + dialog().statusBar()->height(), units.Y(63));

  const QPoint screenCentre = QApplication::primaryScreen()->availableGeometry().center();
  // manhattanLength adds the horizontal and vertical distances, so an offset of 3 and 1 still
  // passes while 3 and 2 does not. The slack leaves room for rounding when odd sizes are halved.
  EXPECT_LE((dialog().frameGeometry().center() - screenCentre).manhattanLength(), 4);
}

TEST_F(QtProgramTest, TabOrderAndMnemonicsFollowTheTemplate) {
  ASSERT_TRUE(logic.Initialise());

  // The label's mnemonic moves the focus to its buddy, so without this link the underlined letter
  // would do nothing.
  EXPECT_EQ(qobject_cast<QLabel*>(Control(ids::kPathLabel))->buddy(), Control(ids::kPathField));
  const int order[] = {ids::kPathField, ids::kBrowseButton, ids::kExportButton, ids::kImportButton,
                       ids::kExitButton};
  // Compares neighbours, so five controls give four pairs and the last one has no successor to
  // check.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    SCOPED_TRACE(order[i]);
    // Qt's focus chain also holds widgets that cannot take the focus, such as labels. They are
    // skipped to find where Tab would really land.
    QWidget* next = Control(order[i])->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, Control(order[i + 1]));
  }
  for (int id : {ids::kBrowseButton, ids::kExportButton, ids::kImportButton, ids::kExitButton}) {
    // With autoDefault on, Return clicks the button that has the focus. Qt turns it on by itself
    // only for buttons inside a QDialog.
    EXPECT_TRUE(Button(id)->autoDefault()) << id;
  }
}

TEST_F(QtWindowTest, ALongPathLabelTakesRoomFromTheFieldInsteadOfBeingCut) {
  const ui::DialogUnits units(ui::DialogFont());
  auto* label = qobject_cast<QLabel*>(Control(ids::kPathLabel));
  QWidget* field = Control(ids::kPathField);
  // The right edge is the fixed point: a longer label may push the field's left edge, but the
  // field must shrink and not slide towards the browse button.
  const int fieldRight = field->geometry().right();

  window.SetControlText(ids::kPathLabel, "&Percorso dell'archivio:");
  EXPECT_GE(label->width(), label->sizeHint().width());
  EXPECT_LE(label->geometry().right(), field->geometry().left());
  EXPECT_EQ(field->geometry().right(), fieldRight);

  // A short text brings back the template's geometry exactly, so the room is worked out from the
  // template each time and does not add up over language changes.
  window.SetControlText(ids::kPathLabel, "&Pfad:");
  EXPECT_EQ(label->geometry(), units.Rect(5, 11, 27, 8));
  EXPECT_EQ(field->geometry(), units.Rect(33, 8, 177, 14));
}

TEST_F(QtProgramTest, WithoutLanguageFilesTheErrorIsShownAndTheWindowNeverAppears) {
  LanguageFolder empty;
  // Replaces the fixture's folder, which has two languages, before Initialise looks for files.
  session().languageFolder = empty.Path();
  std::vector<ui::MessageRequest> shown;
  // Records the request and answers it at once, so no real message box opens and holds up the
  // test.
  window.SetMessageAnswerer([&](const ui::MessageRequest& request) {
    shown.push_back(request);
    return platform::MessageAnswer::Ok;
  });

  EXPECT_FALSE(logic.Initialise());

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No language files are found.\nLooked in:\n" + empty.Path());
  EXPECT_EQ(shown[0].caption, "Tavrolunde Error");
  EXPECT_EQ(shown[0].icon, platform::MessageIcon::Error);
  // The window was never shown, so the message must not name it as its owner.
  EXPECT_FALSE(shown[0].owned);
  EXPECT_FALSE(dialog().isVisible());
  // A failed start has to leave the window marked as destroyed, since the wait below ends on that
  // state.
  EXPECT_TRUE(dialog().Destroyed());
  window.RunUntilDestroyed();  // returns at once
}

}  // namespace
}  // namespace tavrolunde::testing
