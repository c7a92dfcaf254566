// A message box has no timer of its own, so a thread timer does the counting:
// its WM_TIMER reaches the box's modal loop, which calls the timer procedure.
// The procedure finds the box among the thread's windows by its caption and
// rewrites its text (the static control 0xFFFF every message box has).
#include "ui/win32/power_off_countdown.h"

namespace tavrolunde::ui {

namespace {

constexpr int kMessageTextId = 0xFFFF;

struct Countdown {
  std::string caption;
  const std::function<std::string(int)>* text = nullptr;
  int secondsLeft = 0;
};

// One box at a time on the one user interface thread.
Countdown* running = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (running->caption != caption || GetDlgItem(window, kMessageTextId) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (running == nullptr) return;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) return;
  if (--running->secondsLeft > 0) {
    SetDlgItemTextA(box, kMessageTextId, (*running->text)(running->secondsLeft).c_str());
  } else {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
}

}  // namespace

bool RunPowerOffCountdown(HWND owner, const std::string& caption,
                          const std::function<std::string(int)>& text, int seconds) {
  if (seconds <= 0) return true;
  Countdown countdown{caption, &text, seconds};
  running = &countdown;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1000, Tick);
  const int answer = MessageBoxA(owner, text(seconds).c_str(), caption.c_str(),
                                 MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING);
  KillTimer(nullptr, timer);
  running = nullptr;
  return answer == IDOK;
}

}  // namespace tavrolunde::ui
