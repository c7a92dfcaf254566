// The operating system's services on Linux. Programs are started with
// posix_spawnp and an argument vector, never through a shell, so no URL or
// path can run anything. Low priority is the idle I/O class plus SCHED_IDLE
// for every thread; but the kernel lets a thread leave SCHED_IDLE only with
// CAP_SYS_NICE or an RLIMIT_NICE that allows nice 0 (the default limit does
// not), so without them SCHED_BATCH stands in, and the user can always turn
// low priority off again. Whether the power-off may run at all is decided
// above every platform, in the job frame.
#include "platform/system.h"

#include <dirent.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrolunde::platform {

namespace {

// From the kernel's ioprio interface (no C library wrapper exists).
constexpr int kIoprioWhoProcess = 1;  // a single thread, given by its id
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioNormalLevel = 4;
constexpr int kCapSysNice = 23;

bool HasCapSysNice() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("CapEff:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> kCapSysNice) & 1;
  }
  return false;
}

// Whether a thread of this process may go back from SCHED_IDLE to SCHED_OTHER:
// the kernel asks for the right to set its nice value anew.
bool MayLeaveIdleScheduling() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  rlimit limit{};
  if (errno == 0 && getrlimit(RLIMIT_NICE, &limit) == 0 &&
      (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= static_cast<rlim_t>(20 - nice))) {
    return true;
  }
  return HasCapSysNice();
}

std::vector<pid_t> ThreadsOfProcess() {
  std::vector<pid_t> threads;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return {static_cast<pid_t>(syscall(SYS_gettid))};
  while (const dirent* item = readdir(dir)) {
    if (item->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::atoi(item->d_name)));
  }
  closedir(dir);
  return threads;
}

void SetThreadPriority(pid_t thread, int policy, bool low) {
  const sched_param parameters{};
  sched_setscheduler(thread, policy, &parameters);
  const int ioPriority = low ? kIoprioClassIdle << kIoprioClassShift
                             : (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioNormalLevel;
  syscall(SYS_ioprio_set, kIoprioWhoProcess, thread, ioPriority);
}

// Starts the program found on PATH with these arguments and reaps it in the
// background; failures are silent.
void Start(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return;
  std::thread([child] {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// "file://" and the path with every byte outside the unreserved set and '/'
// percent-encoded.
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0x0F];
    }
  }
  return url;
}

class LinuxSystem : public System {
 public:
  void SetLowPriority(bool low) override {
    const int policy = !low ? SCHED_OTHER : MayLeaveIdleScheduling() ? SCHED_IDLE : SCHED_BATCH;
    for (pid_t thread : ThreadsOfProcess()) SetThreadPriority(thread, policy, low);
  }

  void OpenUrl(const std::string& url) override { Start({"xdg-open", url}); }

  // A Linux browser cannot fetch the page from this store, so the file is opened.
  void OpenCachedPage(const std::string&, const std::string& localFile) override {
    Start({"xdg-open", FileUrl(localFile)});
  }

  void PowerOff() override { Start({"systemctl", "poweroff"}); }
};

}  // namespace

std::unique_ptr<System> CreateSystem() { return std::make_unique<LinuxSystem>(); }

}  // namespace tavrolunde::platform
