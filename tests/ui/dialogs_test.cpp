// The real modal dialogs: the About box (version line as a link, licence read
// only and scrolling, Escape ends it), message boxes with the captions, icons,
// owners and answers asked for, and the open-file dialog with its filters.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "session/control_ids.h"
#include "qt_fixture.h"
#include "ui/qt/about_box.h"

namespace tavrolunde::testing {
namespace {

// Acts on the next modal dialog once it is up; the dialog's own loop runs the
// timer. A dialog that `act` leaves open (a failed assertion) is cancelled, so
// the call that opened it always returns.
void WhenModal(std::function<void(QWidget*)> act) {
  // The timer lives on the heap and holds act by value, because this function returns before the
  // dialog is opened.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    // A tick that finds no visible modal dialog does nothing, so the caller may arm this well
    // before the dialog appears.
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before act runs: act may spin an event loop of its own, as WaitForIdle does, and
    // another tick there would call act a second time. The timer is deleted later because this is
    // still its own signal handler.
    timer->stop();
    timer->deleteLater();
    act(modal);
    // A failed ASSERT leaves only act, not the test, so the dialog may still be up here. Act may
    // close the dialog but must not delete it, since modal is read again.
    if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
      dialog->reject();
    }
  });
  timer->start();
}

TEST_F(QtProgramTest, AboutBoxShowsVersionLinkNoticeAndReadOnlyLicence) {
  ASSERT_TRUE(logic.Initialise());
  // Shows that the checks in the lambda really ran; without it the test would pass if no box ever
  // opened.
  bool inspected = false;
  WhenModal([&](QWidget* box) {
    inspected = true;
    EXPECT_EQ(box->windowTitle(), "About Tavrolunde");
    EXPECT_EQ(box->parentWidget(), &dialog());
    auto* version = box->findChild<ui::VersionLine*>();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Text(), "Tavrolunde Version 1.4.1");
    auto* notice = box->findChild<QLabel*>("ownersNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), ui::kOwnersNotice);
    auto* licence = box->findChild<QPlainTextEdit*>();
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(licence->isReadOnly());
    EXPECT_EQ(licence->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(licence->toPlainText(), "First paragraph.\n\nSecond paragraph.");

    // Actions are counted rather than searched, so that clicks on the notice and on the first
    // label are shown to open nothing, and the click on the version line exactly one link.
    const std::size_t before = profile.system().Actions().size();
    QTest::mouseClick(notice, Qt::LeftButton);
    QTest::mouseClick(box->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_EQ(profile.system().Actions().size(), before);
    QTest::mouseClick(version, Qt::LeftButton);
    ASSERT_EQ(profile.system().Actions().size(), before + 1);
    EXPECT_EQ(profile.system().Actions().back(), "OpenUrl(https://www.tavrolunde.net/)");

    // Return in the licence field does not end the box; Escape does.
    licence->setFocus();
    QTest::keyClick(licence, Qt::Key_Return);
    EXPECT_TRUE(box->isVisible());
    // Ending the box here lets the trigger call below return, as it blocks for as long as the box
    // is open.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  Action(ids::kCmdAbout)->trigger();
  EXPECT_TRUE(inspected);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtProgramTest, AboutBoxFromTheWindowMenuDuringAnExportLetsTheExportGoOn) {
  for (int i = 0; i < 100; ++i) profile.AddEntry("http://example.com/" + std::to_string(i), "page");
  ASSERT_TRUE(logic.Initialise());
  const std::string archivePath = profile.Folder() + "/cache.zip";
  window.SetControlText(ids::kPathField, archivePath);

  bool endedWhileOpen = false;
  WhenModal([&](QWidget* box) {
    // This waits inside the box's own event loop, so true means the export finished while the box
    // was still open, not after it.
    endedWhileOpen = WaitForIdle();
    QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
  });
  // The click only starts the export and returns. The About command then blocks until the lambda
  // has pressed the box's button.
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  SystemAction(ids::kCmdAbout)->trigger();

  EXPECT_TRUE(endedWhileOpen);
  EXPECT_FALSE(ReadFileBytes(archivePath).empty());
  EXPECT_EQ(Button(ids::kExitButton)->text(), "E&xit");
}

TEST_F(QtWindowTest, MessageBoxesHaveTheirCaptionIconOwnerAndAnswer) {
  window.Show();
  using platform::MessageAnswer;
  using platform::MessageButtons;
  using platform::MessageIcon;
  struct Case {
    MessageIcon icon;
    MessageButtons buttons;
    bool owned;
    QMessageBox::Icon shownIcon;
    // Keys and standard buttons share one int without clashing: Escape and Return lie above
    // 0x1000000, while Ok, Yes and No are 0x400, 0x4000 and 0x10000. The lambda compares with the
    // two keys and takes any other value for a button.
    int press;  // a key, or a standard button to click
    MessageAnswer answer;
  };
  // Escape gives Ok where that is the sole button, and No where there is a choice.
  const Case cases[] = {
      {MessageIcon::Error, MessageButtons::Ok, true, QMessageBox::Critical, QMessageBox::Ok, MessageAnswer::Ok},
      {MessageIcon::Information, MessageButtons::Ok, false, QMessageBox::Information, Qt::Key_Escape,
       MessageAnswer::Ok},
      {MessageIcon::Question, MessageButtons::YesNo, true, QMessageBox::Question, QMessageBox::Yes,
       MessageAnswer::Yes},
      {MessageIcon::Question, MessageButtons::YesNo, true, QMessageBox::Question, QMessageBox::No,
       MessageAnswer::No},
      {MessageIcon::Question, MessageButtons::YesNo, true, QMessageBox::Question, Qt::Key_Escape,
       MessageAnswer::No},
      // No is the default: a stray Return never confirms.
      {MessageIcon::Question, MessageButtons::YesNo, true, QMessageBox::Question, Qt::Key_Return,
       MessageAnswer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.icon) << "/" << c.press);
    // Armed anew for each case, since one call serves one dialog only.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "Caption <i>");
      EXPECT_EQ(box->text(), "Text <b>not bold</b>");
      // Plain text must be set explicitly: by default Qt guesses the format, and the tags in this
      // text would turn into bold type.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->icon(), c.shownIcon);
      EXPECT_EQ(box->parentWidget(), c.owned ? &dialog() : nullptr);
      if (c.press == Qt::Key_Escape || c.press == Qt::Key_Return) {
        QTest::keyClick(box, static_cast<Qt::Key>(c.press));
      } else {
        box->button(static_cast<QMessageBox::StandardButton>(c.press))->click();
      }
    });
    EXPECT_EQ(window.MessageBox("Text <b>not bold</b>", "Caption <i>", c.icon, c.buttons, c.owned), c.answer);
  }
}

TEST_F(QtWindowTest, OpenFileDialogOffersTheFiltersAndAcceptsANewName) {
  window.Show();
  const std::vector<platform::FileFilter> filters = {{"Cache archives (*.zip)", "*.zip*"},
                                                     {"All files (*.*)", "*.*"}};
  const QString folder = QString::fromStdString(profile.Folder());
  WhenModal([&](QWidget* modal) {
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), "Select a cache archive");
    // Each pattern is added in brackets after its caption. The pattern *.* becomes *, because Qt
    // takes the dot literally and would hide names without one.
    EXPECT_EQ(chooser->nameFilters(),
              (QStringList{"Cache archives (*.zip) (*.zip*)", "All files (*.*) (*)"}));
    // AnyFile accepts a name that does not exist yet, which an export to a new archive needs.
    EXPECT_EQ(chooser->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(chooser->defaultSuffix(), "zip");
    chooser->setDirectory(folder);
    chooser->selectFile("new-archive");
    // QFileDialog makes accept protected while QDialog has it public, hence the cast. The default
    // suffix turns new-archive into new-archive.zip.
    static_cast<QDialog*>(chooser)->accept();
  });
  const std::string chosen = window.BrowseForFile("Select a cache archive", filters, "zip");
  EXPECT_EQ(QDir::cleanPath(QString::fromStdString(chosen)), QDir(folder).filePath("new-archive.zip"));

  // A cancelled dialog gives an empty string, not the folder or an earlier choice.
  WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(window.BrowseForFile("Select a cache archive", filters, "zip"), "");
}

// Qt's own texts come from Debian's qt6-translations-l10n, which the set-up
// script installs.
TEST_F(QtWindowTest, QtsOwnButtonsFollowTheLanguageFile) {
  std::string language = "German.lng";
  // The window is given a function, not a name, so changing the variable below is enough for the
  // next message box to use the new language.
  window.FollowLanguage([&] { return language; });
  const auto buttonTexts = [&] {
    QStringList texts;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) texts << button->text();
      box->button(QMessageBox::No)->click();
    });
    window.MessageBox("Text", "Caption", platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                      true);
    // Sorted because the order of the buttons depends on the platform's style.
    texts.sort();
    return texts;
  };
  EXPECT_EQ(buttonTexts(), (QStringList{"&Ja", "&Nein"}));
  language = "french.lng";
  EXPECT_EQ(buttonTexts(), (QStringList{"&Non", "&Oui"}));
  // These run after French, so they also show that the earlier translation is taken out again. A
  // language Qt has no texts for falls back to English.
  for (const char* english : {"english.lng", "klingon.lng"}) {
    language = english;
    EXPECT_EQ(buttonTexts(), (QStringList{"&No", "&Yes"})) << english;
  }
}

TEST_F(QtWindowTest, OpenFileDialogStartsAtTheFolderOfThePathField) {
  window.Show();
  // Links in the path are resolved here as they are for the chooser's folder below; otherwise the
  // same folder could compare as different.
  const QString folder = QDir(QString::fromStdString(profile.Folder())).canonicalPath();
  // Only the folder sub is made, not old-cache.zip: the file named in the field need not exist for
  // its folder and name to be taken over.
  QDir(folder).mkdir("sub");
  struct Case {
    QString field;
    QString directory;  // "" where the dialog starts where it would anyway
    QString file;       // the name filled in, "" for none
  };
  const Case cases[] = {
      {folder + "/sub/old-cache.zip", folder + "/sub", "old-cache.zip"},
      {folder, folder, ""},
      {folder + "/missing/cache.zip", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.toStdString());
    window.SetControlText(ids::kPathField, c.field.toStdString());
    WhenModal([&](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      const QString directory = QDir(chooser->directory()).canonicalPath();
      if (c.directory.isEmpty()) {
        // Where the dialog starts by itself differs between machines, so only the missing folder
        // is ruled out.
        EXPECT_FALSE(directory.startsWith(folder + "/missing")) << directory.toStdString();
      } else {
        EXPECT_EQ(directory, c.directory);
      }
      const QStringList selected = chooser->selectedFiles();
      // The name is compared only where one is expected, because with nothing selected Qt can
      // report the current folder as the selected file.
      if (!c.file.isEmpty()) {
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(QFileInfo(selected.first()).fileName(), c.file);
      }
      chooser->reject();
    });
    window.BrowseForFile("Select", {{"All (*.*)", "*.*"}}, "zip");
  }
}

}  // namespace
}  // namespace tavrolunde::testing
