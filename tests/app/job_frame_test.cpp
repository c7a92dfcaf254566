// The frame around every job: the options are captured from the check marks,
// Export reads the path before it locks the controls (an empty path leaves
// them alone) while Import locks first, and the end steps always unlock, power
// off after a countdown when asked to and the job ran, and end the job.
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/settings_store.h"
#include "app_fixture.h"
#include "feedback/job_feedback.h"
#include "session/control_ids.h"

namespace tavrolunde::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

// Call list expected from CaptureJobOptions, two calls per menu item: the first sets the mark to
// 0, the second sets the value that ends up in the options. Item 40010 shows this best: its second
// call carries 4294967295, which is the 0xFFFFFFFF the capture test finds in WebSitesSelection.
// The shutDown argument is the mark itself, 8 when checked and 0 when not, not a flag.
std::vector<std::string> CaptureCalls(uint32_t shutDown) {
  return {"CheckMenuItem(40010,0)", "CheckMenuItem(40010,4294967295)",
          "CheckMenuItem(40001,0)", "CheckMenuItem(40001,0)",
          "CheckMenuItem(40005,0)", "CheckMenuItem(40005,8)",
          "CheckMenuItem(40007,0)", "CheckMenuItem(40007,0)",
          "CheckMenuItem(40017,0)", "CheckMenuItem(40017," + std::to_string(shutDown) + ")"};
}

// The ten calls of one lock or unlock, in the order they must arrive, since the callers compare
// with ElementsAreArray. The string in on already holds the closing bracket, so enable gives
// "EnableControl(1002,1)".
std::vector<std::string> ControlCalls(bool enable, const std::string& exitText) {
  const std::string on = enable ? "1)" : "0)";
  return {"EnableControl(1002," + on,  "EnableControl(1003," + on,
          "EnableControl(1001," + on,  "EnableControl(1000," + on,
          "EnableControl(1006," + on,  "SetControlText(2," + exitText + ")",
          "EnableMenuBarItem(0," + on, "EnableMenuBarItem(1," + on,
          "EnableMenuBarItem(2," + on, "DrawMenuBar()"};
}

// Flattens the parts in the order given, because ElementsAreArray compares against one flat
// sequence; an empty part adds nothing.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(MainWindowTest, CaptureReadsTheOptionsWithoutChangingTheMenu) {
  ASSERT_TRUE(mainWindow.Initialise());
  mainWindow.OnCommand(ids::kCmdShowAllUrls);
  mainWindow.OnCommand(ids::kCmdShutDown);
  // Taken after the start-up and the two menu commands, so that their own window calls stay out of
  // the comparison below.
  const std::size_t from = CallCount();

  const JobOptions options = app::CaptureJobOptions(window());

  EXPECT_EQ(options.WebSitesSelection, 0xFFFFFFFFu);
  EXPECT_EQ(options.ShowAllURLs, 8u);
  EXPECT_EQ(options.DontGenerateList, 8u);
  EXPECT_EQ(options.UseSystemColors, 0u);
  EXPECT_EQ(options.ShutDownWhenDone, 8u);
  std::vector<std::string> expected = CaptureCalls(8);
  // Index 3 is the second call of the 40001 pair. CaptureCalls assumes that item is unchecked, but
  // the command above has checked it, so the value put back is 8 instead of 0.
  expected[3] = "CheckMenuItem(40001,8)";
  EXPECT_THAT(CallsSince(from), ElementsAreArray(expected));
  // Capturing sets each mark to 0 for a moment; these two items were checked before, so they would
  // read as unchecked here if the second call of their pair were dropped.
  EXPECT_EQ(State(ids::kCmdShowAllUrls), platform::kMenuChecked);
  EXPECT_EQ(State(ids::kCmdDontGenerateList), platform::kMenuChecked);
}

// With an empty path no body runs; the real bodies are wired in.
TEST_F(MainWindowTest, EmptyPathRunsOnlyTheFrame) {
  ASSERT_TRUE(mainWindow.Initialise());
  struct Case {
    int command;
    bool shutDown;
  };
  for (const Case c : {Case{ids::kCmdExport, false}, Case{ids::kCmdExport, true},
                       Case{ids::kCmdImport, false}, Case{ids::kCmdImport, true}}) {
    SCOPED_TRACE(std::to_string(c.command) + (c.shutDown ? " with shutdown" : ""));
    // The command toggles the mark, so it is sent only when the present state differs from the one
    // the case wants.
    if ((State(ids::kCmdShutDown) != 0) != c.shutDown) mainWindow.OnCommand(ids::kCmdShutDown);
    window().SetControlText(ids::kPathField, "");
    // The window and the system live through all four cases, so calls and power-offs are compared
    // with a snapshot taken before the job and not with absolute numbers.
    const int powerOffs = system().PowerOffs();
    const std::size_t from = CallCount();

    mainWindow.OnCommand(c.command);
    // The job makes its window calls on a worker thread; comparing before it has ended would see
    // only part of them.
    jobs.Wait();

    const uint32_t shutDown = c.shutDown ? 8 : 0;
    // Export makes 10 capture calls, 1 path read and 10 unlock calls, 21 in all. Import adds the
    // 10 lock calls before the read and makes 31. The unlock block is expected for Export too,
    // although nothing was locked.
    const std::vector<std::string> expected =
        c.command == ids::kCmdExport
            ? Joined({CaptureCalls(shutDown), {"ControlText(1002)"}, ControlCalls(true, "E&xit")})
            : Joined({CaptureCalls(shutDown),
                      ControlCalls(false, "&Stop"),
                      {"ControlText(1002)"},
                      ControlCalls(true, "E&xit")});
    EXPECT_THAT(CallsSince(from), ElementsAreArray(expected));
    EXPECT_EQ(system().PowerOffs(), powerOffs) << "a job that never started never powers off";
    EXPECT_FALSE(jobs.Running());
    EXPECT_TRUE(profile.TempFiles().empty());
    EXPECT_TRUE(profile.Entries().empty());
  }
}

TEST_F(MainWindowTest, ExportCommandWritesAnArchive) {
  ASSERT_TRUE(mainWindow.Initialise());
  profile.AddEntry("http://example.com/page.html", "<html><title>T</title></html>");
  const std::string archive = profile.Folder() + "/out.zip";
  window().SetControlText(ids::kPathField, archive);

  mainWindow.OnCommand(ids::kCmdExport);
  jobs.Wait();

  // A ZIP archive starts with the letters PK, so two bytes tell that an archive and not some other
  // output was written.
  EXPECT_EQ(ReadFileBytes(archive).substr(0, 2), "PK");
  EXPECT_TRUE(window().Messages().empty());
  EXPECT_EQ(window().Title(), "Tavrolunde");
  EXPECT_TRUE(window().Enabled(ids::kExportButton));
  EXPECT_EQ(window().ControlText(ids::kExitButton), "E&xit");
}

// A window whose control texts can be watched, so that a test can act while
// the end steps are under way.
class WatchedWindow : public RecordingWindow {
 public:
  // The base class takes the text first, so the callback sees the window already changed. The
  // callback runs on the thread that sets the text: if it blocks, it holds a job's worker at
  // exactly this step.
  void SetControlText(int id, const std::string& text) override {
    RecordingWindow::SetControlText(id, text);
    if (onControlText) onControlText(id, text);
  }
  void ShowJobResult(const std::string& text) override { result = text; }
  void ShowReport(const std::string& file, const std::string& openText) override {
    // File and button text are joined with a comma so that one comparison checks both; the string
    // stays empty until a report is shown.
    report = file + "," + openText;
  }
  std::function<void(int, const std::string&)> onControlText;
  std::string result;  // the last job's result and report, as the window got them
  std::string report;
};

// Job bodies that record what they were given and run a test's code.
class JobFrameTest : public AppTest {
 protected:
  // A constructor body runs after the members are built, so jobs and mainWindow already exist when
  // the window is switched. The switch still comes before SetUp, so Initialise works on the
  // watched window.
  JobFrameTest() { session().window = &watched; }
  void SetUp() override { ASSERT_TRUE(mainWindow.Initialise()); }

  // Called on the worker thread. The run is recorded under the mutex, but the test's code runs
  // after the lock is released, because it may block for long while the test thread calls Runs().
  void Body(Session& s, const std::string& kind, const std::string& path) {
    {
      std::lock_guard lock(mutex);
      runs.push_back(kind + ":" + path);
    }
    if (during) during(s);
  }
  std::vector<std::string> Runs() {
    std::lock_guard lock(mutex);
    return runs;
  }
  // Waits in a body until the job is asked to stop; true when it was.
  static bool AwaitStop(Session& s) {
    // The time limit makes a lost stop show up as a false result instead of a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!CancelRequested(s) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    return CancelRequested(s);
  }

  WatchedWindow watched;
  std::mutex mutex;
  std::vector<std::string> runs;
  // Read by the worker without a lock, like result and reportToWrite, so a test may change these
  // only before it starts a job or after jobs.Wait().
  std::function<void(Session&)> during;
  JobOutcome result;  // what the bodies hand back
  std::string reportToWrite;  // the report file an import says it wrote
  // Declared after the members its bodies use and before mainWindow, which refers to it.
  // Destruction runs in reverse, so mainWindow goes first, then jobs, and only then the data the
  // bodies touch. Keep this order.
  app::JobControl jobs{
      session(),
      app::JobBodies{[this](Session& s, const std::string& path) {
                       Body(s, "export", path);
                       return result;
                     },
                     [this](Session& s, const std::string& path) {
                       Body(s, "import", path);
                       // Works on a copy, so the report file goes only into this import's outcome
                       // and the shared result stays as the test set it.
                       JobOutcome outcome = result;
                       if (!reportToWrite.empty()) outcome.reportFile = reportToWrite;
                       return outcome;
                     }}};
  app::MainWindow mainWindow{session(), jobs};
};

TEST_F(JobFrameTest, BodyRunsLockedWithTheWholePath) {
  // 5 + 300 + 4 = 309 characters, longer than the classic Windows limit of 260, so a path cut to a
  // fixed buffer would fail the comparison with Runs() below.
  const std::string longPath = "/tmp/" + std::string(300, 'p') + ".zip";
  watched.SetControlText(ids::kPathField, longPath);
  std::vector<std::string> seen;
  // Samples the window from inside the body, the only time the lock can be observed; after Wait
  // the controls are enabled again. The vector needs no mutex because the test reads it only after
  // the jobs have ended.
  during = [&](Session&) {
    seen.push_back(std::string(watched.Enabled(ids::kExportButton) ? "unlocked" : "locked") + "," +
                   watched.ControlText(ids::kExitButton) + "," +
                   (watched.MenuBarEnabled(ids::kMenuOptions) ? "menu" : "grey"));
  };

  for (int command : {ids::kCmdExport, ids::kCmdImport}) {
    // Searching from here matters in the second round: the Import search would otherwise find the
    // calls the Export job left behind.
    const std::size_t from = watched.Calls().size();
    mainWindow.OnCommand(command);
    jobs.Wait();
    // Both searches use this one copy, since iterators can be compared with < only within the same
    // vector.
    const std::vector<std::string> calls = watched.Calls();
    const auto read = std::find(calls.begin() + from, calls.end(), "ControlText(1002)");
    const auto lock = std::find(calls.begin() + from, calls.end(), "EnableControl(1002,0)");
    ASSERT_NE(read, calls.end());
    ASSERT_NE(lock, calls.end());
    EXPECT_EQ(read < lock, command == ids::kCmdExport) << "Export reads first, Import locks first";
  }
  EXPECT_THAT(Runs(), ElementsAre("export:" + longPath, "import:" + longPath));
  EXPECT_THAT(seen, ElementsAre("locked,&Stop,grey", "locked,&Stop,grey"));
  EXPECT_TRUE(watched.Enabled(ids::kExportButton));
  EXPECT_TRUE(watched.MenuBarEnabled(ids::kMenuOptions));
}

// The window is told of a written report with the job's result, and its
// control opens the newest one; before any report it opens nothing.
TEST_F(JobFrameTest, ReportOfAnImportIsShownAndOpenedOnRequest) {
  watched.SetControlText(ids::kPathField, "/tmp/cache.zip");
  // No report exists yet, so this must add no OpenUrl action; the import that follows names no
  // report either and must leave the window's report empty.
  mainWindow.OnCommand(ids::kCmdOpenReport);
  mainWindow.OnCommand(ids::kCmdImport);
  jobs.Wait();
  EXPECT_EQ(watched.report, "");
  const std::vector<std::string> before = system().Actions();  // the priority set at start-up
  for (const std::string& action : before) EXPECT_FALSE(action.starts_with("OpenUrl")) << action;

  reportToWrite = "/home/u/reports/site report.htm";
  mainWindow.OnCommand(ids::kCmdImport);
  jobs.Wait();
  EXPECT_EQ(watched.report, reportToWrite + ",Open report");
  EXPECT_TRUE(watched.result.ends_with("  Report: " + reportToWrite)) << watched.result;
  mainWindow.OnCommand(ids::kCmdOpenReport);
  std::vector<std::string> opened = before;
  // The path becomes a file URL in which the space is written as %20, and exactly one action is
  // added to those from before.
  opened.push_back("OpenUrl(file:///home/u/reports/site%20report.htm)");
  EXPECT_EQ(system().Actions(), opened);
}

TEST_F(JobFrameTest, StopEndsTheJobEarlyAndIsNotCarriedOver) {
  mainWindow.OnCommand(ids::kCmdShutDown);
  std::promise<void> entered;
  std::atomic<bool> sawStop{false};
  during = [&](Session& s) {
    // Tells the test that the body has been entered. A promise can be set only once, so this
    // lambda must be replaced before another job runs.
    entered.set_value();
    sawStop = AwaitStop(s);
  };
  mainWindow.OnCommand(ids::kCmdExport);
  // Without this wait the Exit command might come before the body runs, and the test would no
  // longer show a stop reaching a running body.
  entered.get_future().wait();
  mainWindow.OnCommand(ids::kCmdExit);  // only a stop while the job runs
  jobs.Wait();

  EXPECT_TRUE(sawStop);
  EXPECT_EQ(system().PowerOffs(), 1) << "a stopped job has run";
  EXPECT_FALSE(watched.Destroyed());
  EXPECT_FALSE(session().registry->LoadText(app::kSettingsKey, "LastFileName")) << "nothing stored";
  EXPECT_EQ(watched.ControlText(ids::kExitButton), "E&xit");

  // The next job starts without a pending stop and shuts down when done.
  std::atomic<bool> stopSeenByNext{true};
  // The flag starts as true, so the check below also fails if this body is never run.
  during = [&](Session& s) { stopSeenByNext = CancelRequested(s); };
  mainWindow.OnCommand(ids::kCmdImport);
  jobs.Wait();
  EXPECT_FALSE(stopSeenByNext);
  // One power-off from the stopped export and one from this import: the shutdown mark stays set
  // from job to job.
  EXPECT_EQ(system().PowerOffs(), 2);

  // Once the job has ended the same command closes and stores the settings.
  mainWindow.OnCommand(ids::kCmdExit);
  EXPECT_TRUE(watched.Destroyed());
  EXPECT_TRUE(session().registry->LoadText(app::kSettingsKey, "LastFileName"));
}

// The power-off follows only a job that ran, and only once its countdown ran
// out.
TEST_F(JobFrameTest, PowersOffOnlyAfterAJobThatRanAndACountdown) {
  struct Case {
    const char* what;
    const char* path;
    JobEnd end;
    // Handed to the job as part of the outcome. It decides about the countdown, not the way the
    // job ended: a Failed job with started true counts down, one with started false does not.
    bool started;
    bool countdownRunsOut;
    bool countsDown;
    bool powersOff;
  };
  // Each row runs as Export and as Import, 14 jobs in all. Four rows count down and three of them
  // power off, which makes 8 countdowns and 6 power-offs. In the empty path row the outcome claims
  // a start, but no body is called to deliver it.
  const Case cases[] = {
      {"completed", "/a.zip", JobEnd::Completed, true, true, true, true},
      {"stopped", "/a.zip", JobEnd::Stopped, true, true, true, true},
      {"failed during its run", "/a.zip", JobEnd::Failed, true, true, true, true},
      {"failed before it began", "/a.zip", JobEnd::Failed, false, true, false, false},
      {"No to the overwrite question", "/a.zip", JobEnd::Declined, false, true, false, false},
      {"empty path", "", JobEnd::Completed, true, true, false, false},
      {"countdown cancelled", "/a.zip", JobEnd::Completed, true, false, true, false},
  };
  mainWindow.OnCommand(ids::kCmdShutDown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int command : {ids::kCmdExport, ids::kCmdImport}) {
      // Starts from a fresh outcome so that nothing of the previous case is carried into this one.
      result = JobOutcome{};
      result.end = c.end;
      result.started = c.started;
      watched.SetCountdownRunsOut(c.countdownRunsOut);
      watched.SetControlText(ids::kPathField, c.path);
      const int powerOffs = system().PowerOffs();
      const std::size_t countdowns = watched.Countdowns().size();
      mainWindow.OnCommand(command);
      jobs.Wait();
      // An assertion that ends the test, because back() below must not be called on an empty list.
      ASSERT_EQ(watched.Countdowns().size(), countdowns + (c.countsDown ? 1 : 0));
      if (c.countsDown) {
        EXPECT_EQ(watched.Countdowns().back(), "Shut down: The computer shuts down in 30 seconds.");
      }
      EXPECT_EQ(system().PowerOffs(), powerOffs + (c.powersOff ? 1 : 0));
    }
  }
}

TEST_F(MainWindowTest, TheWindowSaysWhileThePowerOffIsArmed) {
  ASSERT_TRUE(mainWindow.Initialise());
  EXPECT_EQ(window().PowerOffArmed(), "");
  mainWindow.OnCommand(ids::kCmdShutDown);
  EXPECT_EQ(window().PowerOffArmed(), "Shuts down when done");
  // Switching the language while idle must rewrite the notice that is already showing, without
  // touching the shutdown mark.
  mainWindow.OnCommand(10001);  // German
  EXPECT_EQ(window().PowerOffArmed(), "Fährt nach Abschluss herunter");
  mainWindow.OnCommand(ids::kCmdShutDown);
  EXPECT_EQ(window().PowerOffArmed(), "");
}

// While a job runs the close box asks; No leaves the job running, Yes stops
// it and closes the window at once, with the settings stored.
TEST_F(JobFrameTest, CloseBoxDuringAJobAsksThenStopsAndQuits) {
  std::promise<void> entered;
  std::atomic<bool> sawStop{false};
  during = [&](Session& s) {
    entered.set_value();
    sawStop = AwaitStop(s);
  };
  mainWindow.OnCommand(ids::kCmdExport);
  entered.get_future().wait();

  // The answer has to be queued before the close box is pressed, because the question is asked and
  // answered within that call.
  watched.QueueAnswer(platform::MessageAnswer::No);
  mainWindow.OnCloseBox();
  ASSERT_EQ(watched.Messages().size(), 1u);
  EXPECT_EQ(watched.Messages()[0].text, "A job is running. Stop it and quit?");
  EXPECT_EQ(watched.Messages()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_FALSE(watched.Destroyed());
  // After No the job must go on undisturbed, so no stop may be pending; the body is still waiting
  // for one.
  EXPECT_FALSE(CancelRequested(session()));

  watched.QueueAnswer(platform::MessageAnswer::Yes);
  mainWindow.OnCloseBox();
  EXPECT_TRUE(watched.Destroyed());
  EXPECT_TRUE(session().registry->LoadText(app::kSettingsKey, "LastFileName"));
  // The worker writes sawStop and uses locals of this test by reference, so it must have finished
  // before the flag is read and the test returns.
  jobs.Wait();
  EXPECT_TRUE(sawStop);
}

TEST_F(JobFrameTest, CloseBoxWhileIdleClosesWithoutAsking) {
  mainWindow.OnCloseBox();
  EXPECT_TRUE(watched.Messages().empty());
  EXPECT_TRUE(watched.Destroyed());
}

TEST_F(AppTest, WhileTheGuardIsSetNoSystemIsAskedToPowerOff) {
  ScopedEnv guard(app::kNoPowerOffVariable, "1");
  EXPECT_TRUE(app::PowerOffBlocked());
  // Called directly, without a job or a countdown, so the count below cannot stay at 0 merely
  // because a countdown was cancelled.
  app::ShutDownWindows(session());
  EXPECT_EQ(system().PowerOffs(), 0);
}

TEST_F(JobFrameTest, StopDuringTheEndStepsBelongsToThatJobOnly) {
  mainWindow.OnCommand(ids::kCmdShutDown);
  // While the end steps set the button back to "Exit", the user presses it.
  std::promise<void> inEndSteps;
  std::promise<void> stopSent;
  std::atomic<bool> armed{true};
  watched.onControlText = [&](int id, const std::string& text) {
    // The exchange comes last in the condition, so the "&Stop" text set when the controls are
    // locked does not use it up. It lets only the first return to "E&xit" block; the second job
    // passes through, where setting the promise again would throw.
    if (id == ids::kExitButton && text == "E&xit" && armed.exchange(false)) {
      inEndSteps.set_value();
      stopSent.get_future().wait();
    }
  };
  mainWindow.OnCommand(ids::kCmdExport);
  inEndSteps.get_future().wait();
  // The worker is held inside the callback at this moment, so the job still counts as running and
  // the command is taken as a stop, not as a request to close. Setting stopSent afterwards lets
  // the end steps go on.
  mainWindow.OnCommand(ids::kCmdExit);
  stopSent.set_value();
  jobs.Wait();
  // The late stop does not call off this job's power-off.
  EXPECT_EQ(system().PowerOffs(), 1);
  EXPECT_FALSE(watched.Destroyed());

  std::atomic<bool> stopSeenByNext{true};
  during = [&](Session& s) { stopSeenByNext = CancelRequested(s); };
  mainWindow.OnCommand(ids::kCmdExport);
  jobs.Wait();
  EXPECT_FALSE(stopSeenByNext);
  EXPECT_EQ(system().PowerOffs(), 2);
}

TEST_F(JobFrameTest, SecondStartAndLanguageSwitchWhileRunningAreRefused) {
  std::promise<void> entered;
  std::promise<void> release;
  during = [&](Session&) {
    entered.set_value();
    release.get_future().wait();
  };
  mainWindow.OnCommand(ids::kCmdExport);
  entered.get_future().wait();
  mainWindow.OnCommand(ids::kCmdImport);
  mainWindow.OnCommand(ids::kCmdExport);
  // The commands above give no result, so the refusal is also checked on the return value of a
  // direct call.
  EXPECT_FALSE(jobs.Start(JobKind::Import));
  mainWindow.OnCommand(10001);
  EXPECT_EQ(session().languageFile, "english.lng");
  release.set_value();
  jobs.Wait();

  // Counted after the job has ended: refused starts are dropped, not queued to run later.
  EXPECT_EQ(Runs().size(), 1u);
  EXPECT_FALSE(jobs.Running());
}

TEST_F(JobFrameTest, FailingBodyStillEndsWithTheEndSteps) {
  mainWindow.OnCommand(ids::kCmdShutDown);
  // Thrown on the worker thread, where an exception that leaves the thread function would
  // terminate the program. The job frame has to catch it and show its text.
  during = [](Session&) { throw std::runtime_error("the disk went away"); };
  mainWindow.OnCommand(ids::kCmdImport);
  jobs.Wait();

  const std::vector<ShownMessage> messages = watched.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "the disk went away");
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_TRUE(messages[0].owned);
  EXPECT_TRUE(watched.Enabled(ids::kImportButton));
  EXPECT_FALSE(jobs.Running());
  // Nothing tells how far a body got that threw: the machine stays on.
  EXPECT_EQ(system().PowerOffs(), 0);
}

TEST_F(JobFrameTest, JobThatEndsAtOnceLeavesTheProgramAbleToClose) {
  watched.SetControlText(ids::kPathField, "");
  for (int i = 0; i < 30; ++i) {
    mainWindow.OnCommand(i % 2 ? ids::kCmdExport : ids::kCmdImport);
    // Polls Running() instead of calling Wait(), so that the Exit command follows directly on the
    // moment the job reports its end, the point where a close could still be mistaken for a stop.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (jobs.Running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_FALSE(jobs.Running());
    mainWindow.OnCommand(ids::kCmdExit);
    const auto calls = watched.Calls();
    // The recording window goes on working after Destroy(), so the count grows by one per round,
    // from 1 for i = 0 to 30 for i = 29. A close taken as a stop would leave it one short.
    ASSERT_EQ(std::count(calls.begin(), calls.end(), "Destroy()"), i + 1);
  }
  EXPECT_TRUE(Runs().empty());
}

struct ResultCase {
  JobKind kind;
  JobOutcome outcome;
  const char* text;
};

// The four counts share one type and are told apart only by position: written, restored, kept,
// skipped.
JobOutcome Ended(JobEnd end, uint32_t written, uint32_t restored, uint32_t kept, uint32_t skipped) {
  JobOutcome outcome;
  outcome.end = end;
  outcome.entriesWritten = written;
  outcome.entriesRestored = restored;
  outcome.entriesKept = kept;
  outcome.entriesSkipped = skipped;
  return outcome;
}

// What the status bar says once a job has ended, with the key texts and in
// German from the shipped language file.
TEST_F(AppTest, ResultTextSaysHowTheJobEnded) {
  // Appears only in the texts of stopped jobs. For the stopped import, 1 restored and 2 kept give
  // "3 of 5"; a completed job names just its own counts.
  session().jobTotal = 5;
  const ResultCase cases[] = {
      {JobKind::Export, Ended(JobEnd::Completed, 3, 0, 0, 0), "Exported 3 entries"},
      {JobKind::Export, Ended(JobEnd::Stopped, 2, 0, 0, 0), "Stopped after 2 of 5 entries"},
      {JobKind::Import, Ended(JobEnd::Completed, 0, 4, 1, 2),
       "Restored 4 entries, kept 1 as new or newer, skipped 2"},
      {JobKind::Import, Ended(JobEnd::Stopped, 0, 1, 2, 0), "Stopped after 3 of 5 entries"},
      {JobKind::Export, Ended(JobEnd::Declined, 0, 0, 0, 0), "The existing archive was kept"},
      {JobKind::Import, FailedOutcome("Cannot open ZIP file", "a.zip", 2), "Cannot open ZIP file"},
  };
  for (const ResultCase& c : cases) {
    EXPECT_EQ(JobResultText(session(), c.kind, c.outcome), c.text);
  }
  session().languageFolder = std::string(TAVROLUNDE_BINARY_DIR) + "/";
  session().languageFile = "german.lng";
  // The German checks reuse rows by index, the completed export at 0 and the completed import at
  // 2, so a row put in before them must move these indexes too.
  EXPECT_EQ(JobResultText(session(), JobKind::Export, cases[0].outcome), "3 Einträge exportiert");
  EXPECT_EQ(JobResultText(session(), JobKind::Import, cases[2].outcome),
            "4 Einträge wiederhergestellt, 1 gleich neue oder neuere behalten, 2 übersprungen");
}

TEST_F(AppTest, FailureDetailsNameTheFileAndTheReason) {
  const platform::ErrorCode missing = platform::ErrorFileNotFound();
  // The wording of the reason depends on the system, so it is fetched once without a file name and
  // then used as the expected ending.
  const std::string reason = FailureDetails("", missing);
  ASSERT_FALSE(reason.empty());
  // The cast is needed because isspace is undefined for negative char values, which non-ASCII
  // system messages can contain.
  EXPECT_FALSE(std::isspace(static_cast<unsigned char>(reason.back())));  // no line break left
  EXPECT_EQ(FailureDetails("/a/b.zip", missing), "/a/b.zip: " + reason);
  // Error code 0 stands for no reason, and the separator ": " then disappears along with it.
  EXPECT_EQ(FailureDetails("/a/b.zip", 0), "/a/b.zip");
  EXPECT_EQ(FailureDetails("", 0), "");
}

}  // namespace
}  // namespace tavrolunde::testing
