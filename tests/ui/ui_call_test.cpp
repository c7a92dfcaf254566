// A worker's window calls run on the user interface thread while the worker
// waits, in order, without deadlock; once the window is detached a waiting
// call that has not started gives up (so the user interface thread may join
// the worker), while one that has started still finishes.
#include <QApplication>
#include <QLabel>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "session/control_ids.h"
#include "qt_fixture.h"

namespace tavrolunde::testing {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

MessageAnswer AskFrom(platform::Window& window) {
  return window.MessageBox("Overwrite?", "Tavrolunde", MessageIcon::Question, MessageButtons::YesNo, true);
}

TEST_F(QtWindowTest, WorkerCallsRunOnTheUserInterfaceThreadAndReturnTheirResults) {
  window.SetControlText(ids::kPathField, "/tmp/a.zip");
  window.CheckMenuItem(ids::kCmdShutDown, platform::kMenuChecked);
  bool answeredOnUiThread = false;
  window.SetMessageAnswerer([&](const ui::MessageRequest&) {
    answeredOnUiThread = QThread::currentThread() == QApplication::instance()->thread();
    return MessageAnswer::Yes;
  });

  std::atomic<bool> done{false};
  std::string path;
  uint32_t previous = 0;
  uint32_t missing = 0;
  MessageAnswer answer = MessageAnswer::No;
  std::thread worker([&] {
    path = window.ControlText(ids::kPathField);
    previous = window.CheckMenuItem(ids::kCmdShutDown, platform::kMenuUnchecked);
    missing = window.CheckMenuItem(ids::kCmdWebSitesSelection, platform::kMenuUnchecked);
    for (int i = 0; i <= 500; ++i) window.SetStatusText("step " + std::to_string(i));
    window.SetTitle("50% - Exporting - Tavrolunde");
    answer = AskFrom(window);
    done = true;
  });
  const bool finished = WaitFor([&] { return done.load(); });
  worker.join();

  ASSERT_TRUE(finished);
  EXPECT_EQ(path, "/tmp/a.zip");
  EXPECT_EQ(previous, platform::kMenuChecked);
  EXPECT_EQ(missing, platform::kMenuMissing);
  EXPECT_FALSE(Action(ids::kCmdShutDown)->isChecked());
  EXPECT_EQ(dialog().StatusLabel()->text(), "step 500");
  EXPECT_EQ(dialog().windowTitle(), "50% - Exporting - Tavrolunde");
  EXPECT_TRUE(answeredOnUiThread);
  EXPECT_EQ(answer, MessageAnswer::Yes);
}

TEST_F(QtWindowTest, DetachReleasesAWorkerWaitingForABusyUserInterfaceThread) {
  int asked = 0;
  window.SetMessageAnswerer([&](const ui::MessageRequest&) {
    ++asked;
    return MessageAnswer::Yes;
  });
  MessageAnswer answer = MessageAnswer::Yes;
  std::thread worker([&] { answer = AskFrom(window); });
  // This thread is busy (it handles no events), as when it waits for a job.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  window.Detach();
  worker.join();

  EXPECT_EQ(answer, MessageAnswer::No);
  QTest::qWait(10);  // the queued call is dropped, not run late
  EXPECT_EQ(asked, 0);

  // Calls on the user interface thread itself still work.
  window.SetControlText(ids::kPathField, "still here");
  EXPECT_EQ(window.ControlText(ids::kPathField), "still here");
}

TEST_F(QtWindowTest, ACallAlreadyRunningWhenDetachedFinishesAndLaterCallsAreRefused) {
  int asked = 0;
  window.SetMessageAnswerer([&](const ui::MessageRequest&) {
    ++asked;
    window.Detach();
    return MessageAnswer::Yes;
  });
  std::atomic<bool> done{false};
  MessageAnswer first = MessageAnswer::No;
  MessageAnswer second = MessageAnswer::Yes;
  std::string path = "unchanged";
  std::thread worker([&] {
    first = AskFrom(window);
    second = AskFrom(window);
    path = window.ControlText(ids::kPathField);
    done = true;
  });
  const bool finished = WaitFor([&] { return done.load(); });
  worker.join();

  ASSERT_TRUE(finished);
  EXPECT_EQ(first, MessageAnswer::Yes);
  EXPECT_EQ(second, MessageAnswer::No);
  EXPECT_EQ(path, "");
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace tavrolunde::testing
