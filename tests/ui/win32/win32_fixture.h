// The Win32 window over a temporary profile and the English and German
// language fixtures, driven by the program's own logic as the program runs
// it. The test's thread is the user interface thread: it pumps the window's
// messages while a job's worker waits for it, and its dialogs are answered by
// a DialogAnswerer.
#pragma once

#include "ui/win32/windows_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/job_control.h"
#include "app/main_window.h"
#include "lang/language_fixture.h"
#include "support/test_profile.h"
#include "ui/win32/win32_window.h"
#include "dialog_answerer.h"

namespace tavrolunde::testing {

class Win32WindowTest : public ::testing::Test {
 protected:
  Win32WindowTest()
      : window(GetModuleHandleA(nullptr)), jobs(session()), logic(session(), jobs),
        answerer(Main()) {
    languages.WriteEnglish();
    languages.WriteGerman();
    session().languageFolder = languages.Path();
    session().window = &window;
    window.SetCommands({[this](int command) { logic.OnCommand(command); },
                        [this](int command) { logic.OnSystemCommand(command); },
                        [this] { logic.OnVersionLineClicked(); },
                        {}});
  }
  ~Win32WindowTest() override {
    if (jobs.Running()) {
      jobs.RequestStop();
      PumpUntil([this] { return !jobs.Running(); });
    }
    window.SetCommands({});
    window.Detach();
  }

  static void SetUpTestSuite() {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
  }

  Session& session() { return profile.session(); }
  HWND Main() { return window.Dialog().Handle(); }
  HWND Control(int id) { return GetDlgItem(Main(), id); }
  std::string StatusText() {
    char text[512] = "";
    SendMessageA(window.Dialog().StatusBar(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
  }
  UINT MenuState(int command) { return GetMenuState(GetMenu(Main()), command, MF_BYCOMMAND); }
  bool Checked(int command) { return (MenuState(command) & MF_CHECKED) != 0; }
  std::string MenuText(HMENU menu, UINT item, UINT by) {
    char text[256] = "";
    GetMenuStringA(menu, item, text, sizeof text, by);
    return text;
  }
  void Command(int command) { SendMessageA(Main(), WM_COMMAND, MAKEWPARAM(command, 0), 0); }
  void Click(int id) { SendMessageA(Control(id), BM_CLICK, 0, 0); }

  // Handles the window's messages until `done` holds; false after a minute.
  bool PumpUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!done()) {
      if (GetTickCount64() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (Main() != nullptr && IsDialogMessageA(Main(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    return true;
  }
  bool WaitForIdle() {
    return PumpUntil([this] { return !jobs.Running(); });
  }

  LanguageFolder languages;
  TestProfile profile;
  ui::Win32Window window;
  app::JobControl jobs;
  app::MainWindow logic;
  DialogAnswerer answerer;
};

}  // namespace tavrolunde::testing
