// What the user meets around a job in the window: the keyboard focus never
// rests on Stop or Exit (Space must not stop a job, Return must not quit),
// the close box asks before it ends a running job, questions default to No,
// the power-off is announced and counted down, and the result line can be
// read whole in every language. With TAVROLUNDE_SCREENSHOTS=DIR set, the
// tests leave pictures of what they checked there.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "app/settings_store.h"
#include "feedback/job_feedback.h"
#include "lang/language_menu.h"
#include "session/control_ids.h"
#include "qt_fixture.h"
#include "ui/qt/power_off_countdown.h"

namespace tavrolunde::testing {
namespace {

void SaveScreenshot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("TAVROLUNDE_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') return;
  widget.grab().save(QString::fromUtf8(folder) + "/" + QString::fromUtf8(name) + ".png");
}

// Runs `act` on the modal dialog that opens next: a timer keeps looking
// for it, since the dialog's own loop holds the thread meanwhile.
void OnNextModal(const std::function<void(QWidget&)>& act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    timer->stop();
    timer->deleteLater();
    act(*modal);
  });
  timer->start(10);
}

class QtKeyboardTest : public QtProgramTest {
 protected:
  QLineEdit* PathField() { return qobject_cast<QLineEdit*>(Control(ids::kPathField)); }
  std::string ArchivePath() const { return profile.Folder() + "/cache.zip"; }
  void AddEntries(int count) {
    for (int i = 0; i < count; ++i) {
      profile.AddEntry("http://example.com/item" + std::to_string(i), "data " + std::to_string(i));
    }
  }
};

TEST_F(QtKeyboardTest, FocusStaysOffStopAndExitAroundAJob) {
  AddEntries(20);
  ASSERT_TRUE(logic.Initialise());
  PathField()->setText(QString::fromStdString(ArchivePath()));
  WriteFileBytes(ArchivePath(), "old");
  ASSERT_EQ(dialog().focusWidget(), PathField());

  QTest::keyClick(PathField(), Qt::Key_Return);
  EXPECT_FALSE(jobs.Running()) << "Return in the path field starts nothing";
  EXPECT_FALSE(dialog().Destroyed()) << "and quits nothing";

  // While the job runs (held at its question) Space and Return go where the
  // focus is, and reach no button.
  bool asked = false;
  window.SetMessageAnswerer([&](const ui::MessageRequest&) {
    asked = true;
    QWidget* focus = dialog().focusWidget();
    EXPECT_NE(focus, Control(ids::kExitButton));
    QTest::keyClick(focus != nullptr ? focus : &dialog(), Qt::Key_Space);
    QTest::keyClick(focus != nullptr ? focus : &dialog(), Qt::Key_Return);
    EXPECT_FALSE(CancelRequested(session())) << "a key stopped the job";
    return platform::MessageAnswer::Yes;
  });
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());
  ASSERT_TRUE(asked);
  EXPECT_EQ(dialog().StatusLabel()->text(), "Exported 20 entries");

  EXPECT_EQ(dialog().focusWidget(), PathField()) << "after the job";
  QTest::keyClick(PathField(), Qt::Key_Return);
  EXPECT_FALSE(jobs.Running());
  EXPECT_FALSE(dialog().Destroyed());
}

TEST_F(QtKeyboardTest, AClickOnStopLeavesNoFocusOnIt) {
  EXPECT_EQ(Button(ids::kExitButton)->focusPolicy(), Qt::TabFocus);
}

TEST_F(QtKeyboardTest, ClosingDuringAJobAsksThenStopsAndQuits) {
  AddEntries(150);
  ASSERT_TRUE(logic.Initialise());
  PathField()->setText(QString::fromStdString(ArchivePath()));
  WriteFileBytes(ArchivePath(), "old");
  std::vector<std::string> questions;
  window.SetMessageAnswerer([&](const ui::MessageRequest& request) {
    questions.push_back(request.text.substr(0, request.text.find('\n')));
    // At the overwrite question the job runs: the user closes the window.
    if (questions.size() == 1) dialog().close();
    return platform::MessageAnswer::Yes;
  });
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());

  EXPECT_EQ(questions, (std::vector<std::string>{"The file already exists. Overwrite",
                                                 "A job is running. Stop it and quit?"}));
  EXPECT_TRUE(dialog().Destroyed());
  EXPECT_EQ(ReadFileBytes(ArchivePath()), "old") << "the stopped export kept the old archive";
  EXPECT_TRUE(session().registry->LoadText(app::kSettingsKey, "LastFileName"));
}

// The real box: Return answers No, and the old archive stays.
TEST_F(QtKeyboardTest, TheOverwriteQuestionDefaultsToNo) {
  AddEntries(2);
  ASSERT_TRUE(logic.Initialise());
  PathField()->setText(QString::fromStdString(ArchivePath()));
  WriteFileBytes(ArchivePath(), "old");
  bool defaultIsNo = false;
  OnNextModal([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(Button(ids::kExportButton), Qt::LeftButton);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(defaultIsNo);
  EXPECT_EQ(ReadFileBytes(ArchivePath()), "old");
  EXPECT_EQ(dialog().StatusLabel()->text(), "The existing archive was kept");
}

TEST_F(QtKeyboardTest, TheStatusBarSaysWhileThePowerOffIsArmed) {
  ASSERT_TRUE(logic.Initialise());
  EXPECT_FALSE(dialog().PowerOffLabel()->isVisible());
  Action(ids::kCmdShutDown)->trigger();
  EXPECT_TRUE(dialog().PowerOffLabel()->isVisible());
  EXPECT_EQ(dialog().PowerOffLabel()->text(), "Shuts down when done");
  SaveScreenshot(dialog(), "power-off-armed");
  Action(ids::kCmdShutDown)->trigger();
  EXPECT_FALSE(dialog().PowerOffLabel()->isVisible());
}

TEST_F(QtWindowTest, TheCountdownCountsAndCancelIsItsDefault) {
  window.Show();
  const auto text = [](int seconds) {
    return "The computer shuts down in " + std::to_string(seconds) + " seconds.";
  };
  QString shown;
  OnNextModal([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    QTest::qWait(1100);  // one tick
    shown = box->text();
    SaveScreenshot(*box, "power-off-countdown");
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_FALSE(ui::PowerOffCountdown(&dialog(), "Shut down", text, 30).Run());
  EXPECT_EQ(shown, "The computer shuts down in 29 seconds.");

  EXPECT_TRUE(ui::PowerOffCountdown(&dialog(), "Shut down", text, 1).Run()) << "time ran out";
}

// The longest texts a job ends with, with the largest numbers, in each
// language: the whole text shows, on a second line where it needs one, also
// beside the power-off notice.
TEST_F(QtWindowTest, EveryLanguagesResultLineIsReadableWhole) {
  session().languageFolder = TAVROLUNDE_SOURCE_DIR "/lang/";
  const std::string big = "4294967295";
  struct Result {
    const char* key;
    std::vector<std::string> values;
  };
  const Result results[] = {
      {"Restored %1 entries, kept %2 as new or newer, skipped %3", {big, big, big}},
      {"Stopped after %1 of %2 entries", {big, big}},
      {"Exported %1 entries", {big}},
      {"Stopped: the existing archive was kept", {}},
      {"The existing archive was kept", {}},
      {"Incompatible version of cache file", {}},
  };
  window.Show();
  for (const char* language : {"english", "german", "french", "italian", "spanish"}) {
    session().languageFile = std::string(language) + ".lng";
    for (const bool armed : {false, true}) {
      window.ShowPowerOffArmed(armed ? LookupText(session(), "Shuts down when done") : "");
      for (const Result& result : results) {
        const std::vector<std::string>& v = result.values;
        const std::string text =
            v.empty()       ? LookupText(session(), result.key)
            : v.size() == 1 ? LookupFilledText(session(), result.key, {v[0]})
            : v.size() == 2 ? LookupFilledText(session(), result.key, {v[0], v[1]})
                            : LookupFilledText(session(), result.key, {v[0], v[1], v[2]});
        SCOPED_TRACE(text + (armed ? " (armed)" : ""));
        window.ShowJobResult(text);
        QApplication::processEvents();
        QLabel* label = dialog().StatusLabel();
        EXPECT_EQ(label->text().toStdString(), text);
        EXPECT_EQ(label->toolTip().toStdString(), text);
        const int width = label->contentsRect().width() - 2 * label->indent();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "lines cut off";
        const QFontMetrics metrics(label->font());
        for (const QString& word : label->text().split(QLatin1Char(' '))) {
          EXPECT_LE(metrics.horizontalAdvance(word), width) << word.toStdString();
        }
        EXPECT_TRUE(dialog().rect().contains(label->mapTo(&dialog(), label->rect().bottomRight())));
      }
    }
  }
  window.ShowPowerOffArmed("");
  session().languageFile = "german.lng";
  lang::ApplyInterfaceTexts(session());
  window.SetControlText(ids::kPathField, "/home/jürgen/cache.zip");
  window.ShowJobResult(LookupFilledText(
      session(), "Restored %1 entries, kept %2 as new or newer, skipped %3", {"48", "2", "1"}));
  QApplication::processEvents();
  SaveScreenshot(dialog(), "german-import-result");

  // The next job's first status text leaves one line again.
  window.SetStatusText("http://example.com/");
  QApplication::processEvents();
  EXPECT_EQ(dialog().StatusLabel()->toolTip(), "");
  EXPECT_FALSE(dialog().StatusLabel()->wordWrap());
}

TEST_F(QtWindowTest, AJobsStartClearsTheLastResult) {
  window.Show();
  window.ShowJobResult("Exported 3 entries");
  LockControls(session());
  EXPECT_EQ(dialog().StatusLabel()->text(), "");
  UnlockControls(session());
}

}  // namespace
}  // namespace tavrolunde::testing
