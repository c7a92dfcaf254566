// The concurrency guarantees of job control, raced many times: a second start
// command that arrives before the worker has locked the controls starts
// nothing, a stop belongs to the job that runs when it is made (never lost,
// never carried over to the next job), and no join ever waits on a worker
// that waits on the user interface thread (a deadlock would hang the test).
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "feedback/job_feedback.h"
#include "session/control_ids.h"
#include "ui_thread_window.h"

namespace tavrolunde::testing {
namespace {

using namespace std::chrono_literals;

// Records which job was running when the machine would have been powered off.
class JobWatchingSystem : public FakeSystem {
 public:
  explicit JobWatchingSystem(const Session& session) : session_(session) {}
  void PowerOff() override {
    {
      std::lock_guard lock(mutex_);
      ++powerOffsByJob_[session_.job.RunningJob()];
    }
    FakeSystem::PowerOff();
  }
  int PowerOffsOf(uint64_t job) {
    std::lock_guard lock(mutex_);
    return powerOffsByJob_[job];
  }

 private:
  const Session& session_;
  std::mutex mutex_;
  std::map<uint64_t, int> powerOffsByJob_;
};

struct BodyRun {
  uint64_t job = 0;
  bool sawStop = false;
};

// A body that reports a few steps through the window, testing for a stop
// before each and once more at its end, like the real bodies' loops.
class RacingBodies {
 public:
  app::JobBodies Bodies() {
    auto body = [this](Session& s, const std::string&) {
      Run(s);
      return JobOutcome{};
    };
    return {body, body};
  }
  void Prepare(int steps) {
    steps_ = steps;
    left_ = false;
  }
  bool Left() const { return left_; }
  bool Overlapped() const { return overlapped_; }
  std::vector<BodyRun> RunsOf(uint64_t job) {
    std::lock_guard lock(mutex_);
    std::vector<BodyRun> found;
    for (const BodyRun& run : runs_) {
      if (run.job == job) found.push_back(run);
    }
    return found;
  }

 private:
  void Run(Session& s) {
    if (active_.fetch_add(1) != 0) overlapped_ = true;
    BodyRun run{s.job.RunningJob(), false};
    for (int i = 0; i < steps_ && !run.sawStop; ++i) {
      run.sawStop = CancelRequested(s);
      if (!run.sawStop) SetStatusText(s, "step " + std::to_string(i));
    }
    run.sawStop = run.sawStop || CancelRequested(s);
    {
      std::lock_guard lock(mutex_);
      runs_.push_back(run);
    }
    active_.fetch_sub(1);
    left_ = true;
  }

  std::atomic<int> steps_{0};
  std::atomic<bool> left_{false};
  std::atomic<int> active_{0};
  std::atomic<bool> overlapped_{false};
  std::mutex mutex_;
  std::vector<BodyRun> runs_;
};

class JobRaceTest : public AppTest {
 protected:
  JobRaceTest() {
    session().system = &watchingSystem;
    session().window = &uiWindow;
  }

  JobWatchingSystem watchingSystem{session()};
  UiThreadWindow uiWindow{window()};
  RacingBodies bodies;
  app::JobControl jobs{session(), bodies.Bodies()};
  app::MainWindow mainWindow{session(), jobs};
};

// Every window call of a worker waits for the user interface thread, so the
// test decides at which call of the job the stop or the extra start arrives.
TEST_F(JobRaceTest, StartsAndStopsAgainstEveryStepOfAJob) {
  ASSERT_TRUE(mainWindow.Initialise());
  mainWindow.OnCommand(ids::kCmdShutDown);
  std::mt19937 random(20261213);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };

  for (int iteration = 0; iteration < 1000; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const bool exportJob = chance(50);
    const bool emptyPath = chance(25);
    const int stopAt = chance(75) ? static_cast<int>(random() % 36) : -1;
    const int extraStartAt = static_cast<int>(random() % 36);
    window().SetControlText(ids::kPathField, emptyPath ? "" : "/nonexistent/archive.zip");
    bodies.Prepare(static_cast<int>(random() % 5));

    mainWindow.OnCommand(exportJob ? ids::kCmdExport : ids::kCmdImport);
    const uint64_t job = session().job.RunningJob();
    ASSERT_NE(job, 0u);
    // The worker cannot have locked the controls yet: it waits for this thread.
    mainWindow.OnCommand(ids::kCmdImport);
    mainWindow.OnCommand(ids::kCmdExport);
    ASSERT_FALSE(jobs.Start(JobKind::Export));
    ASSERT_EQ(session().job.RunningJob(), job);

    bool stopSent = false;
    bool stopBeforeBodyEnd = false;
    uint64_t stopTarget = 0;
    for (int step = 0; jobs.Running(); ++step) {
      if (step == stopAt) {
        const bool held = !uiWindow.Waiting().empty();
        stopBeforeBodyEnd = held && !bodies.Left();
        stopTarget = session().job.RunningJob();
        stopSent = true;
        mainWindow.OnCommand(ids::kCmdExit);
      }
      if (step == extraStartAt && !uiWindow.Waiting().empty()) {
        ASSERT_FALSE(jobs.Start(JobKind::Import));
      }
      uiWindow.PumpOne(1ms);
    }
    ASSERT_TRUE(uiWindow.Waiting().empty());

    const std::vector<BodyRun> runs = bodies.RunsOf(job);
    ASSERT_EQ(runs.size(), emptyPath ? 0u : 1u);
    const bool stoppedThisJob = stopSent && stopTarget == job;
    // Counted against the job running at the power-off: the countdown comes
    // before the job ends, so no other job can have started under it.
    EXPECT_EQ(watchingSystem.PowerOffsOf(job), emptyPath ? 0 : 1)
        << "a job that ran powers off, stopped or not; one that never started does not";
    for (const BodyRun& run : runs) {
      if (run.sawStop) {
        EXPECT_TRUE(stoppedThisJob) << "a stop reached a job it was not made for";
      }
      if (stopBeforeBodyEnd) {
        EXPECT_TRUE(run.sawStop) << "a stop was lost";
      }
    }
  }
  EXPECT_FALSE(bodies.Overlapped());
}

// Worker and user interface thread run freely against each other: starts and
// stops land at arbitrary moments of a job, including its start and end.
TEST_F(AppTest, FreeRunningStartsAndStopsNeverOverlapJobsOrLeakStops) {
  JobWatchingSystem watchingSystem(session());
  session().system = &watchingSystem;
  RacingBodies bodies;
  app::JobControl jobs(session(), bodies.Bodies());
  app::MainWindow mainWindow(session(), jobs);
  ASSERT_TRUE(mainWindow.Initialise());
  mainWindow.OnCommand(ids::kCmdShutDown);
  window().SetControlText(ids::kPathField, "/nonexistent/archive.zip");
  std::mt19937 random(1213);

  std::map<uint64_t, bool> stopsMadeFor;
  std::vector<uint64_t> started;
  for (int iteration = 0; iteration < 1000; ++iteration) {
    bodies.Prepare(static_cast<int>(random() % 3));
    if (!jobs.Start(random() % 2 ? JobKind::Export : JobKind::Import)) continue;
    const uint64_t job = session().job.RunningJob();
    if (job != 0) started.push_back(job);
    for (int spins = static_cast<int>(random() % 200); spins > 0; --spins) {
      std::this_thread::yield();
    }
    switch (random() % 3) {
      case 0: {
        const uint64_t target = session().job.RunningJob();
        if (target != 0) stopsMadeFor[target] = true;
        jobs.RequestStop();
        break;
      }
      case 1:
        jobs.Start(JobKind::Import);  // refused, or a new job when the first ended
        if (const uint64_t next = session().job.RunningJob(); next != 0 && next != job) {
          started.push_back(next);
        }
        break;
      default: break;
    }
    jobs.Wait();
  }
  jobs.Wait();

  EXPECT_FALSE(bodies.Overlapped());
  for (uint64_t job : started) {
    for (const BodyRun& run : bodies.RunsOf(job)) {
      if (run.sawStop) {
        EXPECT_TRUE(stopsMadeFor[job]) << "job " << job;
      }
    }
    EXPECT_EQ(watchingSystem.PowerOffsOf(job), static_cast<int>(bodies.RunsOf(job).size()))
        << "job " << job;
  }
}

}  // namespace
}  // namespace tavrolunde::testing
