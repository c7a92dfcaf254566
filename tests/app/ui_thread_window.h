// A window port that behaves like a real one towards a worker thread: every
// call made on another thread is queued for the user interface thread (the
// thread that made the window) and the caller waits until that thread has
// carried it out. A worker therefore cannot get past its first window call
// until the test lets the user interface thread run, which puts every step of
// a job at a place the test chooses.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window.h"

namespace tavrolunde::testing {

class UiThreadWindow : public platform::Window {
 public:
  explicit UiThreadWindow(platform::Window& inner)
      : inner_(inner), uiThread_(std::this_thread::get_id()) {}

  // User interface thread: carries out one queued call, waiting up to
  // `timeout` for one to arrive. False when none came.
  bool PumpOne(std::chrono::milliseconds timeout) {
    Pending call;
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return false;
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    call.run();
    return true;
  }

  // The name of the call a worker waits on ("" when none waits).
  std::string Waiting() {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? "" : queue_.front().name;
  }

  void ShowPowerOffArmed(const std::string& text) override {
    Run("ShowPowerOffArmed", [&] { inner_.ShowPowerOffArmed(text); });
  }
  bool CountDownToPowerOff(const std::string& caption, const std::function<std::string(int)>& text,
                           int seconds) override {
    return Run("CountDownToPowerOff",
               [&] { return inner_.CountDownToPowerOff(caption, text, seconds); });
  }
  void SetControlText(int id, const std::string& text) override {
    Run("SetControlText", [&] { inner_.SetControlText(id, text); });
  }
  void EnableControl(int id, bool enabled) override {
    Run("EnableControl", [&] { inner_.EnableControl(id, enabled); });
  }
  std::string ControlText(int id) override {
    return Run("ControlText", [&] { return inner_.ControlText(id); });
  }
  uint32_t CheckMenuItem(int command, uint32_t state) override {
    return Run("CheckMenuItem", [&] { return inner_.CheckMenuItem(command, state); });
  }
  void CheckMenuRadioItem(int first, int last, int command) override {
    Run("CheckMenuRadioItem", [&] { inner_.CheckMenuRadioItem(first, last, command); });
  }
  void EnableMenuBarItem(int position, bool enabled) override {
    Run("EnableMenuBarItem", [&] { inner_.EnableMenuBarItem(position, enabled); });
  }
  void DrawMenuBar() override {
    Run("DrawMenuBar", [&] { inner_.DrawMenuBar(); });
  }
  void SetMenuItemText(int command, const std::string& text) override {
    Run("SetMenuItemText", [&] { inner_.SetMenuItemText(command, text); });
  }
  void SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) override {
    Run("SetMenuItemTextAt", [&] { inner_.SetMenuItemTextAt(path, text); });
  }
  void DeleteMenuItemAt(const platform::MenuPath& path) override {
    Run("DeleteMenuItemAt", [&] { inner_.DeleteMenuItemAt(path); });
  }
  void AppendMenuItem(const platform::MenuPath& submenu, int command,
                      const std::string& text) override {
    Run("AppendMenuItem", [&] { inner_.AppendMenuItem(submenu, command, text); });
  }
  bool HasSystemMenu() override {
    return Run("HasSystemMenu", [&] { return inner_.HasSystemMenu(); });
  }
  void AppendSystemMenuSeparator() override {
    Run("AppendSystemMenuSeparator", [&] { inner_.AppendSystemMenuSeparator(); });
  }
  void AppendSystemMenuItem(int command, const std::string& text) override {
    Run("AppendSystemMenuItem", [&] { inner_.AppendSystemMenuItem(command, text); });
  }
  void SetSystemMenuItemText(int command, const std::string& text) override {
    Run("SetSystemMenuItemText", [&] { inner_.SetSystemMenuItemText(command, text); });
  }
  void SetTitle(const std::string& text) override {
    Run("SetTitle", [&] { inner_.SetTitle(text); });
  }
  void SetStatusText(const std::string& text) override {
    Run("SetStatusText", [&] { inner_.SetStatusText(text); });
  }
  platform::MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     platform::MessageIcon icon, platform::MessageButtons buttons,
                                     bool owned) override {
    return Run("MessageBox",
               [&] { return inner_.MessageBox(text, caption, icon, buttons, owned); });
  }
  std::string BrowseForFile(const std::string& title,
                            const std::vector<platform::FileFilter>& filters,
                            const std::string& defaultExtension) override {
    return Run("BrowseForFile",
               [&] { return inner_.BrowseForFile(title, filters, defaultExtension); });
  }
  void ShowAboutBox(const std::string& title, const std::string& licenceText) override {
    Run("ShowAboutBox", [&] { inner_.ShowAboutBox(title, licenceText); });
  }
  void Show() override {
    Run("Show", [&] { inner_.Show(); });
  }
  void Destroy() override {
    Run("Destroy", [&] { inner_.Destroy(); });
  }

 private:
  struct Pending {
    std::string name;
    std::function<void()> run;
  };

  template <class Call>
  auto Run(const char* name, Call call) -> decltype(call()) {
    using Result = decltype(call());
    if (std::this_thread::get_id() == uiThread_) return call();
    std::packaged_task<Result()> task(std::move(call));
    std::future<Result> done = task.get_future();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({name, [&task] { task(); }});
    }
    arrived_.notify_all();
    return done.get();
  }

  platform::Window& inner_;
  const std::thread::id uiThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Pending> queue_;
};

}  // namespace tavrolunde::testing
