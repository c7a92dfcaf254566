// Terminal queries and Ctrl-C on POSIX. The handler counts with a lock-free
// atomic and, on the second interrupt, uses only write() and _exit(), the calls
// a signal handler may make.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tavrolunde::platform {

namespace {

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);
volatile sig_atomic_t eraseLineOnExit = 0;

constexpr int kInterruptedExitStatus = 130;  // 128 + SIGINT, as shells report it

void OnInterrupt(int) {
  if (interrupts.fetch_add(1) == 0) return;
  if (eraseLineOnExit) {
    static constexpr char kEraseLine[] = "\r\033[K";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, kEraseLine, sizeof kEraseLine - 1);
  }
  _exit(kInterruptedExitStatus);
}

}  // namespace

void UseUtf8Console() {}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool ReadInputLine(std::string& line) {
  line.clear();
  constexpr int kPollMilliseconds = 100;
  for (;;) {
    // Also a Ctrl-C that came just before the wait began: it was meant to stop.
    if (interrupts.load() != 0) return false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return !line.empty();
    if (c == '\n') return true;
    line += c;
  }
}

void CatchInterrupts() {
  eraseLineOnExit = StandardErrorIsTerminal() ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Restarted, so that no file or process call of a job sees EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

int InterruptCount() { return interrupts.load(); }

}  // namespace tavrolunde::platform
