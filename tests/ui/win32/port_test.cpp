// The window port's own promises, without the program's logic: menu check
// states read as the menu functions report them, a worker's message box comes
// up on the user interface thread owned by the main window and returns the
// user's answer, and a worker waiting on the window is released by a detach,
// so the program can end while a job still runs.
#include "ui/win32/windows_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "session/control_ids.h"
#include "ui/win32/win32_window.h"
#include "dialog_answerer.h"

namespace tavrolunde::testing {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

class Win32PortTest : public ::testing::Test {
 protected:
  Win32PortTest() : window(GetModuleHandleA(nullptr)), answerer(window.Dialog().Handle()) {}
  ~Win32PortTest() override { window.Detach(); }

  // Handles this thread's messages until `result` is ready.
  template <typename T>
  T PumpFor(std::future<T>& result) {
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    return result.get();
  }

  ui::Win32Window window;
  DialogAnswerer answerer;
};

TEST_F(Win32PortTest, CheckMenuItemReturnsThePreviousStateOrMissing) {
  const struct {
    int command;
    uint32_t set;
    uint32_t previous;
  } steps[] = {
      {ids::kCmdShowAllUrls, platform::kMenuChecked, platform::kMenuUnchecked},
      {ids::kCmdShowAllUrls, platform::kMenuUnchecked, platform::kMenuChecked},
      {ids::kCmdShowAllUrls, platform::kMenuUnchecked, platform::kMenuUnchecked},
      {ids::kCmdWebSitesSelection, platform::kMenuChecked, platform::kMenuMissing},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(window.CheckMenuItem(step.command, step.set), step.previous) << step.command;
  }
}

TEST_F(Win32PortTest, WorkersMessageBoxRunsOnTheWindowsThreadAndGivesTheAnswer) {
  DWORD boxThread = 0;
  HWND owner = nullptr;
  answerer.Then([&](HWND box) {
    boxThread = GetWindowThreadProcessId(box, nullptr);
    owner = GetWindow(box, GW_OWNER);
    return IDYES;
  });
  answerer.ThenPress(IDNO);
  auto answers = std::async(std::launch::async, [this] {
    const MessageAnswer first = window.MessageBox("Replace it?", "Tavrolunde", MessageIcon::Question,
                                                  MessageButtons::YesNo, true);
    const MessageAnswer second = window.MessageBox("Again?", "Tavrolunde", MessageIcon::Question,
                                                   MessageButtons::YesNo, true);
    return std::make_pair(first, second);
  });

  const auto [first, second] = PumpFor(answers);

  EXPECT_EQ(first, MessageAnswer::Yes);
  EXPECT_EQ(second, MessageAnswer::No);
  EXPECT_EQ(boxThread, GetCurrentThreadId());
  EXPECT_EQ(owner, window.Dialog().Handle());
  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[0].caption, "Tavrolunde");
  EXPECT_EQ(answerer.Seen()[0].text, "Replace it?");
}

TEST_F(Win32PortTest, DetachReleasesAWorkerWaitingOnTheWindow) {
  std::atomic<bool> returned = false;
  std::thread worker([&] {
    window.SetTitle("never shown");
    returned = true;
  });
  Sleep(200);  // the worker now waits for this thread, which handles no messages
  EXPECT_FALSE(returned);
  window.Detach();
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(WindowText(window.Dialog().Handle()), "Tavrolunde");
}

}  // namespace
}  // namespace tavrolunde::testing
