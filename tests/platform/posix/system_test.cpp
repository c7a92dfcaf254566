// The system port: low priority puts the jobs' threads at nice 19 and leaves
// the window's thread and I/O priority alone, and after an unprivileged user
// turns it off the next job runs normally; programs start without a shell, a
// cached page opens as a file URL; the power-off runs "systemctl poweroff"
// (here only ever a fake on a PATH that holds nothing else).
#include "platform/system.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using testing::ReadFileBytes;
using testing::ScopedEnv;
using testing::ScratchFolder;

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

pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }
int NiceOf(pid_t thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); }
int IoPriorityOf(pid_t thread) { return static_cast<int>(syscall(SYS_ioprio_get, 1, thread)); }

// What a job's thread sees: its own nice value, and that of a thread it starts.
std::pair<int, int> JobThreadNice(System& system) {
  std::pair<int, int> nice{-100, -100};
  std::thread([&] {
    system.EnterJob();
    nice.first = NiceOf(ThisThread());
    std::thread([&] { nice.second = NiceOf(ThisThread()); }).join();
  }).join();
  return nice;
}

// Checks in an unprivileged child; each failed step exits with its own code.
int LowPriorityRoundTrip() {
  const pid_t window = ThisThread();
  const int normal = NiceOf(window), io = IoPriorityOf(window);
  std::promise<pid_t> started;
  std::promise<void> release;
  std::thread running([&, done = release.get_future()]() mutable {
    started.set_value(ThisThread());
    done.wait();
  });
  const pid_t other = started.get_future().get();
  auto system = CreateSystem();
  system->SetLowPriority(true);
  int result = 0;
  if (NiceOf(other) != 19) result = 10;                      // a job running now
  if (!result && NiceOf(window) != normal) result = 11;      // the window stays responsive
  if (!result && JobThreadNice(*system) != std::pair{19, 19}) result = 12;
  if (!result && IoPriorityOf(other) != io) result = 13;     // I/O priority left alone
  system->SetLowPriority(false);
  if (!result && JobThreadNice(*system) != std::pair{normal, normal}) result = 14;
  if (!result && NiceOf(window) != normal) result = 15;
  release.set_value();
  running.join();
  return result;
}

TEST(SystemPriority, JobsRunAtNice19AndTheNextJobRunsNormalAgain) {
  EXPECT_EQ(InChild([] { return DropPrivileges() ? LowPriorityRoundTrip() : 2; }), 0);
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
