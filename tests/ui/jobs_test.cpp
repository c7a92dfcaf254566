// Jobs started from the window: the worker's calls reach the widgets on the
// user interface thread, the controls are locked while it runs, Stop ends it
// early, and the window is back to idle afterwards.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>


#include "archive/zip_archive.h"
#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

int EntryCount(const std::string& path) {
  archive::Archive reader = archive::OpenArchive(path, 0, archive::KindFile);
  if (!reader) return -1;
  archive::EntryInfo info;
  if (archive::GetEntryInfo(reader.get(), -1, info) != archive::ZR_OK) return -1;
  return info.index;
}

class QtJobTest : public QtProgramTest {
 protected:
  void SetPath(const std::string& path) {
    qobject_cast<QLineEdit*>(Control(ids::kPathField))->setText(QString::fromStdString(path));
  }
  void ExpectIdle() {
    EXPECT_EQ(Button(ids::kExitButton)->text(), "E&xit");
    for (int id : {ids::kPathField, ids::kBrowseButton, ids::kExportButton, ids::kImportButton,
                   ids::kPathLabel}) {
      EXPECT_TRUE(Control(id)->isEnabled()) << id;
    }
    for (int position : {0, 1, 2}) EXPECT_TRUE(MenuBarPopup(position)->isEnabled()) << position;
  }
  std::string ArchivePath() const { return profile.Folder() + "/cache.zip"; }
};

TEST_F(QtJobTest, ExportButtonWritesTheArchive) {
  for (int i = 0; i < 3; ++i) {
    profile.AddEntry("http://example.com/page" + std::to_string(i) + ".html", "<p>page</p>");
  }
  ASSERT_TRUE(logic.Initialise());
  SetPath(ArchivePath());

  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());

  EXPECT_EQ(EntryCount(ArchivePath()), 4);  // three pages and the index
  EXPECT_EQ(dialog().windowTitle(), "Tavrolunde");
  // The status bar says how the job ended; the progress bar is gone again.
  EXPECT_EQ(dialog().StatusLabel()->text(), "Exported 3 entries");
  EXPECT_FALSE(dialog().ProgressBar()->isVisible());
  ExpectIdle();
  EXPECT_EQ(profile.system().PowerOffs(), 0);
}

// Stop pressed while the overwrite question is open, then Yes: the export
// starts and stops at once, and the old archive stays as it was.
TEST_F(QtJobTest, StopDuringTheExportKeepsTheOldArchive) {
  constexpr int kEntries = 150;
  for (int i = 0; i < kEntries; ++i) {
    profile.AddEntry("http://example.com/item" + std::to_string(i), "data " + std::to_string(i));
  }
  ASSERT_TRUE(logic.Initialise());
  SetPath(ArchivePath());
  const auto stopWhenAsked = [this](const ui::MessageRequest& request) {
    EXPECT_EQ(request.caption, "Tavrolunde");
    EXPECT_EQ(request.buttons, platform::MessageButtons::YesNo);
    EXPECT_TRUE(request.owned);
    EXPECT_EQ(Button(ids::kExitButton)->text(), "&Stop");
    EXPECT_FALSE(Button(ids::kExportButton)->isEnabled());
    EXPECT_FALSE(MenuBarPopup(1)->isEnabled());
    QTest::mouseClick(Button(ids::kExitButton), Qt::LeftButton);
    return platform::MessageAnswer::Yes;
  };

  WriteFileBytes(ArchivePath(), "an older archive");
  window.SetMessageAnswerer(stopWhenAsked);
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(ReadFileBytes(ArchivePath()), "an older archive");
  EXPECT_EQ(dialog().StatusLabel()->text(), "Stopped: the existing archive was kept");
  EXPECT_TRUE(dialog().isVisible());  // Stop is not Exit
  ExpectIdle();
}

TEST_F(QtJobTest, SecondExportStartsWithoutAPendingStop) {
  // More than one entry: a stop left over would end the walk after the first.
  for (int i = 0; i < 5; ++i) profile.AddEntry("http://example.com/" + std::to_string(i), "page");
  ASSERT_TRUE(logic.Initialise());
  SetPath(ArchivePath());
  WriteFileBytes(ArchivePath(), "old");
  window.SetMessageAnswerer([&](const ui::MessageRequest&) {
    QTest::mouseClick(Button(ids::kExitButton), Qt::LeftButton);
    return platform::MessageAnswer::No;
  });
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(ReadFileBytes(ArchivePath()), "old");

  window.SetMessageAnswerer([](const ui::MessageRequest&) { return platform::MessageAnswer::Yes; });
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(EntryCount(ArchivePath()), 6);
  EXPECT_TRUE(dialog().isVisible());
}

TEST_F(QtJobTest, ExportAndImportWithAnEmptyPathLeaveTheWindowIdleAndClosable) {
  ASSERT_TRUE(logic.Initialise());
  SetPath("");
  for (int id : {ids::kExportButton, ids::kImportButton}) {
    QTest::mouseClick(Button(id), Qt::LeftButton);
    ASSERT_TRUE(WaitForIdle()) << id;
    ExpectIdle();
  }
  QTest::mouseClick(Button(ids::kExitButton), Qt::LeftButton);
  EXPECT_TRUE(dialog().Destroyed());
}

}  // namespace
}  // namespace tavrolunde::testing
