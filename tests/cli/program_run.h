// Runs the built tavrolunde binary as a user would: arguments, environment,
// standard input, and either plain files or a pseudo-terminal for standard
// input and standard error. Linux-only test harness code (posix_spawn, ptys).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrolunde::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the process was ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

struct ProgramSetup {
  std::string executable = TAVROLUNDE_EXECUTABLE;  // looked up in PATH without a slash
  std::vector<std::string> arguments;
  // Set (or, with std::nullopt, removed) on top of this process's environment.
  // Every run gets LC_ALL=C and no TAVROLUNDE_PROFILE unless it says otherwise.
  std::map<std::string, std::optional<std::string>> environment;
  std::string input;  // standard input when not on a terminal
  bool onTerminal = false;  // standard input and standard error on a pty
  int terminalColumns = 80;
};

class RunningProgram {
 public:
  explicit RunningProgram(const ProgramSetup& setup);
  ~RunningProgram();  // kills a process still running
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int Pid() const { return pid_; }
  void Interrupt();  // SIGINT, as Ctrl-C sends it
  // Interrupt, then wait until the process has taken the signal: a second
  // SIGINT sent while the first is still pending would merge with it.
  void InterruptAndWaitUntilTaken();
  // Types on the terminal (onTerminal only).
  void Type(const std::string& text);
  // Terminal output so far (onTerminal only); waits up to `seconds` for
  // `expected` to appear when it is given.
  std::string TerminalOutput(const std::string& expected = "", double seconds = 10);
  // Waits for the end (at most `seconds`, then kills it and fails the test).
  ProgramResult Wait(double seconds = 120);

 private:
  void DrainTerminal(int timeoutMilliseconds);

  int pid_ = -1;
  int terminal_ = -1;  // pty master
  std::string folder_;
  std::string terminalOutput_;
};

// Runs to the end.
ProgramResult RunToEnd(const ProgramSetup& setup, double seconds = 120);

// Runs a Python 3 script with arguments; an independent reader of archives.
ProgramResult RunPython(const std::string& script, const std::vector<std::string>& arguments,
                        double seconds = 120);

}  // namespace tavrolunde::testing
