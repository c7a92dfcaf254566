// Output goes to files rather than pipes, so a chatty child can never block on
// a full pipe while the test waits for it; only the pty needs draining, and
// every wait drains it.
#include "cli/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "support/test_profile.h"

// Starts a child process with chosen arguments, environment and standard streams, then collects
// how it ended and what it wrote. The RunningProgram constructor makes a temporary folder for the
// stream files and spawns the child. Wait polls for the end, reaps the child and reads those
// files, and the destructor kills a child not yet reaped and deletes the folder. The shared state
// is pid_, positive only while there is a child to signal or reap, and terminalOutput_, which
// grows with each drain of the pty. RunToEnd and RunPython wrap the whole cycle in one call.
extern char** environ;

namespace tavrolunde::testing {

namespace fs = std::filesystem;

namespace {

// Builds the child's environment in layers, later ones winning: inherited values, fixed test
// values, then the setup's own. An empty optional marks a variable as removed, and the last loop
// leaves it out.
std::vector<std::string> Environment(const ProgramSetup& setup) {
  std::map<std::string, std::optional<std::string>> values;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    const std::size_t equals = text.find('=');
    // Splits at the first '=' only, so "A=b=c" gives the name A and the value "b=c".
    if (equals != std::string::npos) values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // English texts whatever the machine's locale, and never the user's profile.
  values["LC_ALL"] = "C";
  values["LANG"] = "C";
  values["LANGUAGE"] = std::nullopt;
  values["TAVROLUNDE_PROFILE"] = std::nullopt;
  values["TAVROLUNDE_NO_POWEROFF"] = "1";
  // Must come after the fixed values, so that a test can undo them, as the shut-down test does by
  // removing TAVROLUNDE_NO_POWEROFF.
  for (const auto& [name, value] : setup.environment) values[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : values) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

// Returns the leader side and hands back the follower through the reference; the caller has to
// close both.
int OpenTerminal(int columns, int& follower) {
  const int leader = posix_openpt(O_RDWR | O_NOCTTY);
  if (leader < 0 || grantpt(leader) != 0 || unlockpt(leader) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process itself.
  follower = open(ptsname(leader), O_RDWR | O_NOCTTY);
  if (follower < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(follower, TIOCSWINSZ, &size);
  // DrainTerminal reads until nothing is left; on a blocking descriptor its last read would hang.
  fcntl(leader, F_SETFL, O_NONBLOCK);
  return leader;
}

}  // namespace

RunningProgram::RunningProgram(const ProgramSetup& setup) {
  std::string pattern = (fs::temp_directory_path() / "tavrolunde-cli-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside the string itself, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  WriteFileBytes(folder_ + "/in", setup.input);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int follower = -1;
  if (setup.onTerminal) {
    terminal_ = OpenTerminal(setup.terminalColumns, follower);
    // Only input and errors go to the pty. Standard output still goes to a file, so the two texts
    // never mix.
    posix_spawn_file_actions_adddup2(&actions, follower, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, follower, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, (folder_ + "/in").c_str(), O_RDONLY,
                                     0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder_ + "/err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (folder_ + "/out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> arguments{setup.executable};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  // argv and envp point into these strings, so both string vectors must be complete before the
  // pointers are taken and must outlive the spawn call.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = Environment(setup);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, setup.executable.c_str(), &actions, nullptr, argv.data(),
                                   envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. With this one closed, the pty hangs up when the last process
  // using it ends.
  if (follower >= 0) close(follower);
  if (spawned != 0) throw std::runtime_error("cannot start " + setup.executable);
  pid_ = pid;
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    // SIGKILL cannot be caught, so the blocking waitpid that follows gets its child, and no zombie
    // is left.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void RunningProgram::Interrupt() {
  // The check matters after Wait has set pid_ to -1: kill(-1, SIGINT) would signal every process
  // the user may signal.
  if (pid_ > 0) kill(pid_, SIGINT);
}

namespace {

// Whether SIGINT is pending for the process or any of its threads (Linux).
bool InterruptPending(int pid) {
  constexpr unsigned long long kSigIntBit = 1ull << (SIGINT - 1);
  std::vector<std::string> files{"/proc/" + std::to_string(pid) + "/status"};
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    files.push_back(task.path().string() + "/status");
  }
  for (const std::string& file : files) {
    const std::string status = ReadFileBytes(file);
    for (const char* field : {"SigPnd:", "ShdPnd:"}) {
      const std::size_t at = status.find(field);
      if (at == std::string::npos) continue;
      // The field is a hexadecimal mask in which bit n-1 stands for signal n. SIGINT is 2, so a
      // mask of 0000000000000002 means it is pending. stoull skips the tab before the digits and
      // stops at the line end.
      if (std::stoull(status.substr(at + std::string_view(field).size()), nullptr, 16) & kSigIntBit) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Taken means no longer pending, not that the handler has finished. After 10 seconds it returns
// without reporting a failure.
void RunningProgram::InterruptAndWaitUntilTaken() {
  Interrupt();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (InterruptPending(pid_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void RunningProgram::Type(const std::string& text) {
  [[maybe_unused]] const ssize_t written = write(terminal_, text.data(), text.size());
}

// Without a terminal this only sleeps, which gives the loop in Wait the same pace in both modes.
void RunningProgram::DrainTerminal(int timeoutMilliseconds) {
  if (terminal_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
    return;
  }
  pollfd ready{terminal_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMilliseconds) <= 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal_, buffer, sizeof buffer);
    // Ends on -1 both when the pty is empty for now and when the child's side is closed.
    if (got <= 0) return;
    terminalOutput_.append(buffer, static_cast<std::size_t>(got));
  }
}

// Searches everything since the start, so a text that appeared earlier matches at once. With
// nothing expected it drains for one round of at most 20 ms. On timeout it returns what there is,
// and the caller must check it.
std::string RunningProgram::TerminalOutput(const std::string& expected, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  do {
    DrainTerminal(20);
  } while (!expected.empty() && terminalOutput_.find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline);
  return terminalOutput_;
}

// Call it once per program, since it gives up the pid.
ProgramResult RunningProgram::Wait(double seconds) {
  ProgramResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "tavrolunde did not end within " << seconds << " s";
      kill(pid_, SIGKILL);
      // Fills status from the killed child, so the result has signal 9 and exitCode stays -1.
      waitpid(pid_, &status, 0);
      break;
    }
    DrainTerminal(20);
  }
  // Once reaped, the number may go to another process, so the destructor and Interrupt must not
  // use it again.
  pid_ = -1;
  // Picks up what the child wrote between the last round and its end; it has to run before err is
  // filled below.
  DrainTerminal(0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFileBytes(folder_ + "/out");
  result.err = terminal_ >= 0 ? terminalOutput_ : ReadFileBytes(folder_ + "/err");
  return result;
}

ProgramResult RunToEnd(const ProgramSetup& setup, double seconds) {
  RunningProgram program(setup);
  return program.Wait(seconds);
}

}  // namespace tavrolunde::testing

namespace tavrolunde::testing {

ProgramResult RunPython(const std::string& script, const std::vector<std::string>& arguments,
                        double seconds) {
  ProgramSetup setup;
  setup.executable = "python3";
  // After -c and the script, the first extra argument is sys.argv[1] in Python.
  setup.arguments = {"-c", script};
  setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  return RunToEnd(setup, seconds);
}

}  // namespace tavrolunde::testing
