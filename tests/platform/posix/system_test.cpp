// The system port: low priority reaches every thread and an unprivileged user
// can always turn it off again; programs start without a shell, a cached page
// opens as a file URL; the power-off runs "systemctl poweroff" (here only ever
// a fake on a PATH that holds nothing else).
#include "platform/system.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::ScratchFolder;

constexpr int kIoIdle = 3 << 13;
constexpr int kIoNormal = (2 << 13) | 4;

// Runs `body` in a child process and returns its exit code (-1 when it died).
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool DropPrivileges() {
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// 0 when every thread of the process has this policy and I/O priority, else
// the number of threads that differ.
int ThreadsDiffering(int policy, int ioPriority) {
  int differing = 0;
  for (const auto& item : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t thread = std::stoi(item.path().filename().string());
    if (sched_getscheduler(thread) != policy || syscall(SYS_ioprio_get, 1, thread) != ioPriority) {
      ++differing;
    }
  }
  return differing;
}

// Checks in the child; each failed step exits with its own code.
int LowPriorityRoundTrip(int expectedLowPolicy) {
  std::promise<void> release;
  std::thread worker([done = release.get_future()]() mutable { done.wait(); });
  auto system = CreateSystem();
  system->SetLowPriority(true);
  int result = 0;
  if (ThreadsDiffering(expectedLowPolicy, kIoIdle) != 0) result = 10;
  // A thread started later (the job's worker) inherits the low priority.
  int laterPolicy = -1;
  std::thread([&] { laterPolicy = sched_getscheduler(0); }).join();
  if (!result && laterPolicy != expectedLowPolicy) result = 11;
  system->SetLowPriority(false);
  if (!result && ThreadsDiffering(SCHED_OTHER, kIoNormal) != 0) result = 12;
  system->SetLowPriority(true);
  system->SetLowPriority(false);
  if (!result && ThreadsDiffering(SCHED_OTHER, kIoNormal) != 0) result = 13;
  release.set_value();
  worker.join();
  return result;
}

TEST(SystemPriority, UnprivilegedUserCanTurnLowPriorityOffAgain) {
  const int result = InChild([] {
    if (!DropPrivileges()) return 2;
    // Without the right to return to nice 0, batch scheduling stands in for idle.
    rlimit limit{};
    getrlimit(RLIMIT_NICE, &limit);
    const bool mayLeaveIdle = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 20;
    return LowPriorityRoundTrip(mayLeaveIdle ? SCHED_IDLE : SCHED_BATCH);
  });
  EXPECT_EQ(result, 0);
}

TEST(SystemPriority, PrivilegedProcessUsesIdleScheduling) {
  if (geteuid() != 0) GTEST_SKIP() << "needs CAP_SYS_NICE";
  EXPECT_EQ(InChild([] { return LowPriorityRoundTrip(SCHED_IDLE); }), 0);
}

// Fake programs on a PATH that holds nothing else, recording their arguments.
class SystemPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(bin_.Path() + "/bin");
    for (const char* name : {"xdg-open", "systemctl"}) {
      const std::string path = bin_ / ("bin/" + std::string(name));
      testing::WriteFileBytes(
          path,
          "#!/bin/sh\n"
          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_LOG.tmp.$$\"\n"
          "/bin/mv \"$FAKE_LOG.tmp.$$\" \"$FAKE_LOG.${0##*/}\"\n");
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }

  // The arguments the named program got, waiting for it at most `wait`.
  std::string ArgumentsOf(const std::string& program, std::chrono::milliseconds wait) {
    const std::string log = bin_ / ("log." + program);
    for (auto end = std::chrono::steady_clock::now() + wait;
         std::chrono::steady_clock::now() < end;) {
      if (std::filesystem::exists(log)) return ReadFileBytes(log);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "(not run)";
  }

  ScratchFolder bin_;
  ScopedEnv path_{"PATH", bin_.Path() + "/bin"};
  ScopedEnv log_{"FAKE_LOG", bin_.Path() + "/log"};
  std::unique_ptr<System> system_ = CreateSystem();
};

TEST_F(SystemPrograms, OpenUrlPassesTheUrlAsOneArgumentWithoutAShell) {
  const std::string url = "http://h/a b;touch pwned&$(id)`id`'\"";
  system_->OpenUrl(url);
  EXPECT_EQ(ArgumentsOf("xdg-open", std::chrono::seconds(5)), url + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SystemPrograms, CachedPageOpensAsAPercentEncodedFileUrl) {
  system_->OpenCachedPage("http://tavrolunde/report", "/tmp/store/AB12CD34/Site report[1].html");
  EXPECT_EQ(ArgumentsOf("xdg-open", std::chrono::seconds(5)),
            "file:///tmp/store/AB12CD34/Site%20report%5B1%5D.html\n");
}

TEST_F(SystemPrograms, PowerOffAsksSystemctl) {
  system_->PowerOff();
  EXPECT_EQ(ArgumentsOf("systemctl", std::chrono::seconds(5)), "poweroff\n");
}

TEST_F(SystemPrograms, MissingProgramIsSilent) {
  ScopedEnv empty("PATH", bin_.Path() + "/nowhere");
  system_->OpenUrl("http://h/");
  system_->OpenCachedPage("http://h/", "/tmp/x.html");
}

}  // namespace
}  // namespace tavrolunde::platform
