#include "dialog_answerer.h"

namespace tavrolunde::testing {

namespace {

DialogAnswerer* current = nullptr;

// The message's label: 0xFFFF on Windows, 100 in Wine's message box.
constexpr int kMessageTextIds[] = {0xFFFF, 100};

bool IsDialogClass(HWND window) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770";
}

}  // namespace

std::string WindowText(HWND window) {
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? WindowText(item) : std::string();
}

std::string DialogAnswerer::MessageText(HWND dialog) {
  for (int id : kMessageTextIds) {
    HWND label = GetDlgItem(dialog, id);
    if (label == nullptr) continue;
    char name[16] = "";
    GetClassNameA(label, name, sizeof name);
    if (std::string(name) == "Static") return WindowText(label);
  }
  return "";
}

DialogAnswerer::DialogAnswerer(HWND mainWindow) : mainWindow_(mainWindow) {
  current = this;
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

DialogAnswerer::~DialogAnswerer() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  current = nullptr;
}

LRESULT CALLBACK DialogAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam) {
  if (current != nullptr) {
    const auto window = reinterpret_cast<HWND>(wParam);
    // A handle can come back for a later dialog once this one is gone.
    if (code == HCBT_DESTROYWND) current->answered_.erase(window);
    if (code == HCBT_ACTIVATE) current->OnActivate(window);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogAnswerer::OnActivate(HWND window) {
  if (window == mainWindow_ || !IsDialogClass(window) || !answered_.insert(window).second) return;
  seen_.push_back({WindowText(window), MessageText(window)});
  int button = IDCANCEL;
  if (answers_.empty()) {
    ++unexpected_;
    // An error box over a dialog the test answered: cancel that one as well,
    // or it would wait for a user who never comes.
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner != nullptr && owner != mainWindow_ && answered_.count(owner) != 0) {
      PostMessageA(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  } else {
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    button = answer(window);
  }
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

}  // namespace tavrolunde::testing
