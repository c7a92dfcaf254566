// The console a Windows console run sits at. Ctrl-C arrives on a thread of
// its own through the console control handler: the first one only counts,
// the second erases the progress line and ends the process with status 130,
// as the Linux build does.
#include "platform/terminal.h"

#include <windows.h>

#include <atomic>

namespace tavrolunde::platform {

namespace {

std::atomic<int> interrupts{0};
std::atomic<bool> eraseLineOnExit{false};

constexpr UINT kInterruptedExitStatus = 130;

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (interrupts.fetch_add(1) == 0) return TRUE;
  if (eraseLineOnExit) {
    static constexpr char kEraseLine[] = "\r\033[K";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kEraseLine, sizeof kEraseLine - 1, &written, nullptr);
  }
  ::ExitProcess(kInterruptedExitStatus);
}

}  // namespace

void UseUtf8Console() {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
}

bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool ReadInputLine(std::string& line) {
  line.clear();
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    // Also a Ctrl-C that came just before the wait began: it was meant to stop.
    if (interrupts.load() != 0) return false;
    char c = 0;
    DWORD got = 0;
    if (!::ReadFile(input, &c, 1, &got, nullptr) || got == 0) {
      return interrupts.load() == 0 && !line.empty();
    }
    if (c == '\n') return interrupts.load() == 0;
    if (c != '\r') line += c;
  }
}

void CatchInterrupts() {
  eraseLineOnExit = StandardErrorIsTerminal();
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

int InterruptCount() { return interrupts.load(); }

}  // namespace tavrolunde::platform
