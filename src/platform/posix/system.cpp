// The operating system's services on Linux. Programs are started with
// posix_spawnp and an argument vector, never through a shell, so no URL or
// path can run anything. Low priority stands for the Windows idle class,
// which lowers the CPU priority without starving and leaves I/O alone: nice
// 19 for the threads that do the jobs' work, the window's thread untouched,
// I/O priority unchanged. Linux keeps nice values per thread and lets no
// unprivileged thread go back from 19, so each job runs on a thread that
// takes the setting when the job starts (EnterJob) and passes it to the
// threads it starts. Whether the power-off may run at all is decided above
// every platform, in the job frame.
#include "platform/system.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavrolunde::platform {

namespace {

constexpr int kLowestPriority = 19;

pid_t CurrentThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

std::vector<pid_t> ThreadsOfProcess() {
  std::vector<pid_t> threads;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return {};
  while (const dirent* item = readdir(dir)) {
    if (item->d_name[0] != '.') threads.push_back(static_cast<pid_t>(std::atoi(item->d_name)));
  }
  closedir(dir);
  return threads;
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

// "file://" and the absolute path with every byte outside the unreserved set
// and '/' percent-encoded. A relative path (a profile given as a relative
// folder) would make "file://folder/..." name a host, not a file.
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  if (failed) absolute = path;
  std::string url = "file://";
  for (const unsigned char c : absolute.lexically_normal().string()) {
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
  // The priority of the thread that makes the system: the normal one.
  LinuxSystem() : normalNice_(getpriority(PRIO_PROCESS, 0)) {}

  // Every thread but the caller's: a job's thread and what it started. Going
  // back up fails without the right to raise a priority; such a thread stays
  // low until its job ends, and the next job's thread starts normal.
  void SetLowPriority(bool low) override {
    low_ = low;
    const pid_t caller = CurrentThread();
    for (pid_t thread : ThreadsOfProcess()) {
      if (thread != caller) setpriority(PRIO_PROCESS, static_cast<id_t>(thread), Nice());
    }
  }

  void EnterJob() override { setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThread()), Nice()); }

  void OpenUrl(const std::string& url) override { Start({"xdg-open", url}); }

  // A Linux browser cannot fetch the page from this store, so the file is opened.
  void OpenCachedPage(const std::string&, const std::string& localFile) override {
    Start({"xdg-open", FileUrl(localFile)});
  }

  void PowerOff() override { Start({"systemctl", "poweroff"}); }

 private:
  int Nice() const { return low_ ? kLowestPriority : normalNice_; }

  const int normalNice_;
  std::atomic<bool> low_{false};
};

}  // namespace

std::unique_ptr<System> CreateSystem() { return std::make_unique<LinuxSystem>(); }

}  // namespace tavrolunde::platform
